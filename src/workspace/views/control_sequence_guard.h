#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>

namespace quorl {

// Mends, on their way to libvterm, the sequences it mishandles. It reads the
// output in the states libvterm's parser reads it in (text, an escape, a
// control sequence's leader, parameters and intermediates, a string, an
// escape inside a string) and moves as libvterm moves, a string cancelled or
// left for another escape included, so that what it decides for a byte is
// what libvterm will make of it. A sequence may arrive over several reads,
// so where the last call left off carries over.
//
// It drops the parameters of a control sequence (ESC [ ...) past the
// sixteenth: libvterm keeps sixteen and writes any further one past the end
// of its array. Of each it keeps the first five significant digits: libvterm
// adds a count of two billion to the cursor's place, which wraps round to
// the other edge, and a longer one overflows as it is read.
//
// It passes a restore of the saved cursor (ESC 8) in its control sequence
// form: libvterm keeps the saved cursor where it was when the screen
// shrinks, and after ESC 8 writes at it, outside the grid; after a control
// sequence it brings the cursor back onto the screen.
//
// It cancels a repeat of the last character (ESC [ b) unless that character
// is one libvterm surely draws one column wide. libvterm repeats whatever it
// last drew, advancing by its width: with nothing drawn since the start, or a
// mark that joined no character, it never gets past the cursor; with a wide
// character it writes the second half past the end of the line.
//
// It passes a UTF-8 character only once it is whole, and the replacement
// character in place of one left unfinished: libvterm keeps an unfinished one through controls and
// escapes and finishes it with a byte after them, as another character
// than the one printed, and a character left unfinished at the end of a
// write it decodes into too small an array. It drops a C1 control written
// as UTF-8 (U+0080 to U+009F): libvterm draws it as a character one column
// wide to the left, which takes the cursor off the screen at the start of a
// line, and the next insert there writes outside the grid.
//
// It passes a request for a setting (DCS $ q and the setting's name) that
// libvterm does not know as the request with no name: libvterm formats its
// answer for an unknown name with the name's length where the text belongs,
// and reads that number as an address; with no name it gives the same
// answer, that the request is invalid, safely.
//
// Between writes libvterm is in text or in a string, never inside an escape
// or a control sequence: a sequence a read leaves unfinished is held back
// until the rest comes, and one is never longer than a few dozen bytes, as
// the bytes libvterm passes over in it are dropped and the controls it
// carries out in it are passed ahead of it. The escape of a string's end is
// passed only with the byte after it: libvterm takes a backslash at the start
// of a write after it for an end a byte before the string's start, and the
// bytes it keeps of a string on a control after that escape for the escape
// too. What the screen interjects (its own sequences after a resize) goes
// in at once.
class ControlSequenceGuard {
public:
    static constexpr int keptParameters = 16;
    static constexpr int keptDigits = 5;
    // Leading and intermediate bytes libvterm keeps of an escape or a
    // control sequence; it passes over more.
    static constexpr int keptMarks = 15;
    // As much of a string as libvterm keeps when it comes in pieces.
    static constexpr qsizetype keptStringLength = 64;
    // About as much as one read from the pseudo-terminal brings: libvterm
    // decodes a run of text onto its stack, four bytes for each byte of the
    // write, so that a write of megabytes overflowed it.
    static constexpr qsizetype writeLength = 8192;
    // The rest of ESC [ ? 1048 l, the same restore.
    static constexpr const char *restoreCursor = "[?1048l";
    // What ends a request for a setting libvterm does not know: its string
    // cancelled and the request with no name, ended.
    static constexpr const char *invalidSettingRequest = "\x18\x1bP$q\x1b\\";

    // The writes for libvterm, in order, each ending where libvterm is in
    // text after a whole character or in a string.
    QByteArrayList pass(const QByteArray &bytes);
    // The write of sequences of the screen's own, to go in at once.
    QByteArray interject(const QByteArray &bytes);

private:
    enum class State { text, escape, string, stringEscape, leader, parameters, intermediates };

    void print(uchar code, QByteArray &passed);
    // Passes a control that acts where it stands and leaves the state as it
    // was: ahead of the sequence begun, on which it has no bearing.
    void act(char control, QByteArray &passed);
    void beginEscape(QByteArray &passed);
    // Drops the unfinished sequence another escape or a cancel leaves.
    void dropSequence(QByteArray &passed);
    // Passes the end of a string, or what stands for it.
    void endString(const char *end, QByteArray &passed);
    // Passes the replacement character for a character left unfinished.
    void abandonHeld(QByteArray &passed);
    // Ends a write of what is passed, with what keeps libvterm's part of a
    // string open.
    void endWrite(QByteArray &passed, QByteArrayList &writes) const;

    State m_state = State::text;
    // Where the escape or control sequence being read starts in what is
    // passed; the part of it a read left unfinished.
    qsizetype m_sequenceAt = -1;
    QByteArray m_heldSequence;
    // The string is a device control string (ESC P).
    bool m_control = false;
    // The string's bytes as libvterm keeps them, and whether more came.
    QByteArray m_string;
    bool m_stringLonger = false;
    // The escape or control sequence has intermediate or leading bytes,
    // which make it another one than its final byte alone names, and how
    // many of its current kind.
    bool m_qualified = false;
    int m_marks = 0;
    int m_separators = 0;
    // Of the parameter being read, its significant digits so far and
    // whether a zero leads them.
    int m_digits = 0;
    bool m_zeroLed = false;
    bool m_dropping = false;
    // The bytes of the UTF-8 character being printed, held back until it is
    // whole, its length and what it stands for so far.
    QByteArray m_held;
    int m_length = 0;
    std::uint32_t m_codePoint = 0;
    bool m_repeatable = false;
};

} // namespace quorl
