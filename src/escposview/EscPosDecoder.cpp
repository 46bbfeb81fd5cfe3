/*
 * Decodes an ESC/POS stream in pieces: feed appends bytes to pending_ and calls step until a
 * command is cut off, leaving that tail for the next feed. Text bytes gather in text_ and become a
 * TextRun in flushText whenever a state change really alters width, height, bold, spacing or
 * position, or a line ends. Bytes it cannot read are described in job_.unknown with their stream
 * offset. finish reports any leftover fragment and closes the last line.
 */
#include "EscPosDecoder.h"

#include "CharCells.h"

#include <QStringDecoder>

namespace escposview {

namespace {

constexpr uchar LF = 0x0A;
constexpr uchar EOT = 0x04;
constexpr uchar DLE = 0x10;
constexpr uchar ESC = 0x1B;
constexpr uchar FS = 0x1C;
constexpr uchar GS = 0x1D;

// Every complete case uses at least one byte, so a 0 from step can only mean the command is cut
// off.
constexpr int kNeedMore = 0;

bool isSingleByteText(uchar b) {
    return b >= 0x20 && b < 0x7F;
}
bool isGbkLead(uchar b) {
    // The byte 0x80 is neither text nor a GBK lead, so stepText reports it; 0x7F is excluded from
    // both text and trail bytes.
    return b >= 0x81 && b <= 0xFE;
}
bool isGbkTrail(uchar b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

} // namespace

QList<int> StreamDecoder::feed(const QByteArray &bytes) {
    job_.raw += bytes;
    pending_ += bytes;
    const auto before = job_.statusRequests.size();
    const auto *data = reinterpret_cast<const uchar *>(pending_.constData());
    int done = 0;
    while (done < pending_.size()) {
        const int used = step(data + done, int(pending_.size()) - done);
        if (used == kNeedMore)
            break;
        done += used;
        consumed_ += used;
    }
    // Only the consumed prefix is dropped: a cut-off command stays at the front of pending_, and
    // consumed_ stays its stream offset.
    pending_.remove(0, done);
    // before counts requests known at entry, so with 2 earlier requests and a new DLE EOT 4 this
    // returns {4}.
    return job_.statusRequests.mid(before);
}

Job StreamDecoder::finish() {
    if (!pending_.isEmpty()) {
        addUnknown(reinterpret_cast<const uchar *>(pending_.constData()), int(pending_.size()),
                   "command cut off by the end of the job");
        pending_.clear();
    }
    flushText();
    // A trailing LF leaves line_ without runs, so no extra empty line is added.
    if (!line_.runs.isEmpty())
        endLine();
    return job_;
}

// Interprets the command or text at p; returns the bytes used, or kNeedMore when the command is not complete.
int StreamDecoder::step(const uchar *p, int available) {
    const auto need = [available](int n) { return available >= n; };
    switch (p[0]) {
    case LF:
        endLine();
        return 1;
    case ESC:
        if (!need(2))
            return kNeedMore;
        switch (p[1]) {
        case '@':
            reset();
            return 2;
        case 'S':
            job_.standardMode = true;
            return 2;
        case '3':
            if (!need(3))
                return kNeedMore;
            lineSpacing_ = p[2];
            return 3;
        case ' ':
            if (!need(3))
                return kNeedMore;
            change(rightSpacing_, int(p[2]));
            return 3;
        case 'E':
            if (!need(3))
                return kNeedMore;
            change(bold_, (p[2] & 1) != 0);
            return 3;
        case '$':
            if (!need(4))
                return kNeedMore;
            // nL + nH * 256: bytes 0x28 0x01 give 296 dots.
            change(position_, p[2] + p[3] * 256);
            return 4;
        }
        addUnknown(p, 2, "unknown ESC command");
        return 2;
    case GS:
        if (!need(2))
            return kNeedMore;
        switch (p[1]) {
        case 'P':
            if (!need(4))
                return kNeedMore;
            job_.motionX = p[2];
            job_.motionY = p[3];
            return 4;
        case '!': {
            if (!need(3))
                return kNeedMore;
            // Each nibble plus one: 0x11 gives width 2 and height 2; a nibble above 7 makes a
            // scale above 8, which is reported.
            const int width = (p[2] >> 4) + 1, height = (p[2] & 0x0F) + 1;
            if (width > 8 || height > 8) { // the printer ignores the command
                addUnknown(p, 3, "character size out of range");
                return 3;
            }
            change(widthScale_, width);
            change(heightScale_, height);
            return 3;
        }
        case 'V': {
            if (!need(3))
                return kNeedMore;
            const uchar m = p[2];
            // Modes 65 and 66 carry a feed byte after m, so they take four bytes, the others
            // three.
            const bool withFeed = m == 65 || m == 66;
            if (!withFeed && m != 0 && m != 1 && m != 48 && m != 49) {
                addUnknown(p, 3, "unknown cut mode");
                return 3;
            }
            if (withFeed && !need(4))
                return kNeedMore;
            ++job_.cuts;
            // Counts complete lines only: text not yet ended by LF is still in line_ or text_.
            job_.cutAfterLines.append(int(job_.lines.size()));
            return withFeed ? 4 : 3;
        }
        }
        addUnknown(p, 2, "unknown GS command");
        return 2;
    case FS:
        if (!need(2))
            return kNeedMore;
        if (p[1] == '&') {
            job_.chineseMode = true;
            return 2;
        }
        addUnknown(p, 2, "unknown FS command");
        return 2;
    case DLE:
        if (!need(2))
            return kNeedMore;
        // Only the DLE is used, so the byte after it is read again as a command or text.
        if (p[1] != EOT) {
            addUnknown(p, 1, "control byte");
            return 1;
        }
        if (!need(3))
            return kNeedMore;
        if (p[2] < 1 || p[2] > 4) {
            addUnknown(p, 3, "status request for an unknown status");
            return 3;
        }
        job_.statusRequests.append(p[2]);
        return 3;
    }
    return stepText(p, available);
}

// Takes a stretch of single-byte text, or one double-byte GBK character.
int StreamDecoder::stepText(const uchar *p, int available) {
    if (isSingleByteText(p[0])) {
        int n = 1;
        while (n < available && isSingleByteText(p[n]))
            ++n;
        addText(p, n, false);
        return n;
    }
    if (isGbkLead(p[0])) {
        // A lead byte at the end of the fed bytes waits for its trail byte instead of being
        // reported.
        if (available < 2)
            return kNeedMore;
        if (isGbkTrail(p[1])) {
            addText(p, 2, true);
            return 2;
        }
        addUnknown(p, 1, "GBK lead byte without a trail byte");
        return 1;
    }
    addUnknown(p, 1, p[0] < 0x20 || p[0] == 0x7F ? "control byte" : "byte that is no GBK lead byte");
    return 1;
}

void StreamDecoder::addText(const uchar *p, int length, bool doubleByte) {
    if (text_.isEmpty()) {
        textX_ = position_;
        textOffset_ = consumed_;
    }
    text_.append(reinterpret_cast<const char *>(p), length);
    const int characters = doubleByte ? 1 : length;
    // Three single-byte characters at width 2 with right spacing 2 move 3 * (12 + 2) * 2 = 84
    // dots; one GBK character at width 2 moves 48.
    position_ += characters * cells::advance(doubleByte, widthScale_, rightSpacing_);
}

// Closes the run being collected; called before anything that changes how the next text prints.
void StreamDecoder::flushText() {
    if (text_.isEmpty())
        return;
    QStringDecoder gbk("GBK");
    TextRun run;
    run.x = textX_;
    run.widthScale = widthScale_;
    run.heightScale = heightScale_;
    run.bold = bold_;
    run.rightSpacing = rightSpacing_;
    run.text = gbk.decode(text_);
    // The run is still added, with whatever the decoder made of the bad bytes.
    if (gbk.hasError())
        job_.unknown.append(QStringLiteral("byte %1: %2 characters without a GBK code")
                                .arg(textOffset_)
                                .arg(QString::fromLatin1(text_.toHex(' '))));
    line_.runs.append(run);
    text_.clear();
}

// A state change splits the text only when it really changes something.
template <typename T> void StreamDecoder::change(T &field, T value) {
    if (field == value)
        return;
    flushText();
    field = value;
}

void StreamDecoder::endLine() {
    flushText();
    line_.lineSpacing = lineSpacing_;
    line_.rightSpacing = rightSpacing_;
    job_.lines.append(line_);
    line_ = Line();
    position_ = 0;
}

// ESC @ puts the printer in its power-on state; text of an unfinished line is dropped, as the printer drops it.
void StreamDecoder::reset() {
    job_.initialized = true;
    text_.clear();
    line_ = Line();
    position_ = 0;
    widthScale_ = heightScale_ = 1;
    bold_ = false;
    rightSpacing_ = 0;
    lineSpacing_ = -1;
}

void StreamDecoder::addUnknown(const uchar *p, int length, const char *what) {
    const QByteArray bytes(reinterpret_cast<const char *>(p), length);
    // consumed_ is the offset of p here, because feed adds a step's bytes to it only after the
    // step returns.
    job_.unknown.append(QStringLiteral("byte %1: %2 %3")
                            .arg(consumed_)
                            .arg(QString::fromLatin1(bytes.toHex(' ')), QLatin1String(what)));
}

Job decode(const QByteArray &bytes) {
    // The status requests feed returns are dropped here; they stay in the job's statusRequests.
    StreamDecoder decoder;
    decoder.feed(bytes);
    return decoder.finish();
}

} // namespace escposview
