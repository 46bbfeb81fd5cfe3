#include "PrinterListener.h"

#include "PrintConnection.h"

#include <sys/socket.h>
#include <unistd.h>

namespace vprinter {

namespace {

// Open connections, stalled ones included, beyond which the printer stops accepting until one ends: a flood
// of peers waits in the connection backlog instead of exhausting file descriptors.
constexpr qsizetype kMaxOpen = 256;
// Peers waiting to be accepted while the printer writes a job: a burst of connections waits here instead of
// being dropped by the system.
constexpr int kListenBacklog = 1024;
// Unknown bytes reported on stdout per job; the rest only counted.
constexpr qsizetype kUnknownShown = 10;

} // namespace

PrinterListener::PrinterListener(const ListenerOptions &options, const JobFiles &files, Report report, QObject *parent)
    : QTcpServer(parent), host_(options.endpoint.host), port_(options.endpoint.port), paperDots_(options.paperDots),
      mode_(options.mode), files_(files), report_(std::move(report)) {}

PrinterListener::~PrinterListener() {
    releaseStalled();
}

// Listens on the port with a deep backlog. Qt 6.4 does not pass its backlog setting on, so the descriptor is
// told again; listening a second time only changes the backlog.
bool PrinterListener::openPort() {
    if (!listen(host_, port_))
        return false;
    ::listen(int(socketDescriptor()), kListenBacklog);
    return true;
}

bool PrinterListener::start(QString *error) {
    if (!openPort()) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(host_.toString()).arg(port_).arg(errorString());
        return false;
    }
    port_ = serverPort();
    if (mode_ == SickMode::Refuse)
        close();
    report_(QStringLiteral("listening %1:%2 paper=%3 mode=%4")
                .arg(host_.toString())
                .arg(port_)
                .arg(paperDots_ == 384 ? 56 : 80)
                .arg(sickModeName(mode_)));
    return true;
}

bool PrinterListener::setMode(SickMode mode, QString *error) {
    if (mode == mode_)
        return true;
    if (mode == SickMode::Refuse) {
        close();
    } else if (!isListening()) {
        if (!openPort()) {
            *error =
                QStringLiteral("cannot listen on %1:%2 again: %3").arg(host_.toString()).arg(port_).arg(errorString());
            return false;
        }
        limitAccepting();
    }
    if (mode_ == SickMode::Stall)
        releaseStalled();
    mode_ = mode;
    report_(QStringLiteral("mode port=%1 %2").arg(port_).arg(sickModeName(mode)));
    return true;
}

void PrinterListener::stop() {
    close();
    for (PrintConnection *connection : QList(connections_))
        connection->end(QStringLiteral("stopped"));
    releaseStalled();
}

void PrinterListener::incomingConnection(qintptr descriptor) {
    if (mode_ == SickMode::Stall) {
        stalled_.append(descriptor);
        report_(QStringLiteral("stall port=%1 holding %2 connections").arg(port_).arg(stalled_.size()));
        limitAccepting();
        return;
    }
    auto *connection = new PrintConnection(
        ++sequence_, [this] { return mode_; }, this);
    connect(connection, &PrintConnection::finished, this,
            [this, connection](const escposview::Job &job, const QString &how) { jobFinished(connection, job, how); });
    if (!connection->start(descriptor)) {
        report_(QStringLiteral("error port=%1 cannot take a connection").arg(port_));
        ::close(int(descriptor));
        delete connection;
        return;
    }
    connections_.append(connection);
    limitAccepting();
}

void PrinterListener::jobFinished(PrintConnection *connection, const escposview::Job &job, const QString &how) {
    const auto written = files_.write(port_, connection->sequence(), job, paperDots_);
    report_(QStringLiteral("job port=%1 seq=%2 bytes=%3 lines=%4 cut=%5 status=%6 unknown=%7 end=%8 file=%9")
                .arg(port_)
                .arg(connection->sequence())
                .arg(job.raw.size())
                .arg(job.lines.size())
                .arg(job.cuts > 0 ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(job.statusRequests.size())
                .arg(job.unknown.size())
                .arg(how, written.txtPath));
    for (const QString &unknown : job.unknown.mid(0, kUnknownShown))
        report_(QStringLiteral("unknown port=%1 seq=%2 %3").arg(port_).arg(connection->sequence()).arg(unknown));
    if (!written.error.isEmpty())
        report_(QStringLiteral("error port=%1 seq=%2 %3").arg(port_).arg(connection->sequence()).arg(written.error));
    connections_.removeOne(connection);
    connection->deleteLater();
    limitAccepting();
}

void PrinterListener::releaseStalled() {
    for (qintptr descriptor : stalled_)
        ::close(int(descriptor));
    stalled_.clear();
    limitAccepting();
}

void PrinterListener::limitAccepting() {
    if (!isListening())
        return;
    if (connections_.size() + stalled_.size() >= kMaxOpen)
        pauseAccepting();
    else
        resumeAccepting();
}

} // namespace vprinter
