#include "workspace/views/terminal_emulator_view.h"
#include "workspace/views/terminal_screen.h"
#include "workspace/views/terminal_soundness.h"
#include "support/user_input.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace quorl {
namespace {

struct Reported {
    QByteArray output;
    QStringList titles;
    int bells = 0;
};

std::unique_ptr<TerminalScreen> screen(Reported &reported, int rows = 24, int columns = 80)
{
    TerminalScreen::Reports reports;
    reports.output = [&reported](const QByteArray &bytes) { reported.output += bytes; };
    reports.title = [&reported](const QString &title) { reported.titles << title; };
    reports.bell = [&reported] { ++reported.bells; };
    return std::make_unique<TerminalScreen>(rows, columns, TerminalEmulatorView::foreground(),
                                            TerminalEmulatorView::background(), std::move(reports));
}

QByteArray lines(int count)
{
    QByteArray bytes;
    for (int n = 1; n <= count; ++n)
        bytes += "line " + QByteArray::number(n) + "\r\n";
    return bytes;
}

TEST(TerminalScreenTest, TurnsAKnownByteStreamIntoTheCellGrid)
{
    Reported reported;
    const auto grid = screen(reported);
    // Sixteen-colour red, a 256-colour orange, a truecolour foreground on a
    // 256-colour blue background, bold, reverse, then absolute and relative
    // cursor moves, a wide character and a title and bell.
    grid->feed("\x1b[31mR\x1b[0m\x1b[38;5;208mO\x1b[38;2;10;20;30;48;5;21mT\x1b[0m"
               "\x1b[1;34mB\x1b[0m\x1b[7mV\x1b[0m"
               "\x1b[3;5HX\x1b[2A\x1b[3CY\x1b[5;1H\xe4\xb8\xad!"
               "\x1b]0;build logs\x07\x07");
    const qint64 top = grid->screenTop();
    const QColor fg = TerminalEmulatorView::foreground();
    const QColor bg = TerminalEmulatorView::background();

    struct Expected {
        qint64 row;
        int column;
        const char *text;
        int width;
        QColor foreground;
        QColor background;
        bool defaultBackground;
        bool bold;
    };
    const std::vector<Expected> cases{
        {0, 0, "R", 1, QColor(0xcd, 0x31, 0x31), bg, true, false},
        {0, 1, "O", 1, QColor(0xff, 0x87, 0x00), bg, true, false},
        {0, 2, "T", 1, QColor(10, 20, 30), QColor(0, 0, 0xff), false, false},
        {0, 3, "B", 1, QColor(0x24, 0x72, 0xc8), bg, true, true},
        {0, 4, "V", 1, bg, fg, false, false},
        {0, 5, "", 1, fg, bg, true, false},
        {2, 4, "X", 1, fg, bg, true, false},
        // Two rows up and three right of where X left the cursor.
        {0, 8, "Y", 1, fg, bg, true, false},
        {4, 0, "\xe4\xb8\xad", 2, fg, bg, true, false},
        {4, 1, "", 0, fg, bg, true, false},
        {4, 2, "!", 1, fg, bg, true, false},
    };
    for (const Expected &expected : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << expected.row << " column " << expected.column);
        const TerminalCell cell = grid->cell(top + expected.row, expected.column);
        EXPECT_EQ(cell.text, QString::fromUtf8(expected.text));
        EXPECT_EQ(cell.width, expected.width);
        EXPECT_EQ(cell.foreground, expected.foreground);
        EXPECT_EQ(cell.background, expected.background);
        EXPECT_EQ(cell.defaultBackground, expected.defaultBackground);
        EXPECT_EQ(cell.bold, expected.bold);
    }
    EXPECT_EQ(grid->cursor(), QPoint(3, 4));
    EXPECT_EQ(grid->lineText(top), QStringLiteral("ROTBV   Y"));
    EXPECT_EQ(grid->lineText(top + 4), QString::fromUtf8("\xe4\xb8\xad!"));
    EXPECT_EQ(reported.titles, QStringList{QStringLiteral("build logs")});
    EXPECT_EQ(reported.bells, 1);

    // Queries are answered through the output, as the program expects.
    reported.output.clear();
    grid->feed("\x1b[6n");
    EXPECT_EQ(reported.output, QByteArray("\x1b[5;4R"));
}

