/*
 * Keeps the print journal in t_printJournal: RecordPrintJob writes each finished job, and the
 * reading functions serve the journal screen and the print health. A write waits only briefly for
 * the write lock. When it fails, the new record is logged and kept in a process-wide list guarded
 * by keptLock. The next RecordPrintJob or WriteKeptPrintJobs writes the kept records first, in the
 * same transaction as any new one. kKinds maps each job kind to the code stored in the kind column
 * and to its caption. Rows come back through RecordOfRow, which reads the columns in kColumns
 * order.
 */
#include "dmPrintJournal.h"

#include "Clock.h"
#include "dmPub.h"
#include "utFunctions.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

namespace {

// Times are stored as this text, so text order equals time order. Ordering by jobtime and the
// prune cutoff both rely on that.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The longest a job waits for the other program's write lock before its row is kept for later.
constexpr int kWriteWaitMs = 1000;
// Rows kept in memory while the database cannot be written; the oldest go first beyond this.
constexpr int kMostKept = 1000;

struct TKindNames {
    TPrintJobKind kind;
    const char *code;
    const char *caption;
};
// The codes are what the kind column stores. A stored code not listed here reads back as Bill.
const TKindNames kKinds[] = {
    {TPrintJobKind::Bill, "bill", "账单"},
    {TPrintJobKind::AddedDishes, "added", "加菜单"},
    {TPrintJobKind::KitchenTicket, "ticket", "厨房小票"},
    {TPrintJobKind::TestPage, "test", "测试页"},
    {TPrintJobKind::SpoolerJob, "spooler", "驱动打印"},
    {TPrintJobKind::Reprint, "reprint", "重印"},
};

const QString kTextContent = QStringLiteral("text");
const QString kEscPosContent = QStringLiteral("escpos");

// RecordOfRow reads by position in this order. bytes is left out so that lists do not load job
// contents; PrintJournalRow appends it as column 15.
const QString kColumns = QStringLiteral(
    "id, jobtime, program, printname, model, address, pagesize, billno, tablenum, kind, dish, content, result, reason, "
    "duration");

QMutex keptLock;
// A function-local static, so the list exists on first use. Every access happens under keptLock.
QList<TPrintJobRecord> &Kept() {
    static QList<TPrintJobRecord> kept;
    return kept;
}

// Keys match the insert's placeholders. content stores "text" only for spooler text jobs and
// "escpos" for every other job.
QVariantMap Values(const TPrintJobRecord &record) {
    return {
        {QStringLiteral("jobtime"), record.time.toString(kTimeFormat)},
        {QStringLiteral("program"), record.program},
        {QStringLiteral("printname"), record.printName},
        {QStringLiteral("model"), record.model},
        {QStringLiteral("address"), record.address},
        {QStringLiteral("pagesize"), record.pageSize},
        {QStringLiteral("billno"), record.billNo},
        {QStringLiteral("tablenum"), record.tableNum},
        {QStringLiteral("kind"), PrintJobKindCode(record.kind)},
        {QStringLiteral("dish"), record.dish},
        {QStringLiteral("content"), record.content == TPrintJobContent::SpoolerText ? kTextContent : kEscPosContent},
        {QStringLiteral("bytes"), record.bytes},
        {QStringLiteral("result"), record.printed ? 1 : 0},
        {QStringLiteral("reason"), record.reason},
        {QStringLiteral("duration"), record.durationMs}};
}

// Writes the records in one transaction, waiting at most kWriteWaitMs for the write lock. Throws TDbError.
void Insert(const QList<TPrintJobRecord> &records) {
    const QSqlDatabase db = DmConn().connection();
    // The connection's own busy_timeout is read first so it can be put back both after success and
    // after a database error.
    QSqlQuery wait = RunSql(db, QStringLiteral("PRAGMA busy_timeout"));
    const int usualWait = wait.next() ? wait.value(0).toInt() : 0;
    wait.finish();
    RunSql(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(kWriteWaitMs));
    try {
        RunInTransaction(db, [&] {
            for (const TPrintJobRecord &record : records)
                RunSql(db,
                       QStringLiteral(
                           "insert into t_printJournal(jobtime, program, printname, model, address, pagesize, "
                           "billno, tablenum, kind, dish, content, bytes, result, reason, duration) values(:jobtime, "
                           ":program, :printname, :model, :address, :pagesize, :billno, :tablenum, :kind, :dish, "
                           ":content, :bytes, :result, :reason, :duration)"),
                       Values(record));
        });
    } catch (const TDbError &) {
        // Restored before rethrowing, so the short wait does not stay on the shared connection.
        RunSql(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(usualWait));
        throw;
    }
    RunSql(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(usualWait));
}

// The log line for a job: printer, kind caption, table, then 已打印 or the failure reason, for
// example "Bar 厨房小票 A3 已打印".
QString Outcome(const TPrintJobRecord &record) {
    return record.printName + QLatin1Char(' ') + PrintJobKindCaption(record.kind) + QLatin1Char(' ') + record.tableNum +
           QLatin1Char(' ') + (record.printed ? QStringLiteral("已打印") : record.reason);
}

// Writes the kept records and then more (under keptLock); false when they are kept again.
bool WriteWithKept(const QList<TPrintJobRecord> &more) {
    // A copy, so the kept list is cleared only after the insert succeeds.
    QList<TPrintJobRecord> all = Kept();
    all += more;
    if (all.isEmpty())
        return true;
    try {
        Insert(all);
        Kept().clear();
        return true;
    } catch (const std::exception &e) {
        // The outcome reaches the log at least, whatever becomes of the row.
        for (const TPrintJobRecord &record : more)
            WriteLog(QStringLiteral("打印日志写入出错：") + QString::fromUtf8(e.what()) + QStringLiteral("；") +
                         Outcome(record),
                     true);
        // Trimmed from the front, where the oldest are. With 1000 kept and 3 more, the 3 oldest go
        // and the newest stay.
        while (all.size() > kMostKept)
            all.removeFirst();
        Kept() = all;
        return false;
    }
}

TPrintJobRecord RecordOfRow(const QSqlQuery &row) {
    TPrintJobRecord record;
    record.id = row.value(0).toLongLong();
    // A jobtime not in kTimeFormat gives an invalid QDateTime.
    record.time = QDateTime::fromString(row.value(1).toString(), kTimeFormat);
    record.program = row.value(2).toString();
    record.printName = row.value(3).toString();
    record.model = row.value(4).toString();
    record.address = row.value(5).toString();
    record.pageSize = row.value(6).toString();
    record.billNo = row.value(7).toString();
    record.tableNum = row.value(8).toString();
    // An unknown kind code reads as Bill rather than dropping the row.
    record.kind = PrintJobKindOfCode(row.value(9).toString()).value_or(TPrintJobKind::Bill);
    record.dish = row.value(10).toString();
    record.content =
        row.value(11).toString() == kTextContent ? TPrintJobContent::SpoolerText : TPrintJobContent::EscPos;
    // Only 1 counts as printed; any other stored value reads as failed.
    record.printed = row.value(12).toInt() == 1;
    record.reason = row.value(13).toString();
    record.durationMs = row.value(14).toInt();
    return record;
}

QList<TPrintJobRecord> Records(QSqlQuery rows) {
    QList<TPrintJobRecord> records;
    while (rows.next())
        records.append(RecordOfRow(rows));
    return records;
}

QStringList Words(const QString &column) {
    // The column is one of this module's own names, never a value from outside.
    QSqlQuery rows = DmConn().Exec(QStringLiteral("select distinct %1 from t_printJournal where %1 is not null and "
                                                  "%1 <> '' order by %1")
                                       .arg(column));
    QStringList words;
    while (rows.next())
        words << rows.value(0).toString();
    return words;
}

// Jobs in the same second are ordered by id, so the later insert wins.
std::optional<TPrintJobRecord> LastOf(const QString &printName, bool printed) {
    const QList<TPrintJobRecord> rows =
        Records(DmConn().Exec(QStringLiteral("select %1 from t_printJournal where printname=:printname and "
                                             "result=:result order by jobtime desc, id desc limit 1")
                                  .arg(kColumns),
                              {{QStringLiteral("printname"), printName}, {QStringLiteral("result"), printed ? 1 : 0}}));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

QString PrintJobKindCode(TPrintJobKind kind) {
    for (const TKindNames &names : kKinds)
        if (names.kind == kind)
            return QString::fromLatin1(names.code);
    return {};
}

std::optional<TPrintJobKind> PrintJobKindOfCode(const QString &code) {
    for (const TKindNames &names : kKinds)
        if (code == QLatin1String(names.code))
            return names.kind;
    return std::nullopt;
}

QString PrintJobKindCaption(TPrintJobKind kind) {
    for (const TKindNames &names : kKinds)
        if (names.kind == kind)
            return QString::fromUtf8(names.caption);
    return {};
}

void RecordPrintJob(const TPrintJobRecord &record) {
    // A print without a station database (a tool, a benchmark) has no journal to go to.
    if (!HasDmConn())
        return;
    // The lock keeps two printing threads from writing or replacing the kept list at once. Any
    // kept records go out ahead of this one.
    QMutexLocker locker(&keptLock);
    WriteWithKept({record});
}

bool WriteKeptPrintJobs() {
    QMutexLocker locker(&keptLock);
    // Without a connection nothing is written, and the answer is true only when nothing is kept.
    if (!HasDmConn())
        return Kept().isEmpty();
    return WriteWithKept({});
}

// Conditions are joined with "and". An empty printer or table text, or an unset printed, drops
// that condition. With none, the statement ends at the table name.
QList<TPrintJobRecord> PrintJournalRows(const TPrintJournalFilter &filter) {
    QStringList conditions;
    QVariantMap params;
    if (!filter.printName.isEmpty()) {
        conditions << QStringLiteral("printname=:printname");
        params.insert(QStringLiteral("printname"), filter.printName);
    }
    if (!filter.tableNum.isEmpty()) {
        conditions << QStringLiteral("tablenum=:tablenum");
        params.insert(QStringLiteral("tablenum"), filter.tableNum);
    }
    if (filter.printed) {
        conditions << QStringLiteral("result=:result");
        params.insert(QStringLiteral("result"), *filter.printed ? 1 : 0);
    }
    params.insert(QStringLiteral("limit"), filter.limit);
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(" and ");
    return Records(
        DmConn().Exec(QStringLiteral("select %1 from t_printJournal%2 order by jobtime desc, id desc limit :limit")
                          .arg(kColumns, where),
                      params));
}

// bytes follows the kColumns, at index 15, which RecordOfRow does not read.
std::optional<TPrintJobRecord> PrintJournalRow(qint64 id) {
    QSqlQuery row = DmConn().Exec(QStringLiteral("select %1, bytes from t_printJournal where id=:id").arg(kColumns),
                                  {{QStringLiteral("id"), id}});
    if (!row.next())
        return std::nullopt;
    TPrintJobRecord record = RecordOfRow(row);
    record.bytes = row.value(15).toByteArray();
    return record;
}

QStringList PrintJournalPrinters() {
    return Words(QStringLiteral("printname"));
}

QStringList PrintJournalTables() {
    return Words(QStringLiteral("tablenum"));
}

// Two queries per printer name found in the journal: its newest success and its newest failure.
QList<TPrinterLastResults> LastResultsPerPrinter() {
    QList<TPrinterLastResults> results;
    for (const QString &printName : PrintJournalPrinters())
        results.append({printName, LastOf(printName, true), LastOf(printName, false)});
    return results;
}

// The cutoff is midnight "days" days back, so days 7 keeps today and the seven days before it, and
// days 0 keeps only today. The count of deleted rows is returned.
int PrunePrintJournal(int days) {
    const QString cutoff = QDateTime(Now().date().addDays(-days), QTime(0, 0)).toString(kTimeFormat);
    return DmConn()
        .Exec(QStringLiteral("delete from t_printJournal where jobtime < :cutoff"),
              {{QStringLiteral("cutoff"), cutoff}})
        .numRowsAffected();
}
