#include "PrintConnection.h"

#include "PrinterStatus.h"

namespace vprinter {

namespace {

constexpr int kHalfCloseBytes = 16;          // what a half-closing printer reads before it hangs up
constexpr int kIdleMilliseconds = 60 * 1000; // a peer that sends nothing for this long has finished its job

} // namespace

PrintConnection::PrintConnection(int sequence, std::function<SickMode()> mode, QObject *parent)
    : QObject(parent), sequence_(sequence), mode_(std::move(mode)) {
    idle_.setSingleShot(true);
    idle_.setInterval(kIdleMilliseconds);
    connect(&idle_, &QTimer::timeout, this, [this] { end(QStringLiteral("idle")); });
    connect(&socket_, &QTcpSocket::readyRead, this, &PrintConnection::readAvailable);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] { end(QStringLiteral("closed")); });
}

bool PrintConnection::start(qintptr descriptor) {
    if (mode_() == SickMode::HalfClose) // leave the rest unread in the connection, so that hanging up resets it
        socket_.setReadBufferSize(kHalfCloseBytes);
    if (!socket_.setSocketDescriptor(descriptor))
        return false;
    idle_.start();
    return true;
}

void PrintConnection::readAvailable() {
    if (ended_)
        return;
    idle_.start();
    const SickMode mode = mode_();
    if (mode == SickMode::HalfClose) {
        decoder_.feed(socket_.read(kHalfCloseBytes));
        finish(QStringLiteral("halfclose"));
        return;
    }
    QByteArray answers;
    for (int n : decoder_.feed(socket_.readAll()))
        answers += realTimeStatus(n, mode == SickMode::NoPaper);
    if (!answers.isEmpty())
        socket_.write(answers);
}

void PrintConnection::end(const QString &how) {
    if (ended_)
        return;
    decoder_.feed(socket_.readAll());
    finish(how);
}

// Hangs up (resetting the connection when bytes are left unread) and hands the job over.
void PrintConnection::finish(const QString &how) {
    ended_ = true;
    idle_.stop();
    socket_.abort();
    emit finished(decoder_.finish(), how);
}

} // namespace vprinter
