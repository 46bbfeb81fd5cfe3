#pragma once

#include "TestSupport.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// One receipt that a virtual printer took, as plain text lines (blanks at both ends removed).
struct TPrintedJob {
    int seq = 0;
    QStringList lines;
    QString picture; // the PNG file vprinter drew

    bool has(const QString &text) const; // some line contains text
    bool isBill() const { return !billNo().isEmpty(); }
    // The bill number of a customer bill ("单号：..."), empty for a kitchen ticket.
    QString billNo() const;
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// The vprinter program with one loopback listener per paper width ("80", "56") and a control port that plays
// sick printers. Receipts go to a temporary folder, or to DUKAPO_KEEP_RECEIPTS when that names one.
class TPrinterBank {
public:
    explicit TPrinterBank(const QStringList &papers);

    bool started() const { return ports_.size() == papers_ && controlPort_ > 0; }
    QString output() const { return program_->output(); }
    QString address(int printer) const { return QStringLiteral("127.0.0.1:%1").arg(ports_.value(printer)); }

    // "ok", "refuse", "stall", "halfclose" or "nopaper"; true when the printer took it.
    bool setMode(int printer, const QString &mode);

    // Every job the printer finished so far, in order.
    QList<TPrintedJob> jobs(int printer);
    int jobCount(int printer) const;
    // Waits until the printer has finished at least count jobs; returns all of them.
    QList<TPrintedJob> waitForJobs(int printer, int count, std::chrono::seconds timeout = std::chrono::seconds(60));

private:
    int papers_;
    QTemporaryDir out_;
    std::unique_ptr<TChildProgram> program_;
    QMap<int, int> ports_;
    int controlPort_ = 0;
    QMap<int, QList<TPrintedJob>> read_; // decoded jobs per printer, by arrival
};
