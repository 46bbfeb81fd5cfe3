/*
 * Runs the service desk's two print passes over the local order tables. doPrintBill prints the
 * pending bill heads, and doPrintCookBill prints the kitchen tickets for pending dish lines. Each
 * pass marks its printed rows in t_orderHead or t_orderBody and reports every print to the cloud
 * through ReportPrinted, whose tasks run on a pool of at most two threads. Within one pass, a
 * printer that fails once is not tried again. A printer that is not set up is announced through
 * ReportUnsetPrinter, at most once per UnsetPrinterReportSecs for each name.
 */
#include "PrintDispatch.h"

#include "Clock.h"
#include "Prompts.h"
#include "Unt_PrintBase.h"
#include "dmPub.h"
#include "uHTTPS.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString Text(const QSqlQuery &row, const char *column) {
    return row.value(QLatin1String(column)).toString();
}
int Int(const QSqlQuery &row, const char *column) {
    return row.value(QLatin1String(column)).toInt();
}
QString Message(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The shop's name of a printer as the passes look it up: a bill that names none goes to the order printer.
QString PrinterKey(const QString &printName) {
    return printName.isEmpty() ? TPrintBase::OrderPrinterName : printName;
}
} // namespace

TPrintDispatch::TPrintDispatch() {
    reports_.setMaxThreadCount(2);
}

TPrintDispatch::~TPrintDispatch() {
    // Queued reports that have not started are dropped, and only the running ones are waited for.
    reports_.clear();
    reports_.waitForDone();
}

bool TPrintDispatch::waitForReports(int msecs) {
    return reports_.waitForDone(msecs);
}

void TPrintDispatch::ReportPrinted(const QString &sid, TPrintTag tag) {
    // The login is taken now, on the caller's thread, so the report uses the login that was
    // current at print time.
    reports_.start([login = CurrentLogin(), sid, tag] { NetSetPrintTag(login, sid, tag); });
}

// Unlike the print reports, this request runs on the caller's thread and blocks it.
void TPrintDispatch::NetSetFinish(const QString &billno) {
    HttpGet(SetFinishRequest(CurrentLogin(), billno));
}

void TPrintDispatch::NetSetPrintTag(const TLoginSnapshot &login, const QString &sid, TPrintTag tag) {
    HttpGet(SetPrintTagRequest(login, sid, tag));
}

void TPrintDispatch::ReportUnsetPrinter(const QString &printName, const QString &billType) {
    const QDateTime now = Now();
    const QDateTime last = reportedUnset_.value(printName);
    // Throttle: a name that was announced fewer than UnsetPrinterReportSecs seconds ago stays
    // silent.
    if (last.isValid() && last.secsTo(now) < UnsetPrinterReportSecs)
        return;
    // The time is stored only when a notice goes out, so repeated calls inside the window do not
    // push it further back.
    reportedUnset_.insert(printName, now);
    const QString text = QStringLiteral("打印机【") + printName + QStringLiteral("】还没有设置，") +
                         (billType.isEmpty() ? QStringLiteral("订单") : billType) +
                         QStringLiteral("暂不打印，请在打印机设置中添加！");
    WriteLog(text, true);
    Prompts().notify(QStringLiteral("青禾收银打印服务台"), text);
}

void TPrintDispatch::doPrintBill() {
    // Picks heads from the last 3 hours that were synced at least 6 seconds ago and are not yet
    // printed=1, oldest first.
    QSqlQuery heads = DmConn().Exec(QStringLiteral(
        "select distinct SID,billno,userno,username,BillDate,tablenum,ordertime,amount,qty,discount,payway,cardno,"
        "paid,printed,print,status,numberno,mbillno,ltag,remark from t_orderHead where "
        "(datediff('h',billdate,now())<=3) and (datediff('s',syndate,now())>=6) and (printed<>1) "
        "order by billdate asc"));
    // One job object serves every row of the pass; each row sets its printer and prepares its text
    // again.
    TPrintBase job;
    QSet<QString> failedPrinters;
    while (heads.next()) {
        const QString sid = Text(heads, "SID");
        const int printed = Int(heads, "printed");
        // Printed by this desk before, and no new print asked for.
        if (Int(heads, "ltag") != 0 && printed != 2)
            continue;
        const QString printName = Text(heads, "print");
        // An unset printer leaves the head untouched, so it is tried again on every pass until the
        // printer is added.
        if (!job.SetPrinter(printName)) {
            ReportUnsetPrinter(PrinterKey(printName), QString());
            continue;
        }
        const QVariantMap bySid{{QStringLiteral("SID"), heads.value(QStringLiteral("SID"))}};
        bool ok = false;
        try {
            if (!job.SetBillPrepared(Text(heads, "billno"), Text(heads, "BillDate"), Text(heads, "tablenum"),
                                     Text(heads, "amount"), Text(heads, "paid"), Text(heads, "username"), printed))
                continue; // no dish lines to print yet: tried again on a later tick
            // Once a printer has failed in this pass, its later bills are not sent to it and count
            // as failures straight away.
            ok = !failedPrinters.contains(PrinterKey(printName)) && job.PrintBillText();
        } catch (const EConvertError &e) {
            WriteLog(Message(e), true);
        }
        // A failure raises errortag and leaves printed as it is, so the bill is tried again on a
        // later pass.
        if (!ok) {
            failedPrinters.insert(PrinterKey(printName));
            DmConn().Exec(QStringLiteral("update t_orderHead set errortag=errortag+1 where SID=:SID"), bySid);
            continue;
        }
        try {
            // A status above 1 is kept; any lower status is set to 1. ltag=1 marks the head as
            // printed by this desk.
            DmConn().Exec(Int(heads, "status") > 1
                              ? QStringLiteral("update t_orderHead set printed=1,ltag=1 where SID=:SID")
                              : QStringLiteral("update t_orderHead set printed=1,status=1,ltag=1 where SID=:SID"),
                          bySid);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("处理表头打印状态出错：") + Message(e), true);
        }
        // The detail update and the cloud report still run if the head update above threw.
        try {
            job.updateDetailStatus(0);
            ReportPrinted(sid, TPrintTag::Head);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("doSynOrderHead 出错:") + Message(e), true);
        }
    }
}