TEST(TerminalScreenTest, KeepsScrolledOffLinesByNumberAndFollowsResizes)
{
    Reported reported;
    const auto grid = screen(reported, 5, 20);
    grid->feed(lines(30));
    // Thirty lines and the empty one after them on a five-row screen.
    EXPECT_EQ(grid->firstLine(), 0);
    EXPECT_EQ(grid->screenTop(), 26);
    EXPECT_EQ(grid->lineText(0), QStringLiteral("line 1"));
    EXPECT_EQ(grid->lineText(25), QStringLiteral("line 26"));
    EXPECT_EQ(grid->lineText(26), QStringLiteral("line 27"));
    EXPECT_EQ(grid->text(24, 5, 26, 4), QStringLiteral("25\nline 26\nline"));
    // Beyond the kept lines a cell is blank.
    EXPECT_EQ(grid->cell(-1, 0).text, QString());
    EXPECT_EQ(grid->cell(26, 25).text, QString());
    // A line of coloured blanks keeps its colour once it has scrolled off.
    grid->feed("\x1b[41m   \x1b[0m\r\n" + lines(5));
    EXPECT_EQ(grid->screenTop(), 32);
    EXPECT_FALSE(grid->cell(30, 2).defaultBackground);
    EXPECT_EQ(grid->cell(30, 2).background, QColor(0xcd, 0x31, 0x31));
    EXPECT_TRUE(grid->cell(30, 3).defaultBackground);

    grid->resize(3, 12);
    EXPECT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->columns(), 12);
    EXPECT_EQ(grid->lineText(0), QStringLiteral("line 1"));
    EXPECT_EQ(grid->lineText(grid->screenTop() + grid->rows() - 1), QString());
    grid->resize(0, -4);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->columns(), 2);

    Reported more;
    const auto longRun = screen(more, 2, 10);
    longRun->feed(lines(TerminalScreen::scrollbackLimit + 50));
    EXPECT_EQ(longRun->screenTop() - longRun->firstLine(), TerminalScreen::scrollbackLimit);
    EXPECT_EQ(longRun->lineText(longRun->firstLine()), QStringLiteral("line 50"));
}

// Output no program should write, but one may: each case must leave the
// screen alive and still drawing what comes next.
TEST(TerminalScreenTest, OutlivesHostileOutputAndDrawsWhatFollows)
{
    QByteArray longRun(4 * 1024 * 1024, 'a');
    QByteArray manyParameters = "\x1b[";
    for (int n = 0; n < 10000; ++n)
        manyParameters += "1;";
    manyParameters += "31mR";
    struct Case {
        const char *name;
        int columns;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        // As much as a joining view is replayed at once, on one line.
        {"a run of text without a line feed", 80, longRun},
        {"wide characters on a screen one column wide", 1, "\xe4\xb8\xad\xe4\xb8\xad"},
        {"a wide character in the last column with wrapping off", 1, "\x1b[?7l\xe4\xb8\xad"},
        {"SGR with ten thousand parameters", 80, manyParameters},
        {"colon-separated subparameters past any count", 80, "\x1b[" + QByteArray(30000, ':') + "mR"},
    };
    for (const Case &hostile : cases) {
        SCOPED_TRACE(hostile.name);
        Reported reported;
        const auto grid = screen(reported, 5, 80);
        grid->resize(5, hostile.columns);
        grid->feed(hostile.bytes);
        grid->resize(5, 20);
        grid->feed("\x1b[0m\x1b[H\x1b[2Jok");
        EXPECT_EQ(grid->lineText(grid->screenTop()), QStringLiteral("ok"));
        EXPECT_LE(grid->screenTop() - grid->firstLine(), TerminalScreen::scrollbackLimit);
    }

    // A character split where a long feed is cut still makes the character,
    // and a sequence with more parameters than are kept, split over two
    // feeds, still takes its first ones and ends where its final byte says.
    Reported reported;
    const auto grid = screen(reported, 5, 20);
    grid->feed(QByteArray(8191, 'a') + "\xe4\xb8\xad\r\n");
    EXPECT_EQ(grid->lineText(409), QStringLiteral("aaaaaaaaaaa") + QString::fromUtf8("\xe4\xb8\xad"));
    QByteArray redFirst = "\x1b[31";
    for (int n = 0; n < 10000; ++n)
        redFirst += ";1";
    redFirst += "mR";
    grid->feed(redFirst.left(9000));
    grid->feed(redFirst.mid(9000));
    const qint64 last = grid->screenTop() + grid->cursor().y();
    EXPECT_EQ(grid->lineText(last), QStringLiteral("R"));
    EXPECT_EQ(grid->cell(last, 0).foreground, QColor(0xcd, 0x31, 0x31));
    EXPECT_TRUE(grid->cell(last, 0).bold);
}

// Runs `work` in a child process that a watchdog ends after a few seconds:
// output that hangs or crashes libvterm fails its case instead of the suite.
void expectInTime(const std::function<bool()> &work)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto watched = [&] {
        ::alarm(5);
        const bool held = work();
        std::fflush(stderr);
        ::_exit(held ? 0 : 1);
    };
    EXPECT_EXIT(watched(), ::testing::ExitedWithCode(0), "");
}

