/*
 * Checks escposview's decoder and renderer against bytes built with EscPosBytes.h. decode turns a
 * byte string into a Job of lines, runs and counters. StreamDecoder gives the same Job when fed in
 * pieces and reports status requests as soon as they complete. textLines, toText and plainText
 * print a Job or a line as text, and render draws a Job on paper of a given dot width, which the
 * Render tests measure by scanning pixels.
 */
#include "EscPosDecoder.h"
#include "EscPosBytes.h"
#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace escpos;
using escposview::decode;

namespace {

// One table row: the input bytes, the lines textLines must give, and the decoder's complaints
// about bytes it did not understand, each naming its offset and its bytes.
struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QStringList lines;
    QStringList unknown;
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Every row also checks that raw keeps the input unchanged.
TEST_P(DecodeTable, GivesTheLinesAndTheBytesItDidNotUnderstand) {
    const DecodeCase &c = GetParam();
    const escposview::Job job = decode(c.bytes);
    EXPECT_EQ(escposview::textLines(job), c.lines);
    EXPECT_EQ(job.unknown, c.unknown);
    EXPECT_EQ(job.raw, c.bytes);
}

// In state_change_splits_text_at_the_print_position, ab at width 2 with spacing 2 takes 2 × (12 ×
// 2 + 2 × 2) = 56 dots, so the bold character starts a new run at x=56. Being 48 dots wide, it
// leaves c at x=104. In repeated_state_keeps_one_run, ab ends at 24 and the commands after it
// change nothing, so cd joins the same run.
const DecodeCase kDecodeCases[] = {
    {"position_scale_bold", at(40) + scale(2, 2) + bold(true) + "AB" + feed(), {"[x=40 w2h2 B]AB"}, {}},
    {"gbk_text", gbk(QStringLiteral("台号：A08￥")) + feed(), {QStringLiteral("[x=0 w1h1]台号：A08￥")}, {}},
    {"position_above_255", at(295) + "1" + feed(), {"[x=295 w1h1]1"}, {}},
    {"largest_scale", scale(8, 8) + "a" + feed(), {"[x=0 w8h8]a"}, {}},
    {"blank_feeds", "a" + feed(3), {"[x=0 w1h1]a", "", ""}, {}},
    {"trailing_text_without_feed", "a" + feed() + "b", {"[x=0 w1h1]a", "[x=0 w1h1]b"}, {}},
    {"state_change_splits_text_at_the_print_position",
     rightSpacing(2) + scale(2, 1) + "ab" + bold(true) + gbk(QStringLiteral("菜")) + scale(1, 1) + "c" + feed(),
     {QStringLiteral("[x=0 w2h1]ab[x=56 w2h1 B]菜[x=104 w1h1 B]c")},
     {}},
    {"repeated_state_keeps_one_run",
     at(0) + "ab" + at(24) + bold(false) + scale(1, 1) + rightSpacing(0) + "cd" + feed(),
     {"[x=0 w1h1]abcd"},
     {}},
    {"reset_drops_the_unfinished_line_and_modes",
     scale(2, 2) + bold(true) + "lost" + bytes({0x1B, '@'}) + "a" + feed(),
     {"[x=0 w1h1]a"},
     {}},
    {"cut_and_status_request_are_not_text", "a" + status(4) + "b" + feed() + cut(), {"[x=0 w1h1]ab"}, {}},
    {"control_bytes_in_text",
     "a" + bytes({0x07, 0x7F, 0x0D}) + "b" + feed(),
     {"[x=0 w1h1]ab"},
     {"byte 1: 07 control byte", "byte 2: 7f control byte", "byte 3: 0d control byte"}},
    {"size_out_of_range_is_ignored",
     scale(2, 2) + bytes({0x1D, '!', 0x88}) + "a" + feed(),
     {"[x=0 w2h2]a"},
     {"byte 3: 1d 21 88 character size out of range"}},
    {"unknown_commands",
     bytes({0x1B, 'p', 0x1D, 'k', 0x1C, '.'}) + feed(),
     {""},
     {"byte 0: 1b 70 unknown ESC command", "byte 2: 1d 6b unknown GS command", "byte 4: 1c 2e unknown FS command"}},
    {"gbk_lead_byte_without_trail", bytes({0xB0}) + feed(), {""}, {"byte 0: b0 GBK lead byte without a trail byte"}},
    {"bytes_that_start_no_gbk_character",
     bytes({0x80, 0xFF}),
     {},
     {"byte 0: 80 byte that is no GBK lead byte", "byte 1: ff byte that is no GBK lead byte"}},
    {"status_request_for_unknown_status", status(5), {}, {"byte 0: 10 04 05 status request for an unknown status"}},
    {"command_cut_off_at_the_end",
     "a" + feed() + bytes({0x1B, '$', 0x10}),
     {"[x=0 w1h1]a"},
     {"byte 2: 1b 24 10 command cut off by the end of the job"}},
};

// Names each instantiation after its row's name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Decoder, DecodeTable, ::testing::ValuesIn(kDecodeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// init, motion and standard mode set the job's flags and motion units without printing a line;
// plain text alone sets none of them.
TEST(Decoder, OpeningCommandsSetTheJobState) {
    const escposview::Job job = decode(init() + motion(180, 150) + standardMode());
    EXPECT_TRUE(job.initialized);
    EXPECT_TRUE(job.chineseMode);
    EXPECT_TRUE(job.standardMode);
    EXPECT_EQ(job.motionX, 180);
    EXPECT_EQ(job.motionY, 150);
    EXPECT_TRUE(job.lines.isEmpty());

    const escposview::Job bare = decode("a");
    EXPECT_FALSE(bare.initialized);
    EXPECT_FALSE(bare.chineseMode);
    EXPECT_FALSE(bare.standardMode);
}

// A line takes the line spacing and right spacing in force when its feed arrives, while each run
// keeps the right spacing in force when its text was printed; a feed with no line spacing set
// records -1.
TEST(Decoder, EveryLineKeepsTheSpacingsInForceWhenItWasFed) {
    const escposview::Job job =
        decode(lineSpacing(35) + rightSpacing(2) + "a" + rightSpacing(0) + feed() + lineSpacing(25) + feed() + "b");
    ASSERT_EQ(job.lines.size(), 3);
    EXPECT_EQ(job.lines[0].lineSpacing, 35);
    EXPECT_EQ(job.lines[0].rightSpacing, 0);
    EXPECT_EQ(job.lines[0].runs[0].rightSpacing, 2); // the text itself was printed with spacing 2
    EXPECT_EQ(job.lines[1].lineSpacing, 25);
    EXPECT_EQ(job.lines[2].lineSpacing, 25);
    EXPECT_EQ(decode(feed()).lines[0].lineSpacing, -1);
}

TEST(Decoder, CountsCutsAndWhereTheyCame) {
    // Both GS V forms count as cuts. Each cut records how many lines were fed before it: 2 after a
    // and two feeds, then 3 after the line with b.
    const escposview::Job job = decode("a" + feed(2) + cut() + "b" + feed() + bytes({0x1D, 'V', 0}));
    EXPECT_EQ(job.cuts, 2);
    EXPECT_EQ(job.cutAfterLines, (QList<int>{2, 3}));
    EXPECT_TRUE(job.unknown.isEmpty());
}

TEST(Decoder, StatusRequestsAreReportedAsSoonAsTheirLastByteArrives) {
    escposview::StreamDecoder decoder;
    // The status request is held back until its third byte arrives, even across two calls; the
    // third call completes status 4 and then status 1.
    EXPECT_TRUE(decoder.feed("ab" + bytes({0x10})).isEmpty());
    EXPECT_TRUE(decoder.feed(bytes({0x04})).isEmpty());
    EXPECT_EQ(decoder.feed(bytes({0x04}) + "c" + status(1)), (QList<int>{4, 1}));
    const escposview::Job job = decoder.finish();
    EXPECT_EQ(job.statusRequests, (QList<int>{4, 1}));
    EXPECT_EQ(escposview::textLines(job), QStringList{"[x=0 w1h1]abc"});
}

TEST(Decoder, AStreamInPiecesDecodesLikeTheWhole) {
    const QByteArray bill = sampleBill() + status(2);
    const escposview::Job whole = decode(bill);
    ASSERT_TRUE(whole.unknown.isEmpty()) << whole.unknown.join('\n').toStdString();
    // Pieces of one to five bytes split commands and GBK characters at many offsets, yet the text,
    // counts and raw bytes must match decoding the whole at once.
    for (int piece = 1; piece <= 5; ++piece) {
        SCOPED_TRACE(piece);
        escposview::StreamDecoder decoder;
        for (qsizetype i = 0; i < bill.size(); i += piece)
            decoder.feed(bill.mid(i, piece));
        const escposview::Job job = decoder.finish();
        EXPECT_EQ(escposview::toText(job), escposview::toText(whole));
        EXPECT_EQ(job.statusRequests, QList<int>{2});
        EXPECT_EQ(job.cuts, 1);
        EXPECT_TRUE(job.unknown.isEmpty());
        EXPECT_EQ(job.raw, bill);
    }
}

TEST(Decoder, SampleBillReadsBackLineByLine) {
    const QStringList expected = {
        QStringLiteral("[x=5 w2h2 B]老王川菜馆"),
        QStringLiteral("[x=50 w2h2 B]台号：A08"),
        QString(),
        QStringLiteral("[x=0 w1h1 B]单号：001      点菜：张三"),
        QStringLiteral("[x=0 w1h1]------------------------"),
        QStringLiteral("[x=0 w1h1]宫保鸡丁/份"),
        QStringLiteral("[x=150 w1h1]2     12.50   25.00   "),
        QString(),
        QStringLiteral("[x=0 w1h1 B]合计：             ￥25.00"),
        QString(),
        QStringLiteral("[x=0 w1h1]----------- 欢迎光临 ----------"),
    };
    QStringList lines = escposview::textLines(decode(sampleBill()));
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // The bill's closing feed(9) ends the welcome line and leaves eight blank lines.
    EXPECT_EQ(lines.mid(expected.size()), QStringList(8, QString()));
    EXPECT_EQ(escposview::toText(decode(sampleBill())), lines.join('\n'));
}

// plainText puts each run at the column x / 12, rounded down, with a Chinese character taking two
// columns. 名称 fills four columns and 150 / 12 gives column 12, so eight blanks come between. A run
// whose column is already passed follows at once, as X at 24 after abcdef shows.
TEST(Decoder, PlainTextLaysRunsOutInTwelveDotColumns) {
    const auto plain = [](const QByteArray &bytes) { return escposview::plainText(decode(bytes).lines.value(0)); };
    EXPECT_EQ(plain(textOut(QStringLiteral("名称"), 0) + textOut("2", 150, 2, 2)), QStringLiteral("名称        2"));
    EXPECT_EQ(plain(textOut("abcdef", 0) + textOut("X", 24)), "abcdefX");
    EXPECT_EQ(plain(textOut("a", 30)), "  a");
    EXPECT_EQ(plain(feed()), "");
}

TEST(Decoder, TextWidthFollowsCellsScaleAndSpacing) {
    const auto width = [](const QString &text, int w, int spacing) {
        escposview::TextRun run;
        run.text = text;
        run.widthScale = w;
        run.rightSpacing = spacing;
        return escposview::textWidth(run);
    };
    // These numbers give a half-width character 12 dots plus the right spacing, both times the
    // width scale, and a Chinese character 24 dots times the scale with no spacing added: a菜 at
    // spacing 4 is 12 + 4 + 24 = 40.
    EXPECT_EQ(width("ab", 1, 0), 24);
    EXPECT_EQ(width("ab", 2, 2), 56);
    EXPECT_EQ(width(QStringLiteral("菜"), 2, 2), 48);
    EXPECT_EQ(width(QStringLiteral("a菜"), 1, 4), 40);
    EXPECT_EQ(width(QString(24, '-'), 1, 4), 384); // the 56 mm separator fills the paper exactly
}

// The bounding box of everything printed on the paper, in paper dots.
QRect inkBox(const QImage &image, int paperDots) {
    // The function takes the paper to be centred in a wider image, so margin is the strip on each
    // side. Pixels darker than gray 160 count as ink and are given in paper coordinates, and an
    // image without ink gives an invalid box.
    const int margin = (image.width() - paperDots) / 2;
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = margin; x < margin + paperDots; ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x - margin, y, 1, 1);
    return box;
}

