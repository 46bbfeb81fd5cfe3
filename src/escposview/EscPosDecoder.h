#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the ESC/POS byte stream that the station sends to a receipt printer back into lines of positioned,
// scaled text, so that a test can compare what would come out of the printer with the expected receipt, and
// draws the receipt as a picture.
//
// Positions and spacings are in the printer's motion units, which the station treats as dots: 576 dots across
// 80 mm paper, 384 across 56 mm. A character cell of font A at scale 1 is 12 x 24 dots for a single-byte
// character and 24 x 24 for a double-byte (GBK) one; scales multiply the cell. The right spacing of ESC SP is
// added after each single-byte character (times the width scale), not after double-byte ones.
namespace escposview {

struct TextRun {          // text printed in one state from one position
    int x = 0;            // ESC $ position in motion units (dots); text without ESC $ continues where the last ended
    int widthScale = 1;   // GS ! high nibble + 1
    int heightScale = 1;  // GS ! low nibble + 1
    bool bold = false;    // ESC E
    QString text;         // decoded from GBK
    int rightSpacing = 0; // ESC SP n in force while this text came
};

struct Line { // everything up to one LF; a blank feed has no runs
    QList<TextRun> runs;
    int lineSpacing = -1; // ESC 3 n in force when the LF came (-1 = printer default)
    int rightSpacing = 0; // ESC SP n in force when the LF came
};

struct Job {
    bool initialized = false;     // ESC @ seen
    bool chineseMode = false;     // FS & seen
    int motionX = 0, motionY = 0; // GS P x y
    bool standardMode = false;    // ESC S seen
    QList<Line> lines;            // trailing text without LF becomes a last line
    int cuts = 0;                 // GS V (66 n, 65 n, 0, 1, 48, 49)
    QList<int> cutAfterLines;     // for each cut, the number of lines complete when it came
    QList<int> statusRequests;    // n of every DLE EOT n, in order
    QStringList unknown;          // descriptions of bytes the decoder did not understand: "byte 12: 07 control byte"
    QByteArray raw;
};

// Decodes a stream that arrives in pieces, as a printer reads it from a connection.
class StreamDecoder {
public:
    // Takes the next bytes; returns the n of each DLE EOT n request completed in them, so that a printer can
    // answer each at once. A command cut at the end of the bytes waits for the next call.
    QList<int> feed(const QByteArray &bytes);
    // Ends the stream: pending text becomes a last line, an unfinished command is reported in unknown.
    Job finish();

private:
    int step(const uchar *p, int available);
    int stepText(const uchar *p, int available);
    void addText(const uchar *p, int length, bool doubleByte);
    void flushText();
    void endLine();
    void reset();
    void addUnknown(const uchar *p, int length, const char *what);
    template <typename T> void change(T &field, T value);

    Job job_;
    QByteArray pending_;  // bytes not consumed yet (an unfinished command)
    qint64 consumed_ = 0; // offset of pending_ in the stream
    Line line_;
    QByteArray text_; // bytes of the run being collected
    int textX_ = 0;
    qint64 textOffset_ = 0;
    int position_ = 0; // print position on the current line, in dots
    int widthScale_ = 1;
    int heightScale_ = 1;
    bool bold_ = false;
    int rightSpacing_ = 0;
    int lineSpacing_ = -1;
};

Job decode(const QByteArray &bytes);

// One entry per Line: "" for a blank feed, otherwise its runs joined, each written as "[x=40 w2h2 B]text"
// ("B" only when bold; the bracket is always written, also for x=0 w1h1).
QStringList textLines(const Job &job);
// textLines joined with "\n" (no newline after the last line).
QString toText(const Job &job);
// The runs' texts laid out in columns of 12 dots: a run starts at column x / 12, a single-byte character
// takes one column and a double-byte one two; scales and spacing are ignored. A run that would start inside
// the text before it follows that text directly. For comparisons by eye.
QString plainText(const Line &line);
// Dots the run takes across the paper, right spacing included.
int textWidth(const TextRun &run);

// Picture of the receipt as a printer of paperDots width (384 for 56 mm, 576 for 80 mm) would print it: paper
// between grey margins, text drawn in a CJK font, a dashed red line where the paper was cut. Text that runs past
// the right edge continues on a new row, as on the printer; blanks there print nothing.
QImage render(const Job &job, int paperDots);

} // namespace escposview
