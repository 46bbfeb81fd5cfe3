#pragma once

#include <QMetaType>
#include <QString>
#include <QThread>

#include <chrono>

// How the shop's printers were found: all ready (also when there are none), or the first one that failed.
struct TPrinterStatus {
    bool ready = true;
    QString failedPrinter;

    // The status pane's text: "   全部打印机准备就绪" or "   " + name + "错误".
    QString text() const;
    bool operator==(const TPrinterStatus &) const = default;
};
Q_DECLARE_METATYPE(TPrinterStatus)

// Opens every printer of the shop in id order, pausing between two, and stops at the first that does not open.
// Blocks for the port time-out of a dead printer: run it on a worker. Throws TDbError.
TPrinterStatus CheckPrinters(const QString &admin, std::chrono::milliseconds pause = std::chrono::milliseconds(100));

// One check of the shop's printers on a thread of its own; the thread frees itself when done. The result is
// signalled (queued to the receiver's thread); a check that fails is logged ("检查打印机线程出错：") and
// signals nothing.
class TPrinterStatusThread : public QThread {
    Q_OBJECT
public:
    explicit TPrinterStatusThread(const QString &admin, QObject *parent = nullptr);

signals:
    void checked(const TPrinterStatus &status);

protected:
    void run() override;

private:
    const QString admin_;
};
