#include "StopChannel.h"

#include "StationSettings.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The exchange is one line from the sender; the owner answers a posted message with "ok" and ends at once on
// "terminate".
const QByteArray kPost = "post ";
const QByteArray kTerminate = "terminate";
const QByteArray kAnswerOk = "ok";
constexpr int kKilledExitCode = 4;

// A sender waits at most this long for each step, so a dead or stuck owner never holds it up.
constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 1000;
// The listener drops a peer that says nothing useful within this time or sends an endless line.
constexpr int kPeerMs = 3000;
constexpr qint64 kMaxLine = 4096;

// The other end of a local socket as the kernel knows it: for a sender, the process that listens.
bool PeerCredentials(const QLocalSocket &socket, ucred &cred) {
    socklen_t size = sizeof cred;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0;
}

bool IsPeerOfSameUser(const QLocalSocket &socket) {
    ucred cred{};
    return PeerCredentials(socket, cred) && cred.uid == ::getuid();
}

// "/home/x/station/", "/home/x/station" and a symbolic link to it name one station.
QString NormalFolder(const QString &folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The process owning a caption on this station, reached through its stop channel.
class TCaptionOwner {
public:
    explicit TCaptionOwner(const QString &caption) {
        socket_.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket_.connectToServer(StopChannelName(caption, StationFolder()));
        ucred cred{};
        if (socket_.waitForConnected(kConnectMs) && PeerCredentials(socket_, cred) && cred.uid == ::getuid() &&
            cred.pid > 0)
            pid_ = cred.pid;
    }

    bool found() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    bool send(const QByteArray &line) {
        socket_.write(line + '\n');
        socket_.flush();
        return socket_.bytesToWrite() == 0 || socket_.waitForBytesWritten(kAnswerMs);
    }

    QByteArray readAnswer() {
        const QDeadlineTimer deadline(kAnswerMs);
        while (!socket_.canReadLine() && socket_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return socket_.canReadLine() ? socket_.readLine().chopped(1) : QByteArray();
    }

    // True when the owner's end of the connection closed, which the kernel does when the owner ends.
    bool waitForEnd() {
        return socket_.state() == QLocalSocket::UnconnectedState || socket_.waitForDisconnected(kAnswerMs);
    }

private:
    QLocalSocket socket_;
    pid_t pid_ = 0;
};

} // namespace

// Lives on the channel's own thread: accepts senders and serves their one line.
class TStopListener : public QObject {
    Q_OBJECT
public:
    bool listen(const QString &name) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        connect(server_, &QLocalServer::newConnection, this, &TStopListener::acceptSenders);
        return server_->listen(name);
    }

signals:
    void messageReceived(const QString &message);

private:
    void acceptSenders() {
        while (QLocalSocket *sender = server_->nextPendingConnection()) {
            connect(sender, &QLocalSocket::disconnected, sender, &QObject::deleteLater);
            if (!IsPeerOfSameUser(*sender)) {
                sender->abort();
                sender->deleteLater();
                continue;
            }
            QTimer::singleShot(kPeerMs, sender, [sender] {
                sender->abort();
                sender->deleteLater();
            });
            connect(sender, &QLocalSocket::readyRead, this, [this, sender] { serve(*sender); });
        }
    }

    void serve(QLocalSocket &sender) {
        while (sender.canReadLine()) {
            const QByteArray line = sender.readLine().chopped(1);
            if (line == kTerminate)
                ::_exit(kKilledExitCode);
            if (line.startsWith(kPost)) {
                emit messageReceived(QString::fromUtf8(line.mid(kPost.size())));
                sender.write(kAnswerOk + '\n');
                sender.flush();
            }
        }
        if (sender.bytesAvailable() > kMaxLine)
            sender.abort();
    }

    QLocalServer *server_ = nullptr;
};

TStopChannel::TStopChannel(QObject *parent) : QObject(parent), listener_(new TStopListener) {
    listener_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, listener_, &QObject::deleteLater);
    connect(listener_, &TStopListener::messageReceived, this, &TStopChannel::messageReceived);
    thread_.setObjectName(QStringLiteral("stop channel"));
    thread_.start();
}

TStopChannel::~TStopChannel() {
    thread_.quit();
    thread_.wait();
}

bool TStopChannel::listen(const QString &caption) {
    const QString name = StopChannelName(caption, StationFolder());
    bool listening = false;
    QMetaObject::invokeMethod(
        listener_, [this, &name] { return listener_->listen(name); }, Qt::BlockingQueuedConnection, &listening);
    return listening;
}

bool PostMessageByCaption(const QString &caption, const QString &message) {
    if (message.contains(QLatin1Char('\n')))
        return false;
    TCaptionOwner owner(caption);
    return owner.found() && owner.send(kPost + message.toUtf8()) && owner.readAnswer() == kAnswerOk;
}

bool KillProcessByCaption(const QString &caption) {
    TCaptionOwner owner(caption);
    if (!owner.found())
        return false;
    owner.send(kTerminate);
    if (owner.waitForEnd())
        return true;
    // The owner did not even take the request (stopped, or its listener is stuck): end it the hard way.
    ::kill(owner.pid(), SIGKILL);
    return owner.waitForEnd();
}

QString StopChannelName(const QString &caption, const QString &stationFolder) {
    const QByteArray key = caption.toUtf8() + '\0' + NormalFolder(stationFolder).toUtf8();
    return QStringLiteral("dukapo-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

#include "StopChannel.moc"
