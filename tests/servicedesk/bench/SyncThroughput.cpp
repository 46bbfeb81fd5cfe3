/*
 * Benchmarks how the order sync stores cloud rows in the station database. The real
 * TSysOrderThread is run against a baseline that looks up and inserts every row as its own
 * statement. Both are fed the same JSON answers from a TFakeCloud, and each run builds a fresh
 * TBenchStation, which points SysInfo.Url at that cloud. A run times the dish sync, then the head
 * sync, and then compares the stored rows with the ids confirmed in setsyntag requests.
 * MeasureDishIngest adds peak memory and CPU time for a dish-only sync. SyncMs times a raw
 * fdatasync to show what one commit costs on this disk.
 */
#include "SyncThroughput.h"

#include "CloudRow.h"
#include "FakeCloud.h"
#include "SyncWatchdog.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "uSynOrderDataThread.h"
#include "utSystemConst.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kShop = QStringLiteral("8001");

QString BillNo(int head) {
    // The head number is padded to six digits after a fixed prefix, so head 7 ends in 000007 and
    // bill numbers stay unique per head.
    return QStringLiteral("20240301%1").arg(head, 6, 10, QLatin1Char('0'));
}

QByteArray Answer(const QJsonArray &rows) {
    // Wraps the rows in the envelope the sync code reads: success "1", an empty msg, and the rows
    // under data, as compact JSON.
    return QJsonDocument(QJsonObject{{"success", "1"}, {"msg", ""}, {"data", rows}}).toJson(QJsonDocument::Compact);
}

// Rows shaped as cloudsim sends them: texts as strings, numbers as JSON numbers.
QJsonArray HeadRows(int heads, int dishesPerHead) {
    QJsonArray rows;
    // The table is A plus 1 + head % 12 in two digits: head 1 gets A02, head 11 gets A12 and head
    // 12 gets A01. The amount is 32 per dish.
    for (int head = 1; head <= heads; ++head)
        rows.append(QJsonObject{{"id", head},
                                {"billno", BillNo(head)},
                                {"billdate", "2024-03-01 12:00:00"},
                                {"ordertime", "叫上"},
                                {"userno", "8002"},
                                {"username", "服务员小李"},
                                {"admin", kShop},
                                {"tablenum", QStringLiteral("A%1").arg(1 + head % 12, 2, 10, QLatin1Char('0'))},
                                {"amount", 32 * dishesPerHead},
                                {"qty", dishesPerHead},
                                {"discount", 0},
                                {"payway", ""},
                                {"cardno", ""},
                                {"paid", 0},
                                {"dib", 0},
                                {"status", 0},
                                {"printed", 0},
                                {"isok", 0},
                                {"paydate", ""},
                                {"numberno", ""},
                                {"print", "订单打印机"},
                                {"remark", ""}});
    return rows;
}

QJsonArray DishRows(int heads, int dishesPerHead) {
    QJsonArray rows;
    for (int id = 1; id <= heads * dishesPerHead; ++id) {
        // Dish ids map to heads in blocks: with 3 dishes per head, ids 1 to 3 belong to head 1 and
        // id 4 to head 2. orderno and billno both carry that head's bill number. Every third dish
        // gets a hobby text.
        const QString billNo = BillNo(1 + (id - 1) / dishesPerHead);
        rows.append(QJsonObject{{"id", id},
                                {"orderno", billNo},
                                {"billno", billNo},
                                {"tablenum", "A01"},
                                {"billdate", "2024-03-01 12:00:00"},
                                {"foodno", 1007},
                                {"foodname", "宫保鸡丁"},
                                {"unit", "份"},
                                {"admin", kShop},
                                {"price", 32},
                                {"costprice", 32},
                                {"qty", 1},
                                {"discount", 0},
                                {"hobby", id % 3 == 0 ? "少辣" : ""},
                                {"image", "http://127.0.0.1:8086/img/d1007.jpg"},
                                {"userno", "8002"},
                                {"username", "服务员小李"},
                                {"cooker", "张师傅"},
                                {"cookerno", ""},
                                {"print", "厨房打印机01"},
                                {"printed", 0},
                                {"status", 0},
                                {"remark", ""}});
    }
    return rows;
}

