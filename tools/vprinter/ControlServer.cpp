/*
 * Takes text commands over TCP, one per line, and answers each with one line to list or set the
 * failure mode of the printer listeners. "list" answers ok followed by PORT=MODE for each
 * listener. "PORT MODE" or "all MODE" sets the mode on the matching listeners, and errors start
 * with "error".
 */
#include "ControlServer.h"

#include "PrinterListener.h"

#include <QTcpSocket>

namespace vprinter {

ControlServer::ControlServer(QList<PrinterListener *> listeners, QObject *parent)
    : QObject(parent), listeners_(std::move(listeners)) {
    connect(&server_, &QTcpServer::newConnection, this, &ControlServer::takeConnection);
}

bool ControlServer::start(const Endpoint &endpoint, QString *error) {
    if (server_.listen(endpoint.host, endpoint.port))
        return true;
    *error = QStringLiteral("cannot listen for control on %1:%2: %3")
                 .arg(endpoint.host.toString())
                 .arg(endpoint.port)
                 .arg(server_.errorString());
    return false;
}

void ControlServer::takeConnection() {
    // Each socket answers complete lines only, so a command split across reads waits for its
    // newline; a socket deletes itself once disconnected.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine())
                socket->write((answer(QString::fromUtf8(socket->readLine())) + QLatin1Char('\n')).toUtf8());
        });
    }
}

QString ControlServer::answer(const QString &line) {
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Only the single word list lists; any other command needs exactly two words, a target and a
    // mode name.
    if (words == QStringList{QStringLiteral("list")}) {
        QStringList printers;
        for (const PrinterListener *listener : listeners_)
            printers.append(QStringLiteral("%1=%2").arg(listener->port()).arg(sickModeName(listener->mode())));
        return QStringLiteral("ok ") + printers.join(QLatin1Char(' '));
    }
    if (words.size() != 2)
        return QStringLiteral("error expected \"PORT MODE\", \"all MODE\" or \"list\"");
    // The mode is checked before the target, so a bad mode is reported even for an unknown port.
    const auto mode = parseSickMode(words[1]);
    if (!mode)
        return QStringLiteral("error unknown mode %1").arg(words[1]);
    QList<PrinterListener *> targets;
    for (PrinterListener *listener : listeners_)
        if (words[0] == QLatin1String("all") || words[0] == QString::number(listener->port()))
            targets.append(listener);
    if (targets.isEmpty())
        return QStringLiteral("error no printer on port %1").arg(words[0]);
    // Every target is tried even after one fails; the answer is ok only when none failed,
    // otherwise it carries the joined errors.
    QStringList errors;
    for (PrinterListener *listener : targets) {
        QString error;
        if (!listener->setMode(*mode, &error))
            errors.append(error);
    }
    return errors.isEmpty() ? QStringLiteral("ok %1 %2").arg(words[0], words[1])
                            : QStringLiteral("error ") + errors.join(QStringLiteral("; "));
}

} // namespace vprinter
