#pragma once

#include "Options.h"

#include <QList>
#include <QTcpServer>

namespace vprinter {

class PrinterListener;

// Switches the printers' sick modes while they run. Takes lines "PORT MODE", "all MODE" or "list" and answers
// each with one line, "ok ..." or "error ...", once the change is in force.
class ControlServer : public QObject {
    Q_OBJECT
public:
    ControlServer(QList<PrinterListener *> listeners, QObject *parent = nullptr);
    bool start(const Endpoint &endpoint, QString *error);
    quint16 port() const { return server_.serverPort(); }

private:
    void takeConnection();
    QString answer(const QString &line);

    QTcpServer server_;
    QList<PrinterListener *> listeners_;
};

} // namespace vprinter