// Three feeds at line spacing 50 add 150 rows, and a wider paper adds exactly its extra dots to
// the image width.
TEST(Render, PaperWidthAndLineFeedsGiveThePictureSize) {
    const QImage empty = escposview::render(decode({}), 384);
    const QImage fed = escposview::render(decode(lineSpacing(50) + feed(3)), 384);
    const QImage wide = escposview::render(decode({}), 576);
    EXPECT_EQ(wide.width() - empty.width(), 576 - 384);
    EXPECT_GT(empty.width(), 384);
    EXPECT_EQ(fed.height() - empty.height(), 150);
    EXPECT_FALSE(inkBox(fed, 384).isValid()) << "blank feeds print nothing";
}

// A single 菜 at x=200 stays inside one 24-dot cell. At scale 2 by 3 it must be wider than one cell
// but no more than two, and taller than two cells but no more than three.
TEST(Render, TextLandsInItsCellsAtItsScale) {
    const QRect single = inkBox(escposview::render(decode(textOut(QStringLiteral("菜"), 200) + feed()), 576), 576);
    ASSERT_TRUE(single.isValid());
    EXPECT_GE(single.left(), 200);
    EXPECT_LE(single.right(), 200 + 24);
    EXPECT_LE(single.height(), 24);

    const QRect doubled =
        inkBox(escposview::render(decode(textOut(QStringLiteral("菜"), 200, 2, 3) + feed()), 576), 576);
    EXPECT_GE(doubled.left(), 200);
    EXPECT_GT(doubled.width(), 24);
    EXPECT_LE(doubled.width(), 48);
    EXPECT_GT(doubled.height(), 48);
    EXPECT_LE(doubled.height(), 72);
}