// A fresh station folder whose data module is started and whose cloud prefix points at the fake cloud.
class TBenchStation {
public:
    // The folder, prompts and connection members are built before this body runs, so the database
    // is started inside the new folder. Failing to open throws rather than measuring an empty
    // station.
    explicit TBenchStation(const TFakeCloud &cloud) {
        if (dm_.Start() != TDmStartResult::Ready)
            throw std::runtime_error("the station database does not open");
        // Both the sync thread and StoreEachRowAlone build their request URLs from SysInfo.Url, so
        // this is what sends them to the fake cloud.
        SysInfo.Url = cloud.syncUrl();
        SysInfo.admin = kShop;
        // As the sync thread sets its connection: a commit is on disk before the cloud hears of the rows.
        RunSql(dm_.connection(), QStringLiteral("PRAGMA synchronous=FULL"));
    }
    int rows(const QString &table) {
        QSqlQuery count = dm_.Exec(QStringLiteral("select count(*) from ") + table);
        // Gives 0 if the count query yields no row.
        return count.next() ? count.value(0).toInt() : 0;
    }

private:
    TTempStation folder_;
    TScopedPrompts prompts_;
    TDmConn dm_;
};

int ConfirmedIds(const TFakeCloud &cloud, const QString &code) {
    int ids = 0;
    // Matches the marker, e.g. "&h=B&il=" for dishes. A request ending "&h=B&il=1,2,3" adds 3.
    // Empty entries are skipped, and ids repeated across requests are counted each time.
    const QString marker = QStringLiteral("&h=") + code + QStringLiteral("&il=");
    for (const QString &request : cloud.requests(QStringLiteral("setsyntag"))) {
        const qsizetype at = request.indexOf(marker);
        if (at >= 0)
            ids += int(request.mid(at + marker.size()).split(QLatin1Char(','), Qt::SkipEmptyParts).size());
    }
    return ids;
}

// The figure of one run, with what went missing when not every row was stored and confirmed.
TThroughput Result(qint64 dishMs, qint64 headMs, TBenchStation &station, const TFakeCloud &cloud, int heads,
                   int dishes) {
    const int storedHeads = station.rows(QStringLiteral("t_orderHead"));
    const int storedDishes = station.rows(QStringLiteral("t_orderBody"));
    const int confirmedHeads = ConfirmedIds(cloud, QStringLiteral("H"));
    const int confirmedDishes = ConfirmedIds(cloud, QStringLiteral("B"));
    TThroughput figure;
    figure.dishMs = dishMs;
    figure.headMs = headMs;
    // Each table counts only as far as both stored and confirmed rows reach. For example, 100
    // heads stored, 98 confirmed, and 300 dishes both stored and confirmed give 398. Against 400
    // expected, that sets problem.
    figure.rows = qMin(storedHeads, confirmedHeads) + qMin(storedDishes, confirmedDishes);
    if (figure.rows != heads + dishes)
        figure.problem = QStringLiteral("stored %1 heads and %2 dishes, confirmed %3 and %4 of %5 and %6")
                             .arg(storedHeads)
                             .arg(storedDishes)
                             .arg(confirmedHeads)
                             .arg(confirmedDishes)
                             .arg(heads)
                             .arg(dishes);
    return figure;
}

// The baseline: the sync thread's look-up and insert of every row, each statement in its own autocommit
// transaction, then the same confirmation.
enum class TKind { Text, TextOrNull, Integer, Number };
// Maps a SQL parameter name to the JSON field it comes from, and how that field is converted.
struct TColumn {
    const char *name;
    const char *field;
    TKind kind;
};
// One table's statements: the look-up and the parameter it binds, the insert, the columns to bind,
// the request appended to SysInfo.Url, and the code sent as h= in setsyntag.
struct TTableStatements {
    QString lookUp;
    const char *lookUpKey;
    QString insert;
    QList<TColumn> columns;
    QString request;
    QString code;
};

