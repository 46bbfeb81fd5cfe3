/*
 * Checks the printers set up for a shop by opening and closing each one's port through a single
 * print job, and reports the first that fails. TPrinterStatusThread runs that check once on its
 * own thread and deletes itself when finished.
 */
#include "UnitPrinterStatusThread.h"

#include "Unt_PrintBase.h"
#include "dmPrinterSetup.h"
#include "utFunctions.h"

QString TPrinterStatus::text() const {
    return ready ? QStringLiteral("   全部打印机准备就绪") : QStringLiteral("   ") + failedPrinter + QStringLiteral("错误");
}

TPrinterStatus CheckPrinters(const QString &admin, std::chrono::milliseconds pause) {
    const QList<TPrinterSetting> printers = ShopPrinters(admin);
    TPrintBase job(TReceiptShop{}, admin);
    for (qsizetype i = 0; i < printers.size(); ++i) {
        if (i > 0)
            QThread::msleep(pause.count());
        const QString &name = printers.at(i).printer.PrintName;
        // SetPrinter fails when the name is no longer set up, and checkPrintter returns 1 only
        // when the port opened.
        if (!job.SetPrinter(name) || job.checkPrintter() != 1)
            return TPrinterStatus{false, name};
    }
    return TPrinterStatus{};
}

TPrinterStatusThread::TPrinterStatusThread(const QString &admin, QObject *parent) : QThread(parent), admin_(admin) {
    // Registering the type lets checked carry a TPrinterStatus over a queued connection to another
    // thread.
    qRegisterMetaType<TPrinterStatus>();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TPrinterStatusThread::run() {
    try {
        emit checked(CheckPrinters(admin_));
    } catch (const std::exception &error) {
        WriteLog(QStringLiteral("检查打印机线程出错：") + QString::fromUtf8(error.what()), true);
    }
}
