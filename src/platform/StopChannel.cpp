#include "StopChannel.h"

#include "Prompts.h"
#include "StationSettings.h"
#include "utFunctions.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
constexpr int kBacklog = 16;

const QString kChannelFolder = QStringLiteral("run");

// The other end of a local socket as the kernel knows it: for a sender, the process that listens.
bool PeerCredentials(int socket, ucred &cred) {
    socklen_t size = sizeof cred;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0;
}

bool IsPeerOfSameUser(const QLocalSocket &socket) {
    ucred cred{};
    return PeerCredentials(int(socket.socketDescriptor()), cred) && cred.uid == ::getuid();
}

// "/home/x/station/", "/home/x/station" and a symbolic link to it name one station.
QString NormalFolder(const QString &folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString SocketFileName(const QString &caption) {
    return QString::fromLatin1(
               QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha256).toHex().left(32)) +
           QStringLiteral(".sock");
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The station's folder of channels, opened for use by its descriptor: the checks below hold for the folder that is
// used, even if somebody renames things in the meantime. Only this user may create or remove a socket in it.
class TChannelFolder {
public:
    // create: make the folder (mode 0700) when it is missing, as the listener does; a sender never creates it.
    TChannelFolder(const QString &stationFolder, bool create)
        : path_(NormalFolder(stationFolder) + QLatin1Char('/') + kChannelFolder) {
        const QByteArray name = QFile::encodeName(path_);
        if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            problem_ = SystemError(errno);
            return;
        }
        fd_ = ::open(name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            problem_ = SystemError(errno);
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            problem_ = SystemError(errno);
        else if (st.st_uid != ::getuid())
            problem_ = QStringLiteral("文件夹属于另一个用户 (uid %1)").arg(st.st_uid);
        else if (st.st_mode & 077)
            problem_ =
                QStringLiteral("文件夹的权限 %1 允许其他用户写入或读取").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
        if (!problem_.isEmpty()) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TChannelFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TChannelFolder(const TChannelFolder &) = delete;
    TChannelFolder &operator=(const TChannelFolder &) = delete;

    bool usable() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // Why the folder cannot be used.
    QString problem() const { return problem_; }

    // A socket address inside the folder, reached through the open descriptor: short whatever the station's path.
    sockaddr_un address(const QString &fileName) const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd_) + '/' + QFile::encodeName(fileName);
        std::memcpy(address.sun_path, path.constData(),
                    size_t(std::min<qsizetype>(path.size(), sizeof address.sun_path - 1)));
        return address;
    }

    // A connected socket to fileName in the folder; -1 (errno set) when nobody listens there.
    int connectTo(const QString &fileName) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        const timeval limit{kConnectMs / 1000, (kConnectMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        const sockaddr_un to = address(fileName);
        int rc;
        do {
            rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }

    bool remove(const QString &fileName) const {
        return ::unlinkat(fd_, QFile::encodeName(fileName).constData(), 0) == 0 || errno == ENOENT;
    }

private:
    QString path_;
    QString problem_;
    int fd_ = -1;
};

// The process owning a caption on this station, reached through its stop channel.
class TCaptionOwner {
public:
    explicit TCaptionOwner(const QString &caption) {
        const TChannelFolder folder(StationFolder(), false);
        if (!folder.usable())
            return;
        const int fd = folder.connectTo(SocketFileName(caption));
        if (fd < 0)
            return;
        ucred cred{};
        if (!PeerCredentials(fd, cred) || cred.uid != ::getuid() || cred.pid <= 0 ||
            !socket_.setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            return;
        }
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
    ~TStopListener() override {
        delete server_;
        if (folder_ && listening_)
            folder_->remove(fileName_);
    }

    // Empty when listening; otherwise why not.
    QString listen(const QString &caption) {
        folder_ = std::make_unique<TChannelFolder>(StationFolder(), true);
        if (!folder_->usable())
            return folder_->path() + QStringLiteral("：") + folder_->problem();
        fileName_ = SocketFileName(caption);
        const QString where = folder_->path() + QLatin1Char('/') + fileName_;
        // A socket left by an owner that ended without cleaning up answers nobody: it goes. One that answers
        // belongs to a live owner of this caption.
        const int live = folder_->connectTo(fileName_);
        if (live >= 0) {
            ::close(live);
            return where + QStringLiteral("：另一个程序已在监听");
        }
        if (errno == ECONNREFUSED) {
            if (!folder_->remove(fileName_))
                return where + QStringLiteral("：") + SystemError(errno);
        } else if (errno != ENOENT) {
            return where + QStringLiteral("：") + SystemError(errno);
        }

        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return where + QStringLiteral("：") + SystemError(errno);
        const sockaddr_un address = folder_->address(fileName_);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(fd, kBacklog) != 0) {
            const int error = errno;
            ::close(fd);
            return where + QStringLiteral("：") + SystemError(error);
        }
        listening_ = true;
        server_ = new QLocalServer;
        connect(server_, &QLocalServer::newConnection, this, &TStopListener::acceptSenders);
        if (!server_->listen(qintptr(fd))) {
            ::close(fd);
            return where + QStringLiteral("：") + server_->errorString();
        }
        return {};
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
                // The answer goes first: the message may end this process (the stop message) before this thread
                // runs again, and the sender must still hear that it was taken.
                sender.write(kAnswerOk + '\n');
                sender.flush();
                emit messageReceived(QString::fromUtf8(line.mid(kPost.size())));
            }
        }
        if (sender.bytesAvailable() > kMaxLine)
            sender.abort();
    }

    std::unique_ptr<TChannelFolder> folder_;
    QString fileName_;
    bool listening_ = false;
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
    QString problem;
    QMetaObject::invokeMethod(
        listener_, [this, &caption] { return listener_->listen(caption); }, Qt::BlockingQueuedConnection, &problem);
    if (problem.isEmpty())
        return true;
    // Without its channel this program cannot be stopped by the other one: say so wherever somebody may look.
    const QString text = QStringLiteral("停止通道无法监听（") + caption + QStringLiteral("）：") + problem;
    qCritical().noquote() << text;
    WriteLog(text, true);
    Prompts().notify(caption, text);
    errorString_ = problem;
    return false;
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

QString StopChannelPath(const QString &caption, const QString &stationFolder) {
    return NormalFolder(stationFolder) + QLatin1Char('/') + kChannelFolder + QLatin1Char('/') + SocketFileName(caption);
}

#include "StopChannel.moc"