// Dishes are looked up by SID and heads by billno. Each set is built once, on first use, as a
// function-local static.
const TTableStatements &Dishes() {
    static const TTableStatements table{
        QStringLiteral("select SID from t_orderbody where SID=:SID"),
        "SID",
        QStringLiteral("insert into t_orderBody(SID,orderno,billno,tablenum,billdate,foodno,foodname,unit,"
                       "[admin],price,costprice,qty,discount,hobby,[image],userno,username,cooker,cookerno,"
                       "print,printed,status,remark) values(:SID,:orderno,:billno,:tablenum,:billdate,"
                       ":foodno,:foodname,:unit,:admin,:price,:costprice,:qty,:discount,:hobby,:image,"
                       ":userno,:username,:cooker,:cookerno,:print,:printed,:status,:remark)"),
        {{"SID", "id", TKind::Integer},
         {"billdate", "billdate", TKind::TextOrNull},
         {"foodno", "foodno", TKind::Integer},
         {"qty", "qty", TKind::Integer},
         {"discount", "discount", TKind::Integer},
         {"printed", "printed", TKind::Integer},
         {"status", "status", TKind::Integer},
         {"price", "price", TKind::Number},
         {"costprice", "costprice", TKind::Number},
         {"orderno", "orderno", TKind::Text},
         {"billno", "billno", TKind::Text},
         {"tablenum", "tablenum", TKind::Text},
         {"admin", "admin", TKind::Text},
         {"foodname", "foodname", TKind::Text},
         {"unit", "unit", TKind::Text},
         {"hobby", "hobby", TKind::Text},
         {"image", "image", TKind::Text},
         {"userno", "userno", TKind::Text},
         {"username", "username", TKind::Text},
         {"cooker", "cooker", TKind::Text},
         {"cookerno", "cookerno", TKind::Text},
         {"print", "print", TKind::Text},
         {"remark", "remark", TKind::Text}},
        QStringLiteral("getorderbody&uid=") + kShop + QStringLiteral("&maxid=0"),
        QStringLiteral("B")};
    return table;
}

const TTableStatements &Heads() {
    static const TTableStatements table{
        QStringLiteral("select SID from t_orderHead where billno=:billno"),
        "billno",
        QStringLiteral("insert into t_orderHead(SID,billno,billdate,ordertime,userno,username,admin,"
                       "tablenum,amount,qty,discount,payway,cardno,paid,dib,status,printed,print,remark,"
                       "syndate) values(:SID,:billno,:billdate,:ordertime,:userno,:username,:admin,"
                       ":tablenum,:amount,:qty,:discount,:payway,:cardno,:paid,:dib,:status,:printed,"
                       ":print,:remark,now())"),
        {{"SID", "id", TKind::Integer},
         {"billno", "billno", TKind::Text},
         {"billdate", "billdate", TKind::TextOrNull},
         {"ordertime", "ordertime", TKind::Text},
         {"userno", "userno", TKind::Text},
         {"username", "username", TKind::Text},
         {"admin", "admin", TKind::Text},
         {"tablenum", "tablenum", TKind::Text},
         {"amount", "amount", TKind::Number},
         {"qty", "qty", TKind::Number},
         {"discount", "discount", TKind::Integer},
         {"payway", "payway", TKind::Text},
         {"cardno", "cardno", TKind::Text},
         {"paid", "paid", TKind::Number},
         {"dib", "dib", TKind::Number},
         {"status", "status", TKind::Integer},
         {"printed", "printed", TKind::Integer},
         {"print", "print", TKind::Text},
         {"remark", "remark", TKind::Text}},
        QStringLiteral("getorders&uid=") + kShop,
        QStringLiteral("H")};
    return table;
}

