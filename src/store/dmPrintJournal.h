#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// dmPrintJournal: the print journal (t_printJournal), one row per job that either program sent to a printer,
// with the bytes it sent, so that a job can be looked at and printed again. The print job records itself
// (TPrintBase); screens and the print health read it here. Each call uses the calling thread's connection.

// What a job was.
enum class TPrintJobKind {
    Bill,          // customer bill
    AddedDishes,   // bill of the dishes added since the last one
    KitchenTicket, // one dish for one kitchen station
    TestPage,      // test page of the printer setup
    SpoolerJob,    // a bill or ticket written as a text page to a printer of the system's spooler
    Reprint,       // a copy of a recorded job
};

// How the bytes of a row are to be read.
enum class TPrintJobContent {
    EscPos,      // receipt printer bytes, as sent
    SpoolerText, // the lines of a spooler page (SpoolerPageBytes)
};

// The stored word of a kind ("bill", "added", "ticket", "test", "spooler", "reprint") and back.
QString PrintJobKindCode(TPrintJobKind kind);
std::optional<TPrintJobKind> PrintJobKindOfCode(const QString &code);
// What the staff read for a kind: "账单", "加菜单", "厨房小票", "测试页", "驱动打印", "重印".
QString PrintJobKindCaption(TPrintJobKind kind);

// One job.
struct TPrintJobRecord {
    qint64 id = 0;     // row number; 0 before it is stored
    QDateTime time;    // when the job started
    QString program;   // "DUKAPO" or "DUKAPOSVR"
    QString printName; // the shop's name of the printer
    QString model;     // connection mode
    QString address;   // port, IP address or installed printer's name
    QString pageSize;  // paper width, "56MM" or "80MM"
    QString billNo;
    QString tableNum;
    TPrintJobKind kind = TPrintJobKind::Bill;
    QString dish; // a kitchen ticket's dish
    TPrintJobContent content = TPrintJobContent::EscPos;
    QByteArray bytes; // what was sent (left empty by PrintJournalRows)
    bool printed = false;
    QString reason; // why it failed; empty when printed
    int durationMs = 0;
};

// Records one job, quickly: the write waits at most a second for the other program's write lock. A write that
// fails is logged ("打印日志写入出错：") and kept in this program to be written with the next job, so printing is
// never failed or held up by the journal. Without a data module (no station database open) nothing is recorded.
// Never throws.
void RecordPrintJob(const TPrintJobRecord &record);
// Writes the jobs that are still kept after a failed write; true when none is left. Never throws.
bool WriteKeptPrintJobs();

// Which rows to list; an empty text or nothing matches every row.
struct TPrintJournalFilter {
    QString printName;
    QString tableNum;
    std::optional<bool> printed;
    int limit = 500;
};

// The rows that match, newest first, without their bytes. Throws TDbError.
QList<TPrintJobRecord> PrintJournalRows(const TPrintJournalFilter &filter);
// One row with its bytes; nothing when there is no such row. Throws TDbError.
std::optional<TPrintJobRecord> PrintJournalRow(qint64 id);
// The printer names and the tables of the journal, sorted, for the filters. Throws TDbError.
QStringList PrintJournalPrinters();
QStringList PrintJournalTables();

// The last success and the last failure of one printer.
struct TPrinterLastResults {
    QString printName;
    std::optional<TPrintJobRecord> lastSuccess;
    std::optional<TPrintJobRecord> lastFailure;
};
// Per printer of the journal (by name, sorted), its last printed and its last failed job, without their bytes.
// Throws TDbError.
QList<TPrinterLastResults> LastResultsPerPrinter();

// Deletes the rows of jobs more than days whole days before today (the clock's), as the run-time logs are
// pruned. Returns the number of rows deleted. Throws TDbError.
int PrunePrintJournal(int days);