void TPrintDispatch::doPrintCookBill() {
    try {
        // Dish lines from the last 3 hours that are not printed, not ltag 1, not marked 不打印 and
        // not of status -1; ordertime comes from the head matched by billno or by orderno.
        QSqlQuery dishes = DmConn().Exec(QStringLiteral(
            "select distinct a.SID,a.billno,a.orderno,a.billdate,a.tablenum,a.pid,a.foodname,a.unit,a.price,a.qty,"
            "a.discount,a.hobby,a.userno,a.username,a.cooker,a.print,a.printed,a.status,a.remark,a.printerror,"
            "b.ordertime from t_orderBody as a left join t_orderHead as b on (a.billno=b.billno or a.orderno=b.billno) "
            "where (datediff('h',a.billdate,now())<=3) and (a.printed<>1) and (a.ltag<>1) and (a.print<>'不打印') "
            "and (a.status<>-1)"));
        // With AUTOPRTBILL the head must already be printed; otherwise it only has to exist.
        const QString headCheck =
            SysInfo.AUTOPRTBILL
                ? QStringLiteral("select id from t_orderHead where (billno=:billno or billno=:orderno) and printed=1")
                : QStringLiteral("select id from t_orderHead where billno=:billno or billno=:orderno");
        TPrintBase job;
        QSet<QString> failedPrinters;
        while (dishes.next()) {
            const QString sid = Text(dishes, "SID");
            const QVariantMap bySid{{QStringLiteral("SID"), dishes.value(QStringLiteral("SID"))}};
            // With bill printing on, a dish's ticket comes only after its bill.
            if (!DmConn()
                     .Exec(headCheck, {{QStringLiteral("billno"), Text(dishes, "billno")},
                                       {QStringLiteral("orderno"), Text(dishes, "orderno")}})
                     .next())
                continue;
            const QString printName = Text(dishes, "print");
            if (!job.SetPrinter(printName)) {
                ReportUnsetPrinter(PrinterKey(printName), QStringLiteral("厨房小票"));
                continue;
            }
            // Used twice: with the head's order time, and for the fallback with the kitchen
            // printer's name in the same slot.
            auto prepare = [&](const QString &servingTime) {
                job.SetCookerBillPrepared(Text(dishes, "tablenum"), Text(dishes, "foodname"), Text(dishes, "unit"),
                                          Text(dishes, "billdate"), servingTime, Text(dishes, "cooker"),
                                          Text(dishes, "username"), Text(dishes, "qty"), Text(dishes, "hobby"));
            };
            prepare(Text(dishes, "ordertime"));
            const bool printedHere = !failedPrinters.contains(PrinterKey(printName)) && job.PrintCookerBillText();
            if (printedHere) {
                DmConn().Exec(QStringLiteral("update t_orderBody set printed=1,ltag=1 where SID=:SID"), bySid);
                ReportPrinted(sid, TPrintTag::Body);
                continue;
            }
            failedPrinters.insert(PrinterKey(printName));
            // Failures raise printerror from 0 to 1, 2 and 3; the next failure finds 3 and goes to
            // the fallback below.
            if (Int(dishes, "printerror") < 3) {
                DmConn().Exec(QStringLiteral("update t_orderBody set printerror=printerror+1 where SID=:SID"), bySid);
                continue;
            }
            // The fourth failure: the ticket comes out of the order printer, naming the kitchen printer to fix.
            if (!job.SetPrinter(TPrintBase::OrderPrinterName) || failedPrinters.contains(TPrintBase::OrderPrinterName))
                continue;
            prepare(printName + QStringLiteral(" 设置错误"));
            if (job.PrintCookerBillText()) {
                ReportPrinted(sid, TPrintTag::Body);
                // The fallback sets printed=1 but not ltag, unlike a ticket that came out of its
                // own printer.
                DmConn().Exec(QStringLiteral("update t_orderBody set printed=1 where SID=:SID"), bySid);
            } else {
                failedPrinters.insert(TPrintBase::OrderPrinterName);
            }
        }
    } catch (const std::exception &e) {
        // Any other exception ends the whole pass; the remaining dishes wait for the next one.
        WriteLog(QStringLiteral("doPrintCookBill()：") + Message(e), true);
    }
}