QVariant Value(const TCloudRow &row, const TColumn &column) {
    const QString field = QLatin1String(column.field);
    switch (column.kind) {
    case TKind::Text:
        return row.text(field).toString();
    case TKind::TextOrNull:
        // An empty field binds a null QVariant, so the column stores NULL instead of an empty
        // text.
        return row.text(field).isEmpty() ? QVariant() : QVariant(row.text(field).toString());
    case TKind::Integer:
        return row.integer(field);
    case TKind::Number:
        return row.number(field);
    }
    return {};
}

void StoreEachRowAlone(const TTableStatements &table) {
    // The whole table comes in one GET, and TRestJsonBean gives its rows by index.
    TRestJsonBean bean(HttpGet(QString(SysInfo.Url) + table.request));
    const QSqlDatabase db = DmConn().connection();
    QStringList ids;
    for (int row = 0; row < bean.count(); ++row) {
        const TCloudRow cloudRow(bean.row(row));
        QVariantMap values;
        for (const TColumn &column : table.columns)
            values.insert(QLatin1String(column.name), Value(cloudRow, column));
        const QString key = QLatin1String(table.lookUpKey);
        // The look-up is run and stepped to pay its cost per row; the insert follows whatever it
        // finds.
        RunSql(db, table.lookUp, {{key, values.value(key)}}).next();
        RunSql(db, table.insert, values);
        // Ids for the confirmation come from the JSON "id" field, the same value bound as SID.
        ids << cloudRow.text(u"id").toString();
    }
    // Confirms in chunks of TSysOrderThread::SynTagChunk ids per request. If the chunk were 50,
    // 120 ids would go out as 50, 50 and 20.
    for (qsizetype from = 0; from < ids.size(); from += TSysOrderThread::SynTagChunk)
        HttpGet(QString(SysInfo.Url) + QStringLiteral("setsyntag&uid=") + kShop + QStringLiteral("&h=") + table.code +
                QStringLiteral("&il=") + ids.mid(from, TSysOrderThread::SynTagChunk).join(QLatin1Char(',')));
}

// Dishes are synced before heads, the same order RunPerRow uses, so the two runs compare step by
// step.
TThroughput RunBatched(const QByteArray &dishAnswer, const QByteArray &headAnswer, int heads, int dishes) {
    TFakeCloud cloud;
    cloud.setAnswer(QStringLiteral("getorderbody"), dishAnswer);
    cloud.setAnswer(QStringLiteral("getorders"), headAnswer);
    TBenchStation station(cloud);
    TSyncWatchdog watchdog;
    TSysOrderThread sync(watchdog, CurrentLogin());
    QElapsedTimer clock;
    clock.start();
    sync.SynOrderBody();
    // restart returns the dish time and starts the head time from zero.
    const qint64 dishMs = clock.restart();
    sync.SynOrderHead();
    return Result(dishMs, clock.elapsed(), station, cloud, heads, dishes);
}

TThroughput RunPerRow(const QByteArray &dishAnswer, const QByteArray &headAnswer, int heads, int dishes) {
    TFakeCloud cloud;
    cloud.setAnswer(QStringLiteral("getorderbody"), dishAnswer);
    cloud.setAnswer(QStringLiteral("getorders"), headAnswer);
    TBenchStation station(cloud);
    QElapsedTimer clock;
    clock.start();
    StoreEachRowAlone(Dishes());
    const qint64 dishMs = clock.restart();
    StoreEachRowAlone(Heads());
    return Result(dishMs, clock.elapsed(), station, cloud, heads, dishes);
}

