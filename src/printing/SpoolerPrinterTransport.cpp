/*
 * Collects a job's bytes in memory and hands them, unchanged, to the system spooler as one raw job
 * when finish is called.
 */
#include "SpoolerPrinterTransport.h"

#include "Spooler.h"
#include "utFunctions.h"

std::unique_ptr<IPrinterTransport> TSpoolerPrinterTransport::Open(const QString &printer, const TPortTimeouts &) {
    if (!Spooler().hasPrinter(printer)) {
        WriteLog(QStringLiteral("驱动打印机错误：没有安装打印机 ") + printer, true);
        return nullptr;
    }
    return std::unique_ptr<IPrinterTransport>(new TSpoolerPrinterTransport(printer));
}

bool TSpoolerPrinterTransport::write(const QByteArray &bytes) {
    job_ += bytes;
    return true;
}

bool TSpoolerPrinterTransport::finish() {
    if (job_.isEmpty())
        return true;
    // An empty job sends nothing and counts as printed. The buffer is cleared whether or not the
    // spooler took the job, so a second finish sends nothing.
    const bool printed = Spooler().printRaw(printer_, QStringLiteral("DUKAPO"), job_);
    job_.clear();
    return printed;
}