// Feeds `reads` to a fresh screen of 5 by 80 under the watchdog and compares
// its top line with `expected`.
void expectTopLineAfter(const QByteArrayList &reads, const QString &expected)
{
    expectInTime([&] {
        Reported reported;
        const auto grid = screen(reported, 5, 80);
        for (const QByteArray &read : reads)
            grid->feed(read);
        const QString line = grid->lineText(grid->screenTop());
        std::fprintf(stderr, "top line \"%s\"\n", line.toUtf8().constData());
        return line == expected;
    });
}

// A repeat (CSI b) draws the last character printed again; libvterm repeats
// whatever it last drew, also when that is nothing, a mark that did not join
// a character or a character two columns wide.
TEST(TerminalScreenTest, RepeatsOnlyACharacterThereIsToRepeat)
{
    const QString wide = QString::fromUtf8("\xe4\xb8\xad");
    const QString line = QString::fromUtf8("\xe2\x94\x80");
    struct Case {
        const char *name;
        QByteArrayList reads;
        QString expected;
    };
    const std::vector<Case> cases{
        {"after a letter", {"ab\x1b[3bx"}, QStringLiteral("abbbbx")},
        {"after a letter in the read before", {"ab", "\x1b[3", "bx"}, QStringLiteral("abbbbx")},
        {"after a letter and a title", {"ab\x1b]0;title\x07\x1b[3bx"}, QStringLiteral("abbbbx")},
        {"after an accented letter", {"\xc3\xa9\x1b[3bx"}, QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x")},
        {"after a box-drawing character", {"\xe2\x94\x80\x1b[3bx"}, line + line + line + line + u'x'},
        {"after a line-drawing character", {"\x1b(0q\x1b[3b\x1b(Bx"}, line + line + line + line + u'x'},
        {"on a fresh screen", {"\x1b[3bx"}, QStringLiteral("x")},
        {"split over two reads on a fresh screen", {"\x1b[3", "bx"}, QStringLiteral("x")},
        {"after a full reset", {"a\x1b" "c\x1b[3bx"}, QStringLiteral("x")},
        {"after a title only", {"\x1b]0;title\x07\x1b[3bx"}, QStringLiteral("x")},
        {"after a title split over two reads", {"\x1b]0;ti", "tle\x07\x1b[3bx"}, QStringLiteral("x")},
        {"after a device control string", {"\x1bP1$r\x1b\\\x1b[3bx"}, QStringLiteral("x")},
        {"after a character set choice", {"\x1b(B\x1b[3bx"}, QStringLiteral("x")},
        {"after a mark that joined nothing", {"a\r\xcc\x81\x1b[3bx"}, QStringLiteral("x")},
        {"after a mark split from its letter by a read", {"a\r\xcc", "\x81\x1b[3bx"}, QStringLiteral("x")},
        {"after a letter and a C1 control written as UTF-8", {"a\xc2\x85\x1b[3bx"}, QStringLiteral("aaaax")},
        {"after a wide character, into the last column", {"\xe4\xb8\xad\x1b[80G\x1b[bx"},
         wide + QString(77, u' ') + u'x'},
        // With line drawing for the single shift, libvterm takes the first
        // byte of the accented letter for a letter of that set; it finished
        // the wide character left unfinished before with the second. The
        // character cut short by the return shows as one not read.
        {"after a character left unfinished and a single shift", {"\x1b*0\xef\xa6\r\x1b[3G\x1bN\xc3\xa9\x1b[80b"},
         QChar::ReplacementCharacter + QStringLiteral(" C") + QString(77, QChar::ReplacementCharacter)},
    };
    for (const Case &repeat : cases) {
        SCOPED_TRACE(repeat.name);
        expectTopLineAfter(repeat.reads, repeat.expected);
    }

    // Each character the repeat is passed on for, drawn again in the columns
    // after it.
    expectInTime([] {
        Reported reported;
        const auto grid = screen(reported, 5, 80);
        for (const auto &[first, last] : {std::pair{0xa0, 0x2ff}, std::pair{0x2500, 0x259f}}) {
            for (char32_t codePoint = char32_t(first); codePoint <= char32_t(last); ++codePoint) {
                const QString character = QString::fromUcs4(&codePoint, 1);
                grid->feed("\x1b[H\x1b[2K" + character.toUtf8() + "\x1b[2b");
                if (grid->lineText(grid->screenTop()) != character + character + character
                    || grid->cursor() != QPoint(3, 0)) {
                    std::fprintf(stderr, "U+%04X is not repeated\n", unsigned(codePoint));
                    return false;
                }
            }
        }
        return true;
    });
}

// A C1 control written as UTF-8 is no character: a terminal draws nothing
// for it (libvterm drew it one column wide to the left, off the screen at
// the start of a line).
TEST(TerminalScreenTest, DrawsNothingForAC1ControlWrittenAsUtf8)
{
    struct Case {
        const char *name;
        QByteArrayList reads;
        QString expected;
    };
    const std::vector<Case> cases{
        {"between letters", {"ab\xc2\x85" "c"}, QStringLiteral("abc")},
        {"at the start of a line, inserting", {"\x1b[4h\xc2\x88x"}, QStringLiteral("x")},
        {"split over two reads, inserting", {"\x1b[4h\xc2", "\x88x"}, QStringLiteral("x")},
        {"after a single shift", {"\x1b[4h\x1bN\xc2\x9bx"}, QStringLiteral("x")},
        // libvterm kept the first byte through the control and escape: cut
        // short by the control, it shows as a character not read, and the
        // second byte alone as another (each inserted at the line's start).
        {"finished after a control and an escape", {"\x1b[4h\xc2", "\r\x1bH\x92x"},
         QString::fromUtf8("\xef\xbf\xbdx\xef\xbf\xbd")},
        {"its first byte alone before a letter", {"a\xc2", "b"}, QString::fromUtf8("a\xef\xbf\xbd" "b")},
        // The first byte held back for the next read is not lost.
        {"the character after it split over two reads", {"a\xc2", "\xa9"}, QString::fromUtf8("a\xc2\xa9")},
    };
    for (const Case &control : cases) {
        SCOPED_TRACE(control.name);
        expectTopLineAfter(control.reads, control.expected);
    }
}

// A program asks for a setting with DCS $ q and its name. libvterm answers
// the few it knows and, for any other, formats its "not a setting" answer
// from the name's length read as a pointer to text, which crashed under the
// address sanitizer; that answer is what the program still gets.
TEST(TerminalScreenTest, AnswersARequestForASettingItDoesNotKnowAsInvalid)
{
    const QByteArray invalid = "\x1bP0$r\x1b\\";
    struct Case {
        const char *name;
        QByteArrayList reads;
        QByteArray answer;
    };
    const std::vector<Case> cases{
        {"the graphic rendition, known", {"\x1bP$qm\x1b\\"}, "\x1bP1$rm\x1b\\"},
        {"the cursor's style, known", {"\x1bP$q q\x1b\\"}, "\x1bP1$r1 q\x1b\\"},
        {"no name", {"\x1bP$q\x1b\\"}, invalid},
        {"an unknown name", {"\x1bP$qx\x1b\\"}, invalid},
        {"a known name and more", {"\x1bP$qmm\x1b\\"}, invalid},
        {"ended by a bell", {"\x1bP$qxy\x07"}, invalid},
        {"a long name", {"\x1bP$q" + QByteArray(5000, 'm') + "\x1b\\"}, invalid},
        {"a name that is not text", {"\x1bP$q\xc2\x85\x1b\\"}, invalid},
        {"split over reads, between the escape and its end", {"\x1bP$", "qzz\x1b", "\\"}, invalid},
        {"a control in the name acts and is no part of it", {"\x1bP$q\x7fq\r\x1b\\"}, invalid},
        {"a known name around a control", {"\x1bP$q\rm\x1b\\"}, "\x1bP1$rm\x1b\\"},
        {"left unended by another escape", {"\x1bP$qx\x1b[m"}, ""},
        {"cancelled", {"\x1bP$qx\x18"}, ""},
        {"with a parameter first, no request", {"\x1bP1$qx\x1b\\"}, ""},
        {"in a title, no request", {"\x1b]2;$qx\x07"}, ""},
        {"after a byte of its own, split over reads, no request", {"\x1bP+", "$qq\x07"}, ""},
        {"a known name, split between the end's escape and its backslash", {"\x1bP$qm\x1b", "\\"},
         "\x1bP1$rm\x1b\\"},
        {"a control between the end's escape and its backslash", {"\x1bP$q\x1b\r\\"}, invalid},
        {"a bell between the end's escape and its backslash", {"\x1bP$qx\x1b\x07\\"}, invalid},
    };
    for (const Case &request : cases) {
        SCOPED_TRACE(request.name);
        expectInTime([&] {
            Reported reported;
            const auto grid = screen(reported, 5, 80);
            for (const QByteArray &read : request.reads)
                grid->feed(read);
            grid->feed("\r\nafter");
            const QString line = grid->lineText(grid->screenTop() + grid->cursor().y());
            std::fprintf(stderr, "answer \"%s\", line \"%s\"\n", reported.output.toPercentEncoding().constData(),
                         line.toUtf8().constData());
            return reported.output == request.answer && line == u"after";
        });
    }
}

TEST(TerminalScreenTest, KeepsTheCursorOnAScreenThatShrinksUnderIt)
{
    // A full screen with the cursor near the top: shrinking it pushes the
    // top lines into the scroll-back.
    for (const int shrunk : {23, 12, 1}) {
        SCOPED_TRACE(shrunk);
        Reported reported;
        const auto grid = screen(reported, 24, 80);
        grid->feed(QByteArray(24 * 80 - 1, 'E') + "\x1b[1;6H");
        grid->resize(shrunk, 80);
        EXPECT_EQ(grid->cursor(), QPoint(5, 0));
        grid->feed("x");
        EXPECT_EQ(grid->cell(grid->screenTop(), 5).text, QStringLiteral("x"));
        EXPECT_EQ(grid->screenTop() - grid->firstLine(), 24 - shrunk);
    }
}

TEST(TerminalScreenTest, ScrollsTheWholeScreenOnceItShrankAboveTheScrollingRegion)
{
    // A region from row 20 down, then a screen of five rows: what scrolls
    // it must stay on the screen, and the cursor where it was.
    struct Case {
        const char *name;
        QByteArray scroll;
        QString expected;
    };
    const std::vector<Case> cases{
        {"line feeds", "\n\n\n\n", QStringLiteral("b")},
        {"scrolling down", "\x1b[T", QString()},
        {"scrolling up", "\x1b[S", QStringLiteral("b")},
        {"in origin mode", "\x1b[?6h\x1b[2;3H\n\n\n\n", QStringLiteral("b")},
    };
    for (const Case &scrolled : cases) {
        SCOPED_TRACE(scrolled.name);
        expectInTime([&scrolled] {
            Reported reported;
            const auto grid = screen(reported, 24, 80);
            grid->feed("\x1b[20r\x1b[2;3Ha\r\nb\x1b[2;3H");
            grid->resize(5, 80);
            const bool placed = grid->cursor() == QPoint(2, 1);
            grid->feed(scrolled.scroll);
            const QString line = grid->lineText(grid->screenTop() + 1);
            std::fprintf(stderr, "cursor placed %d, second line \"%s\"\n", placed, line.toUtf8().constData());
            return placed && line == scrolled.expected;
        });
    }
}

// A read may end inside a sequence, and a view may be resized before the
// rest comes; what the screen then does of its own must not break into it,
// which printed the rest of the sequence as text.
TEST(TerminalScreenTest, ASequenceCutByAResizeEndsAsItWouldHaveWhole)
{
    const QColor red(0xcd, 0x31, 0x31);
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray after;
        QColor colour;
    };
    const std::vector<Case> cases{
        {"a colour", "\x1b[3", "1mafter", red},
        {"a colour after its escape", "\x1b", "[31mafter", red},
        {"a colour after a control in it", "\x1b[3\r", "1mafter", red},
        {"a title", "\x1b]2;a long ti", "tle\x07" "after", {}},
        {"a title ended by an escape", "\x1b]2;a long ti", "tle\x1b\\after", {}},
        {"a title ended by an escape, cut between", "\x1b]2;a long title\x1b", "\\after", {}},
        {"a title left for a colour", "\x1b]2;gone", "\x1b[31mafter", red},
        {"a title cancelled", "\x1b]2;gone", "\x18" "after", {}},
        {"a request for a setting", "\x1bP$q", "r\x1b\\after", {}},
    };
    for (const Case &cut : cases) {
        SCOPED_TRACE(cut.name);
        Reported reported;
        const auto grid = screen(reported, 10, 40);
        grid->feed("\x1b[8;10r\x1b[10;1H");
        grid->feed(cut.before);
        grid->resize(4, 30);
        grid->feed(cut.after);
        const qint64 line = grid->screenTop() + grid->cursor().y();
        EXPECT_EQ(grid->lineText(line).toStdString(), "after");
        EXPECT_EQ(grid->cell(line, 0).foreground.name().toStdString(),
                  (cut.colour.isValid() ? cut.colour : TerminalEmulatorView::foreground()).name().toStdString());
        // The resize's own work is done once the sequence ends: the screen
        // scrolls whole again, not in the region it had.
        grid->feed("\r\n1\r\n2\r\n3\r\n4");
        EXPECT_EQ(grid->lineText(grid->screenTop()).toStdString(), "1");
    }
}

