#pragma once

#include "EscPosDecoder.h"
#include "SickMode.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace vprinter {

// One print job: everything a peer sends on one connection, until it closes. Status requests are answered as
// they come; the printer's mode is asked at every read, so that switching it changes a job under way.
class PrintConnection : public QObject {
    Q_OBJECT
public:
    PrintConnection(int sequence, std::function<SickMode()> mode, QObject *parent = nullptr);

    bool start(qintptr descriptor);
    int sequence() const { return sequence_; }
    // Ends the job now; "closed" when the peer went, otherwise why the printer ended it.
    void end(const QString &how);

signals:
    void finished(const escposview::Job &job, const QString &how);

private:
    void readAvailable();
    void finish(const QString &how);

    int sequence_;
    std::function<SickMode()> mode_;
    QTcpSocket socket_;
    escposview::StreamDecoder decoder_;
    QTimer idle_;
    bool ended_ = false;
};

} // namespace vprinter