TEST(Render, ChineseCharactersAreDrawnFromARealFont) {
    const auto picture = [](const char *text) {
        return escposview::render(decode(textOut(QString::fromUtf8(text), 0) + feed()), 384);
    };
    // A missing font draws the same empty box for every character.
    EXPECT_NE(picture("菜"), picture("台"));
    EXPECT_NE(picture("菜"), picture(" "));
}

// Counts pixels darker than gray 128 over the whole image for the same text with and without
// emphasis.
TEST(Render, BoldPrintsMoreInk) {
    const auto ink = [](bool emphasised) {
        const QImage image =
            escposview::render(decode(textOut(QStringLiteral("台号"), 0, 1, 1, emphasised) + feed()), 384);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(ink(true), ink(false));
}

// Forty 12-dot X need 480 dots on 384-dot paper, so the text must wrap to a second row and be as
// tall as two fed lines. Thirty X fill 360 dots, and ten trailing blanks that would pass the edge
// add no row.
TEST(Render, TextPastTheRightEdgeContinuesOnANewRow) {
    const QByteArray overlong = lineSpacing(30) + textOut(QString(40, 'X'), 0) + feed();
    const QByteArray twoLines = lineSpacing(30) + textOut("X", 0) + feed() + textOut("X", 0) + feed();
    const QByteArray trailingBlanks = lineSpacing(30) + textOut(QString(30, 'X') + QString(10, ' '), 0) + feed();
    const QImage wrapped = escposview::render(decode(overlong), 384);
    EXPECT_EQ(wrapped.height(), escposview::render(decode(twoLines), 384).height());
    EXPECT_LE(inkBox(wrapped, 384).right(), 383);
    EXPECT_EQ(escposview::render(decode(trailingBlanks), 384).height(),
              escposview::render(decode(lineSpacing(30) + feed()), 384).height());
}

TEST(Render, CutIsMarkedWhereItCame) {
    // Lists the rows that hold a strongly red pixel, the colour the renderer marks a cut with.
    const auto redRows = [](const QByteArray &bytes) {
        const QImage image = escposview::render(decode(bytes), 384);
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 150 && qGreen(p) < 100) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_TRUE(redRows(textOut("a", 0) + feed(2)).isEmpty());
    const QList<int> early = redRows(lineSpacing(30) + textOut("a", 0) + feed() + cut() + feed(3));
    const QList<int> late = redRows(lineSpacing(30) + textOut("a", 0) + feed(3) + cut() + feed());
    ASSERT_FALSE(early.isEmpty());
    ASSERT_FALSE(late.isEmpty());
    // The late cut follows two more lines of spacing 30 than the early one, so its mark sits 60
    // rows lower.
    EXPECT_EQ(late.first() - early.first(), 60);
}

} // namespace