// A resize may come while the output has a string or a sequence open, and
// libvterm acts on the controls inside a string as they come, on the screen
// it has by then. Whatever was open, after each read and each resize the
// cursor and the scrolling region are on the grid, and libvterm writes
// nothing outside it.
TEST(TerminalScreenTest, KeepsTheCursorAndTheRegionOnTheGridThroughAResizeInsideAString)
{
    // A scrolling region below the rows the screen keeps, the cursor in it;
    // or a full screen with the cursor near the top, so that the resize
    // pushes it up past the top row.
    const QByteArray region = "\x1b[10;20r\x1b[20;1H";
    const QByteArray full = lines(23) + "line 24\x1b[2;1H";
    struct Case {
        const char *name;
        QByteArray before;
        // The screen's rows after the resize, of 24 before it.
        int rows;
        QByteArrayList after;
        // The cursor's line at the end.
        QString line;
    };
    const std::vector<Case> cases{
        {"a title open, then line feeds", region + "\x1b]0;title", 4, {"\n\n\n\n", "\x07ok"}, QStringLiteral("ok")},
        {"a control string open, then line feeds", region + "\x1bP", 4, {"\n\n\n\n", "\x1b\\ok"},
         QStringLiteral("ok")},
        {"a title open on a full screen", full + "\x1b]0;title", 4, {"\x07ok"}, QStringLiteral("okne 21")},
        {"a title left for a second escape", full + "\x1b]0;t", 4, {"\x1b\x1bxok"}, QStringLiteral("okne 21")},
        {"an escape begun in a title, then a character over two reads", region + "\x1b]0;t\x1b ", 4,
         {"\xe4", "Aok"}, QStringLiteral("ok")},
        {"a sequence with more controls in it than a read holds", region + "\x1b[1" + QByteArray(1100, '\r'), 4,
         {"2Cok"}, QStringLiteral("            ok")},
    };
    for (const Case &cut : cases) {
        SCOPED_TRACE(cut.name);
        expectInTime([&cut] {
            // Each step is looked at on a screen of its own that played the
            // steps up to it, as looking cancels what the output left open.
            const qsizetype steps = 2 + cut.after.size();
            for (qsizetype step = 1; step <= steps; ++step) {
                Reported reported;
                const auto grid = screen(reported, 24, 80);
                grid->feed(cut.before);
                if (step > 1)
                    grid->resize(cut.rows, 80);
                for (qsizetype read = 0; read < step - 2; ++read)
                    grid->feed(cut.after[read]);
                const QString line = grid->lineText(grid->screenTop() + grid->cursor().y());
                if (const std::string unsound = unsoundScreen(*grid, reported.output); !unsound.empty()) {
                    std::fprintf(stderr, "after step %lld: %s\n", static_cast<long long>(step), unsound.c_str());
                    return false;
                }
                if (step == steps && line != cut.line) {
                    std::fprintf(stderr, "the cursor's line \"%s\"\n", line.toUtf8().constData());
                    return false;
                }
            }
            return true;
        });
    }
}