// The disk decides what a commit costs: a full sync waits until the write is on the medium.
double SyncMs() {
    // Rewrites one 4 KiB page at offset 0 two hundred times, flushing and calling fdatasync each
    // time, and returns the mean milliseconds per write. It returns 0 if the temporary file does
    // not open.
    constexpr int writes = 200;
    QTemporaryFile file;
    if (!file.open())
        return 0;
    const QByteArray page(4096, 'x');
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < writes; ++i) {
        file.seek(0);
        file.write(page);
        file.flush();
        fdatasync(int(file.handle()));
    }
    return double(clock.nsecsElapsed()) / 1e6 / writes;
}

} // namespace

namespace {
// The kB of a line of /proc/self/status, e.g. "VmHWM:".
qint64 StatusKb(const char *key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // For "VmHWM:     5120 kB" with key "VmHWM:", the first word after the key gives 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// User and system time of the process (RUSAGE_SELF) or the calling thread (RUSAGE_THREAD).
qint64 CpuMicroseconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // Seconds of user and system time are added and scaled to microseconds before both microsecond
    // parts are added.
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// Starts a new peak: the kernel sets VmHWM back to the resident size now.
void ResetPeakMemory() {
    // If the file does not open, the peak is not reset, and peakGrowthKb then counts from the
    // process's earlier peak.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
} // namespace

TDishIngest MeasureDishIngest(int dishes) {
    TDishIngest figure;
    TFakeCloud cloud;
    {
        // The block lets the local answer and its row array go before the peak is reset; the cloud
        // keeps the answer it was given.
        const QByteArray answer = Answer(DishRows(dishes, 1));
        figure.answerBytes = answer.size();
        cloud.setAnswer(QStringLiteral("getorderbody"), answer);
    }
    TBenchStation station(cloud);
    TSyncWatchdog watchdog;
    TSysOrderThread sync(watchdog, CurrentLogin());
    // Reset just before the baseline is read, so the growth covers only the sync below and not the
    // setup.
    ResetPeakMemory();
    const qint64 before = StatusKb("VmRSS:");
    const qint64 processCpuBefore = CpuMicroseconds(RUSAGE_SELF);
    // The process figure covers all threads and the thread figure only this one, so their
    // difference is CPU time spent on other threads during the sync.
    const qint64 threadCpuBefore = CpuMicroseconds(RUSAGE_THREAD);
    QElapsedTimer clock;
    clock.start();
    sync.SynOrderBody();
    figure.ms = clock.elapsed();
    figure.processCpuMs = (CpuMicroseconds(RUSAGE_SELF) - processCpuBefore) / 1000;
    figure.threadCpuMs = (CpuMicroseconds(RUSAGE_THREAD) - threadCpuBefore) / 1000;
    // For example, 50000 kB resident before and a 62000 kB peak give 12000.
    figure.peakGrowthKb = StatusKb("VmHWM:") - before;
    const int stored = station.rows(QStringLiteral("t_orderBody"));
    const int confirmed = ConfirmedIds(cloud, QStringLiteral("B"));
    figure.rows = qMin(stored, confirmed);
    // problem is set when either side differs from the dishes sent, even if rows still counts the
    // smaller of the two.
    if (stored != dishes || confirmed != dishes)
        figure.problem = QStringLiteral("%1 of %2 dishes stored, %3 confirmed").arg(stored).arg(dishes).arg(confirmed);
    return figure;
}

TSyncThroughput MeasureSyncThroughput(int heads, int dishesPerHead) {
    // Both answers are built once, so the batched and per-row runs receive the same bytes.
    const QByteArray dishAnswer = Answer(DishRows(heads, dishesPerHead));
    const QByteArray headAnswer = Answer(HeadRows(heads, dishesPerHead));
    const int dishes = heads * dishesPerHead;
    TSyncThroughput figures;
    figures.batched = RunBatched(dishAnswer, headAnswer, heads, dishes);
    // Runs after the batched run, with its own cloud and station, so neither run sees the other's
    // rows.
    figures.perRow = RunPerRow(dishAnswer, headAnswer, heads, dishes);
    figures.syncMs = SyncMs();
    return figures;
}
