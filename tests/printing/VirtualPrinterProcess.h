#pragma once

#include "EscPosDecoder.h"
#include "TestSupport.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The vprinter program on loopback, with one listener per "PAPER[,MODE]" entry ("80", "56", "80,stall" ...).
class TVirtualPrinterProcess {
public:
    explicit TVirtualPrinterProcess(const QStringList &listeners);
    bool started() const { return ports_.size() == listeners_.size(); }
    QString output() const { return program_->output(); }
    // The port of listener i (in the order given), and its address for a network printer.
    int port(int i) const { return ports_.value(i); }
    QString address(int i) const { return QStringLiteral("127.0.0.1:%1").arg(port(i)); }

    struct TJobFiles {
        bool found = false;
        QString summary;  // the job's summary line
        QByteArray bytes; // as received
        escposview::Job job;
        QString picture; // the PNG file
    };
    // Waits for job number seq (from 1) of listener i and reads it back.
    TJobFiles job(int i, int seq);

private:
    QStringList listeners_;
    QTemporaryDir out_;
    std::unique_ptr<TChildProgram> program_;
    QMap<int, int> ports_;
};

// A receipt as comparable text, one entry per printed line: "<line spacing>|" and its runs, each written as
// "[x=X wWhH B rR]text" ("B" only when bold, R the character spacing in force). A blank feed is "<spacing>|".
QStringList ReceiptLines(const escposview::Job &job);