TEST(TerminalScreenTest, BringsBackALineWhoseWideCharacterNoLongerFits)
{
    // Two wide characters scroll off a wide screen; on a narrower one the
    // line comes back, and the second starts in its last column.
    expectInTime([] {
        Reported reported;
        const auto grid = screen(reported, 3, 80);
        grid->feed("\x1b[28G\xe4\xb8\xad\x1b[30G\xe4\xb8\xad\r\n\n\n\n");
        grid->resize(3, 30);
        grid->resize(6, 30);
        const QString line = grid->lineText(grid->screenTop());
        std::fprintf(stderr, "top line \"%s\"\n", line.toUtf8().constData());
        return line == QString(27, u' ') + QString::fromUtf8("\xe4\xb8\xad")
            && grid->cell(grid->screenTop(), 29).width == 1;
    });
}

TEST(TerminalScreenTest, KeepsARestoredCursorOnAScreenThatShrankMeanwhile)
{
    // The cursor is kept far down and right, the screen shrinks, then the
    // program takes the kept cursor back: it lands in the corner that is
    // left, and the next character is drawn there.
    struct Case {
        const char *name;
        QByteArray keep;
        // As the reads from the terminal bring it.
        QByteArrayList restore;
    };
    const std::vector<Case> cases{
        {"leaving the alternate screen", "\x1b[?1049h", {"\x1b[?1049l"}},
        {"restoring the saved cursor", "\x1b" "7", {"\x1b" "8"}},
        {"restoring the saved cursor over two reads", "\x1b" "7", {"\x1b", "8"}},
        // libvterm carries out the control and goes on with the escape.
        {"restoring the saved cursor with a control inside", "\x1b" "7", {"\x1b\r8"}},
        {"restoring the cursor as a mode", "\x1b[?1048h", {"\x1b[?1048l"}},
    };
    for (const Case &restored : cases) {
        SCOPED_TRACE(restored.name);
        Reported reported;
        const auto grid = screen(reported, 24, 80);
        grid->feed("\x1b[20;70H" + restored.keep);
        grid->resize(5, 10);
        for (const QByteArray &read : restored.restore)
            grid->feed(read);
        EXPECT_EQ(grid->cursor(), QPoint(9, 4));
        grid->feed("x");
        EXPECT_EQ(grid->cell(grid->screenTop() + 4, 9).text, QStringLiteral("x"));
    }
}

