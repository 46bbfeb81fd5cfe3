#include "PrintDispatch.h"

#include "Clock.h"
#include "Prompts.h"
#include "Unt_PrintBase.h"
#include "dmPrintData.h"
#include "dmPub.h"
#include "uHTTPS.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QSet>

namespace {
QString Message(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The shop's name of a printer as the passes look it up: a bill that names none goes to the order printer.
QString PrinterKey(const QString &printName) {
    return printName.isEmpty() ? TPrintBase::OrderPrinterName : printName;
}

QStringList DishSids(const QList<TDetailLine> &lines) {
    QStringList sids;
    for (const TDetailLine &line : lines)
        sids << line.SID;
    return sids;
}

// Tells the staff what the print had to say (now, or through notices when given); a printer that failed is not
// tried again in the same pass.
bool Printed(const TPrintOutcome &outcome, const QString &printer, QSet<QString> &failedPrinters,
             QStringList *notices = nullptr) {
    for (const QString &notice : outcome.notices)
        if (notices)
            notices->append(notice);
        else
            ShowWarning(notice);
    if (!outcome.badData.isEmpty())
        WriteLog(outcome.badData, true);
    if (outcome.printerFailed)
        failedPrinters.insert(printer);
    return outcome.printed;
}

// A failed print is counted; when even that cannot be stored, the pass goes on with the other rows.
void CountFailure(void (*count)(const QSqlDatabase &, const QString &), const QSqlDatabase &db, const QString &sid,
                  const QString &logPrefix) {
    try {
        count(db, sid);
    } catch (const TDbError &e) {
        WriteLog(logPrefix + e.message(), true);
    }
}
} // namespace

TPrintDispatch::TPrintDispatch() {
    reports_.setMaxThreadCount(2);
}

TPrintDispatch::~TPrintDispatch() {
    reports_.clear();
    reports_.waitForDone();
}

bool TPrintDispatch::waitForReports(int msecs) {
    return reports_.waitForDone(msecs);
}

void TPrintDispatch::ReportPrinted(const QString &sid, TPrintTag tag) {
    reports_.start([login = CurrentLogin(), sid, tag] { NetSetPrintTag(login, sid, tag); });
}

void TPrintDispatch::NetSetFinish(const QString &billno) {
    HttpGet(SetFinishRequest(CurrentLogin(), billno));
}

void TPrintDispatch::NetSetPrintTag(const TLoginSnapshot &login, const QString &sid, TPrintTag tag) {
    HttpGet(SetPrintTagRequest(login, sid, tag));
}

void TPrintDispatch::ReportUnsetPrinter(const QString &printName, const QString &billType) {
    const QDateTime now = Now();
    const QDateTime last = reportedUnset_.value(printName);
    if (last.isValid() && last.secsTo(now) < UnsetPrinterReportSecs)
        return;
    reportedUnset_.insert(printName, now);
    const QString text = QStringLiteral("打印机【") + printName + QStringLiteral("】还没有设置，") +
                         (billType.isEmpty() ? QStringLiteral("订单") : billType) +
                         QStringLiteral("暂不打印，请在打印机设置中添加！");
    WriteLog(text, true);
    Prompts().notify(QStringLiteral("青禾收银打印服务台"), text);
}

std::optional<QDateTime> TPrintDispatch::nextBillDue() {
    try {
        return NextHeadDue(DmConn().connection());
    } catch (const TDbError &e) {
        WriteLog(e.message(), true);
        return std::nullopt;
    }
}

void TPrintDispatch::doPrintBill() {
    BillPass(DueHeads, nullptr);
}

TDeskBillOutcome TPrintDispatch::doPrintBill(const QString &sBillno) {
    TDeskBillOutcome outcome;
    BillPass([&](const QSqlDatabase &db) { return UnprintedHeadsOfBill(db, sBillno); }, &outcome);
    return outcome;
}

void TPrintDispatch::BillPass(const std::function<QList<TDueHead>(const QSqlDatabase &)> &select,
                              TDeskBillOutcome *desk) {
    const bool serviceDesk = desk == nullptr;
    const QSqlDatabase db = DmConn().connection();
    // Marks kept from an earlier pass are stored before the heads are read, so that their heads are not due.
    pending_.retry(db);
    const QList<TDueHead> heads = select(db);
    TPrintBase job;
    QSet<QString> failedPrinters;
    auto countFailure = [&](const TDueHead &head) {
        if (serviceDesk)
            CountFailure(&CountBillFailure, db, head.sid, QStringLiteral("处理表头打印状态出错："));
    };
    for (const TDueHead &head : heads) {
        // On paper already; only its mark is still to be stored.
        if (pending_.holdsBill(head.sid))
            continue;
        if (!job.SetPrinter(head.print)) {
            if (!serviceDesk) {
                desk->unsetPrinter = PrinterKey(head.print);
                return; // the rest waits until a printer is picked
            }
            ReportUnsetPrinter(PrinterKey(head.print), QString());
            continue;
        }
        const QString printer = PrinterKey(head.print);
        QString problem;
        const std::optional<TBill> bill = BillOfHeadRow(head.row, &problem);
        if (!bill) {
            // A bad value of this bill: nothing of it is printed, and its printer still serves the other bills.
            WriteLog(problem, true);
            countFailure(head);
            continue;
        }
        if (!job.SetBillPrepared(*bill))
            continue; // no dish lines to print yet: tried again on a later pass
        if (failedPrinters.contains(printer) ||
            !Printed(job.PrintBill(), printer, failedPrinters, desk ? &desk->notices : nullptr)) {
            countFailure(head);
            continue;
        }
        pending_.storeBill(db, {head.sid, head.billno, head.status > 1, DishSids(job.Datase()), serviceDesk});
        ReportPrinted(head.sid, TPrintTag::Head);
        if (desk)
            ++desk->printed;
    }
}

void TPrintDispatch::doPrintCookBill() {
    const QString logPrefix = QStringLiteral("doPrintCookBill()：");
    try {
        const QSqlDatabase db = DmConn().connection();
        pending_.retry(db);
        const QList<TDueDish> dishes = DueDishes(db);
        const bool billFirst = SysInfo.AUTOPRTBILL;
        TPrintBase job;
        QSet<QString> failedPrinters;
        for (const TDueDish &dish : dishes) {
            if (pending_.holdsTicket(dish.sid))
                continue;
            // With bill printing on, a dish's ticket comes only after its bill.
            const bool headReady = pending_.billOnPaper(dish.billno) || pending_.billOnPaper(dish.orderno) ||
                                   HeadOfDishStored(db, dish.billno, dish.orderno, billFirst);
            if (!headReady)
                continue;
            if (!job.SetPrinter(dish.print)) {
                ReportUnsetPrinter(PrinterKey(dish.print), QStringLiteral("厨房小票"));
                continue;
            }
            const QString printer = PrinterKey(dish.print);
            auto prepare = [&](const QString &servingTime) {
                job.SetCookerBillPrepared(dish.tableNum, dish.foodName, dish.unit, dish.billDate, servingTime,
                                          dish.cooker, dish.userName, dish.qty, dish.hobby);
                job.Ticket().BillNo = dish.billno.isEmpty() ? dish.orderno : dish.billno;
            };
            prepare(dish.orderTime);
            if (!failedPrinters.contains(printer) && Printed(job.PrintCookerBill(), printer, failedPrinters)) {
                pending_.storeTicket(db, dish.sid);
                ReportPrinted(dish.sid, TPrintTag::Body);
                continue;
            }
            if (dish.printerror < 3) {
                CountFailure(&CountTicketFailure, db, dish.sid, logPrefix);
                continue;
            }
            // The fourth failure: the ticket comes out of the order printer, naming the kitchen printer to fix.
            if (failedPrinters.contains(TPrintBase::OrderPrinterName) || !job.SetPrinter(TPrintBase::OrderPrinterName))
                continue;
            prepare(dish.print + QStringLiteral(" 设置错误"));
            if (Printed(job.PrintCookerBill(), TPrintBase::OrderPrinterName, failedPrinters)) {
                ReportPrinted(dish.sid, TPrintTag::Body);
                pending_.storeTicket(db, dish.sid);
            }
        }
    } catch (const std::exception &e) {
        WriteLog(logPrefix + Message(e), true);
    }
}
