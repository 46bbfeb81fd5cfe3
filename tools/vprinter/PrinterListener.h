#pragma once

#include "JobFiles.h"
#include "Options.h"
#include "SickMode.h"

#include <QList>
#include <QTcpServer>

#include <functional>

namespace vprinter {

class PrintConnection;

// One virtual network printer: takes one job per connection on its port, writes every job and reports it in
// one line, and plays the sick mode it is set to.
class PrinterListener : public QTcpServer {
    Q_OBJECT
public:
    using Report = std::function<void(const QString &line)>;

    PrinterListener(const ListenerOptions &options, const JobFiles &files, Report report, QObject *parent = nullptr);
    ~PrinterListener() override;

    // Claims the port (any free one for port 0), then takes up its mode; false with the reason otherwise.
    bool start(QString *error);
    quint16 port() const { return port_; }
    SickMode mode() const { return mode_; }
    bool setMode(SickMode mode, QString *error);
    // Ends every open job as "stopped" and lets stalled connections go.
    void stop();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool openPort();
    void jobFinished(PrintConnection *connection, const escposview::Job &job, const QString &how);
    void releaseStalled();
    void limitAccepting();

    QHostAddress host_;
    quint16 port_;
    int paperDots_;
    SickMode mode_ = SickMode::Ok;
    const JobFiles &files_;
    Report report_;
    int sequence_ = 0;
    QList<PrintConnection *> connections_;
    QList<qintptr> stalled_; // accepted and never read
};

} // namespace vprinter