// A count past the screen moves the cursor to its edge, however many digits
// it has: libvterm added one of two billion to the cursor's place, which
// wrapped round to the other edge.
TEST(TerminalScreenTest, MovesTheCursorToTheEdgeForCountsPastTheScreen)
{
    struct Case {
        const char *name;
        QByteArrayList reads;
        QPoint expected;
    };
    const std::vector<Case> cases{
        {"right by two billion", {"\x1b[2147483646C"}, QPoint(79, 4)},
        {"down by two billion", {"\x1b[2147483646B"}, QPoint(4, 23)},
        {"right by four hundred digits", {"\x1b[" + QByteArray(400, '9') + "C"}, QPoint(79, 4)},
        {"right by a count split over two reads", {"\x1b[21474", "83646C"}, QPoint(79, 4)},
        {"right by a count after leading zeros", {"\x1b[00000002147483646C"}, QPoint(79, 4)},
        {"right by three", {"\x1b[0003C"}, QPoint(7, 4)},
    };
    for (const Case &move : cases) {
        SCOPED_TRACE(move.name);
        Reported reported;
        const auto grid = screen(reported, 24, 80);
        grid->feed("\x1b[5;5H");
        for (const QByteArray &read : move.reads)
            grid->feed(read);
        EXPECT_EQ(grid->cursor(), move.expected);
    }
}

