/*
 * Runs the vprinter program as a child with one loopback listener per given spec, and reads its
 * output. The constructor waits for one listening line per listener and records the ports in the
 * order they appear. job() waits for the summary line of a job on one listener, then loads that
 * job's .bin bytes and their decoded content. ReceiptLines turns decoded lines into compact
 * strings for comparison.
 */
#include "VirtualPrinterProcess.h"

#include <QFile>
#include <QRegularExpression>

TVirtualPrinterProcess::TVirtualPrinterProcess(const QStringList &listeners) : listeners_(listeners) {
    // DUKAPO_KEEP_RECEIPTS=DIR keeps the printed receipts (text, bytes, pictures) for a look after the run.
    const QString keep = qEnvironmentVariable("DUKAPO_KEEP_RECEIPTS");
    QStringList arguments{QStringLiteral("--out"), keep.isEmpty() ? out_.path() : keep};
    for (const QString &listener : listeners)
        arguments << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0,") + listener;
    program_ = std::make_unique<TChildProgram>(BinPath(QStringLiteral("vprinter")), arguments);
    const QRegularExpression listening(QStringLiteral(R"(listening 127\.0\.0\.1:(\d+) paper=)"));
    // The wait also ends if the program stops, which leaves fewer ports recorded than listeners.
    WaitUntil([&] {
        program_->waitForOutput(QStringLiteral("listening"), std::chrono::milliseconds(50));
        return int(program_->output().count(QStringLiteral("listening"))) >= listeners.size() ||
               program_->process().state() == QProcess::NotRunning;
    });
    auto matches = listening.globalMatch(program_->output());
    for (int i = 0; matches.hasNext(); ++i)
        ports_[i] = matches.next().captured(1).toInt();
}

TVirtualPrinterProcess::TJobFiles TVirtualPrinterProcess::job(int i, int seq) {
    TJobFiles files;
    const QString start = QStringLiteral("job port=%1 seq=%2 ").arg(port(i)).arg(seq);
    // If the line never appears, the default TJobFiles is returned.
    if (!program_->waitForOutput(start))
        return files;
    files.summary =
        QRegularExpression(QRegularExpression::escape(start) + QStringLiteral(R"([^\n]*)")).match(output()).captured();
    const QString txt = QRegularExpression(QStringLiteral(R"(file=(\S+))")).match(files.summary).captured(1);
    // The summary names the .txt file. Dropping its four-character extension gives the base name
    // for the .bin and .png files.
    const QString base = txt.chopped(4);
    QFile bin(base + QStringLiteral(".bin"));
    files.found = bin.open(QIODevice::ReadOnly);
    files.bytes = bin.readAll();
    files.job = escposview::decode(files.bytes);
    files.picture = base + QStringLiteral(".png");
    return files;
}

QStringList ReceiptLines(const escposview::Job &job) {
    QStringList lines;
    for (const escposview::Line &line : job.lines) {
        QString text = QString::number(line.lineSpacing) + QLatin1Char('|');
        for (const escposview::TextRun &run : line.runs)
            text += QStringLiteral("[x=%1 w%2h%3%4 r%5]%6")
                        .arg(run.x)
                        .arg(run.widthScale)
                        .arg(run.heightScale)
                        .arg(run.bold ? QStringLiteral(" B") : QString())
                        .arg(run.rightSpacing)
                        .arg(run.text);
        lines << text;
    }
    return lines;
}
