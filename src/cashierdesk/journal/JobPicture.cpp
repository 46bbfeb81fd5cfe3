/*
 * Turns a recorded print job into a picture. A spooler page becomes one line per text line, bold
 * when its size exceeds the body size; any other job's bytes are decoded as receipt printer
 * commands and then drawn at the width its paper size sets.
 */
#include "JobPicture.h"

#include "EscPosDecoder.h"
#include "Spooler.h"

namespace {

constexpr int kDots56 = 384;
constexpr int kDots80 = 576;
// A spooler page's title is written larger than its body: drawn bold on the receipt.
constexpr int kBodyPoints = 8;

escposview::Job SpoolerPageJob(const QByteArray &bytes) {
    escposview::Job job;
    for (const TSpoolerLine &line : SpoolerPageLines(bytes)) {
        escposview::TextRun run;
        run.text = line.text;
        run.bold = line.pointSize > kBodyPoints;
        job.lines.append(escposview::Line{{run}, -1, 0});
    }
    // A single cut after the last line, so the page draws as one receipt.
    job.cutAfterLines.append(int(job.lines.size()));
    return job;
}

} // namespace

QImage JobPicture(const TPrintJobRecord &job) {
    if (job.bytes.isEmpty())
        return {};
    // Only the exact text "56MM" picks the narrow paper; any other page size, empty included,
    // draws on 576 dots.
    const int dots = job.pageSize == QLatin1String("56MM") ? kDots56 : kDots80;
    return escposview::render(
        job.content == TPrintJobContent::SpoolerText ? SpoolerPageJob(job.bytes) : escposview::decode(job.bytes), dots);
}