TEST(TerminalScreenTest, DrawsACharacterSplitBetweenTwoReads)
{
    for (const char *character : {"\xc2\xa9", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"}) {
        const QByteArray bytes(character);
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << character << " cut after " << cut);
            Reported reported;
            const auto grid = screen(reported);
            grid->feed("ab" + bytes.left(cut));
            grid->feed(bytes.mid(cut) + "z");
            EXPECT_EQ(grid->lineText(grid->screenTop()), QStringLiteral("ab") + QString::fromUtf8(character) + u'z');
        }
    }
}

TEST(TerminalScreenTest, EncodesKeysAsATerminalSendsThem)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
        {"capital", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {"accented", Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", "\xc3\xa9"},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
        {"keypad enter", Qt::Key_Enter, Qt::NoModifier, "\r", "\r"},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\x7f"},
        {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
        {"back tab", Qt::Key_Backtab, Qt::ShiftModifier, "", "\x1b[Z"},
        {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
        {"up", Qt::Key_Up, Qt::NoModifier, "", "\x1b[A"},
        {"ctrl left", Qt::Key_Left, Qt::ControlModifier, "", "\x1b[1;5D"},
        {"home", Qt::Key_Home, Qt::NoModifier, "", "\x1b[H"},
        {"delete", Qt::Key_Delete, Qt::NoModifier, "", "\x1b[3~"},
        {"page up", Qt::Key_PageUp, Qt::NoModifier, "", "\x1b[5~"},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", "\x1bOP"},
        {"F5", Qt::Key_F5, Qt::NoModifier, "", "\x1b[15~"},
        {"ctrl c", Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
        {"ctrl c as the test tool sends it", Qt::Key_C, Qt::ControlModifier, "c", "\x03"},
        {"ctrl v stays with the program", Qt::Key_V, Qt::ControlModifier, "\x16", "\x16"},
        {"ctrl d", Qt::Key_D, Qt::ControlModifier, "\x04", "\x04"},
        {"ctrl [", Qt::Key_BracketLeft, Qt::ControlModifier, "", "\x1b"},
        {"ctrl space", Qt::Key_Space, Qt::ControlModifier, "", QByteArray(1, '\0')},
        {"alt b", Qt::Key_B, Qt::AltModifier, "b", "\x1b" "b"},
        {"ctrl alt x", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, "", "\x1b\x18"},
    };
    for (const Case &key : cases) {
        SCOPED_TRACE(key.name);
        Reported reported;
        const auto grid = screen(reported);
        EXPECT_TRUE(grid->press(key.key, key.modifiers, QString::fromUtf8(key.text)));
        EXPECT_EQ(reported.output, key.bytes);
    }

    Reported reported;
    const auto grid = screen(reported);
    EXPECT_FALSE(grid->press(Qt::Key_Shift, Qt::ShiftModifier, QString()));
    EXPECT_TRUE(reported.output.isEmpty());
    // A program in application cursor mode gets the other arrow form, and
    // one that asked for bracketed paste gets pasted text marked.
    grid->feed("\x1b[?1h\x1b[?2004h");
    grid->press(Qt::Key_Up, Qt::NoModifier, QString());
    grid->paste(QStringLiteral("ls\nwc"));
    EXPECT_EQ(reported.output, QByteArray("\x1bOA\x1b[200~ls\rwc\x1b[201~"));
}

// Text from the clipboard may hold the end mark of a paste (ESC [ 201 ~)
// and a command after it, which a shell that marks pastes would run at once.
TEST(TerminalScreenTest, PastesNoEscapeIntoAMarkedPaste)
{
    const QString text = QStringLiteral("echo one\x1b[201~\x15rm -rf ~\n\x1b\x1bx");
    struct Case {
        const char *name;
        QByteArray modes;
        QByteArray sent;
    };
    const std::vector<Case> cases{
        {"marked", "\x1b[?2004h", "\x1b[200~echo one[201~\x15rm -rf ~\rx\x1b[201~"},
        {"not marked, as typed", "", "echo one\x1b[201~\x15rm -rf ~\r\x1b\x1bx"},
        {"marked and then no longer", "\x1b[?2004h\x1b[?2004l", "echo one\x1b[201~\x15rm -rf ~\r\x1b\x1bx"},
    };
    for (const Case &paste : cases) {
        SCOPED_TRACE(paste.name);
        Reported reported;
        const auto grid = screen(reported);
        grid->feed(paste.modes);
        grid->paste(text);
        EXPECT_EQ(reported.output, paste.sent);
    }
}

class TerminalViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(view.cellSize().width() * 40 + 2 * TerminalEmulatorView::inset,
                    view.cellSize().height() * 6 + 2 * TerminalEmulatorView::inset);
        view.show();
        ASSERT_TRUE(testing::waitForWindowExposed(&view));
    }
    QPoint at(int column, int row) const
    {
        return QPoint(TerminalEmulatorView::inset + column * view.cellSize().width(),
                      TerminalEmulatorView::inset + row * view.cellSize().height() + view.cellSize().height() / 2);
    }

    TerminalEmulatorView view;
};

TEST_F(TerminalViewTest, CopiesTheSelectionWithControlShiftC)
{
    EXPECT_EQ(view.columns(), 40);
    EXPECT_EQ(view.rows(), 6);
    view.feed("first line here\r\nsecond \xe4\xb8\xad line\r\nthird");
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

    // From "line" on the first row to just after the wide character.
    testing::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(6, 0));
    testing::mouseMove(&view, at(9, 1));
    testing::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(9, 1));
    EXPECT_EQ(view.selectedText(), QString::fromUtf8("line here\nsecond \xe4\xb8\xad"));
    testing::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    testing::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("line here\nsecond \xe4\xb8\xad"));

    // A double click takes the word; a click alone selects nothing.
    testing::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, at(1, 2));
    EXPECT_EQ(view.selectedText(), QStringLiteral("third"));
    testing::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(3, 0));
    EXPECT_EQ(view.selectedText(), QString());
}

