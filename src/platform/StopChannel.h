#pragma once

#include <QObject>
#include <QString>
#include <QThread>

// Window messages between the two programs of one station, after the fashion of "posting a registered message to
// the window captioned X": the owner of a caption listens on a local socket in the station's folder "run/" (mode
// 0700, so no other user can create, take or remove it); a sender connects to that socket and hands over the
// message, or asks the owner to end. Both ends make sure that the other end runs under the same user.

// The service desk's window caption, by which the cashier desk finds it.
inline QString ServiceDeskCaption() {
    return QStringLiteral("青禾收银打印服务台");
}
// The message that asks the service desk to stop.
inline QString StopMessage() {
    return QStringLiteral("MyMessage");
}

class TStopListener;

// Listens for messages posted to this process's window with the given caption on this station.
// The listener runs on a thread of its own: while the main thread is busy or hung it still takes messages and
// answers KillProcessByCaption, which ends this process with exit code 4.
// Only processes of the same user are heard.
class TStopChannel : public QObject {
    Q_OBJECT
public:
    explicit TStopChannel(QObject *parent = nullptr);
    ~TStopChannel() override;

    // Starts listening; false when another window of this station already holds the caption, or the channel
    // folder is not a private folder of this user, or the socket cannot be opened. A failure is told loudly
    // (stderr, the daily log and a notice that blocks nobody): without its channel the program cannot be stopped
    // by the other one.
    bool listen(const QString &caption);
    // Why the last listen failed.
    QString errorString() const { return errorString_; }

signals:
    // A message posted to the caption (for instance StopMessage()), delivered on the thread of this object.
    void messageReceived(const QString &message);

private:
    QThread thread_;
    TStopListener *listener_ = nullptr;
    QString errorString_;
};

// Posts message to the window captioned caption on this station. True when its owner took it; false at once
// when no such window exists. Never waits longer than a few seconds.
bool PostMessageByCaption(const QString &caption, const QString &message);

// Terminates the process owning the window captioned caption on this station with exit code 4; a process that
// does not answer is killed (SIGKILL). True when such a process was found and has ended; false when no such window
// exists, in which case nothing happens. Never waits longer than a few seconds.
bool KillProcessByCaption(const QString &caption);

// Path of the socket of caption on the station folder: "run/" in the station folder, a file named from the caption.
QString StopChannelPath(const QString &caption, const QString &stationFolder);
