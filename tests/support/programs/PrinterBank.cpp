/*
 * Runs vprinter with one loopback listener per paper width and a control port, all on ports the
 * kernel picks, and learns those ports from its output. Each finished job shows up as a "job
 * port=..." line; jobs() decodes the matching .bin file with escposview into text lines and caches
 * the results per printer in read_, so that each job is decoded once. setMode() sends one line to
 * the control port and checks the reply.
 */
#include "PrinterBank.h"

#include "EscPosDecoder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

bool TPrintedJob::has(const QString &text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(text); });
}

QString TPrintedJob::billNo() const {
    // The first line that starts with the bill marker gives the number, up to the next whitespace.
    static const QRegularExpression number(QStringLiteral("^单号：(\\S+)"));
    for (const QString &line : lines)
        if (const auto match = number.match(line); match.hasMatch())
            return match.captured(1);
    return {};
}

TPrinterBank::TPrinterBank(const QStringList &papers) : papers_(int(papers.size())) {
    const QString keep = qEnvironmentVariable("DUKAPO_KEEP_RECEIPTS");
    // Port 0 in every address lets vprinter take free ports.
    QStringList arguments{QStringLiteral("--out"), keep.isEmpty() ? out_.path() : keep, QStringLiteral("--control"),
                          QStringLiteral("127.0.0.1:0")};
    for (const QString &paper : papers)
        arguments << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0,") + paper;
    program_ = std::make_unique<TChildProgram>(BinPath(QStringLiteral("vprinter")), arguments);
    // The control line comes first; then the wait lasts until there are as many listening lines as
    // papers, or until the program exits.
    program_->waitForOutput(QStringLiteral("control 127.0.0.1:"));
    WaitUntil([&] {
        return int(program_->output().count(QStringLiteral("listening"))) >= papers_ ||
               program_->process().state() == QProcess::NotRunning;
    });
    // Listening lines are numbered in the order they appear, so printer i is the i-th line.
    auto listening = QRegularExpression(QStringLiteral(R"(listening 127\.0\.0\.1:(\d+) )")).globalMatch(output());
    for (int i = 0; listening.hasNext(); ++i)
        ports_[i] = listening.next().captured(1).toInt();
    // A missing line gives 0, which makes started() false.
    controlPort_ =
        QRegularExpression(QStringLiteral(R"(control 127\.0\.0\.1:(\d+))")).match(output()).captured(1).toInt();
}

bool TPrinterBank::setMode(int printer, const QString &mode) {
    QTcpSocket control;
    control.connectToHost(QStringLiteral("127.0.0.1"), quint16(controlPort_));
    if (!control.waitForConnected(5000))
        return false;
    // An unknown printer index sends port 0.
    control.write(QStringLiteral("%1 %2\n").arg(ports_.value(printer)).arg(mode).toUtf8());
    while (!control.canReadLine())
        if (!control.waitForReadyRead(5000))
            return false;
    // Only a reply starting with "ok " counts as accepted.
    return control.readLine().startsWith("ok ");
}

int TPrinterBank::jobCount(int printer) const {
    // The space after the port keeps port 4012 from also counting jobs of port 40123.
    return int(output().count(QStringLiteral("job port=%1 ").arg(ports_.value(printer))));
}

QList<TPrintedJob> TPrinterBank::jobs(int printer) {
    // A reference into read_, so jobs added here are kept for later calls.
    QList<TPrintedJob> &known = read_[printer];
    const QRegularExpression finished(
        QStringLiteral(R"(job port=%1 seq=(\d+) [^\n]* file=(\S+)\.txt)").arg(ports_.value(printer)));
    auto matches = finished.globalMatch(output());
    for (int i = 0; matches.hasNext(); ++i) {
        const auto match = matches.next();
        // Jobs decoded before are skipped by position, relying on output order.
        if (i < known.size())
            continue;
        TPrintedJob job;
        job.seq = match.captured(1).toInt();
        const QString base = match.captured(2);
        QFile bytes(base + QStringLiteral(".bin"));
        if (!bytes.open(QIODevice::ReadOnly))
            break; // not on disk yet: read on a later call
        for (const escposview::Line &line : escposview::decode(bytes.readAll()).lines)
            job.lines << escposview::plainText(line).trimmed();
        job.picture = base + QStringLiteral(".png");
        known << job;
    }
    return known;
}

QList<TPrintedJob> TPrinterBank::waitForJobs(int printer, int count, std::chrono::seconds timeout) {
    // The wait's result is ignored; on timeout fewer than count jobs come back.
    WaitUntil([&] { return jobCount(printer) >= count; }, timeout);
    return jobs(printer);
}