TEST_F(TerminalViewTest, ChordsGoToTheProgramButCtrlShiftOnesStayTheApplications)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool program;
    };
    const std::vector<Case> cases{
        {"ctrl c", Qt::Key_C, Qt::ControlModifier, true},
        {"ctrl w", Qt::Key_W, Qt::ControlModifier, true},
        {"alt f", Qt::Key_F, Qt::AltModifier, true},
        {"ctrl shift c copies", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"ctrl shift v pastes", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"ctrl shift t", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const Case &chord : cases) {
        SCOPED_TRACE(chord.name);
        QKeyEvent override(QEvent::ShortcutOverride, chord.key, chord.modifiers);
        override.setAccepted(false);
        QApplication::sendEvent(&view, &override);
        EXPECT_EQ(override.isAccepted(), chord.program);
    }
}

TEST_F(TerminalViewTest, ScrollsBackWithTheWheelAndStaysOnWhatItShows)
{
    view.feed(lines(20));
    EXPECT_EQ(view.scrolledBack(), 0);
    const QPoint middle = at(5, 3);
    QWheelEvent up(middle, view.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &up);
    EXPECT_EQ(view.scrolledBack(), 3);
    // More output keeps the same lines in view while reading back.
    view.feed(lines(2));
    EXPECT_EQ(view.scrolledBack(), 5);
    // Selecting all reaches into the scroll-back.
    view.selectAll();
    EXPECT_TRUE(view.selectedText().startsWith(QStringLiteral("line 1\nline 2\n")));
    view.scrollBack(1000);
    EXPECT_EQ(view.scrolledBack(), int(view.screen().screenTop() - view.screen().firstLine()));
    testing::keyClick(&view, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(view.scrolledBack(), int(view.screen().screenTop() - view.screen().firstLine()) - 5);
}

} // namespace
} // namespace quorl
