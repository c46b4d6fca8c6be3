#pragma once

#include <QByteArray>

#include <cstdint>

namespace quorl {

// Mends, on their way to libvterm, the sequences it mishandles, following
// the output as libvterm's own parser reads it. A sequence may arrive over
// several reads, so where the last call left off carries over.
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
// than the one printed. It drops a C1 control written as UTF-8 (U+0080 to
// U+009F): libvterm draws it as a character one column wide to the left,
// which takes the cursor off the screen at the start of a line, and the next
// insert there writes outside the grid.
//
// It passes a request for a setting (DCS $ q and the setting's name) that
// libvterm does not know as the request with no name: libvterm formats its
// answer for an unknown name with the name's length where the text belongs,
// and reads that number as an address; with no name it gives the same
// answer, that the request is invalid, safely.
//
// It holds back a sequence a read left unfinished until the rest comes, so
// that between reads libvterm is inside no sequence, at most in a string;
// what the screen interjects (its own sequences after a resize) goes in at
// once, or, in a string, once that string has ended.
class ControlSequenceGuard {
public:
    static constexpr int keptParameters = 16;
    static constexpr int keptDigits = 5;
    // The rest of ESC [ ? 1048 l, the same restore.
    static constexpr const char *restoreCursor = "[?1048l";
    // What ends a request for a setting libvterm does not know: its string
    // cancelled and the request with no name, ended.
    static constexpr const char *invalidSettingRequest = "\x18\x1bP$q\x1b\\";

    // Longest unfinished sequence held back; a longer one is passed on.
    static constexpr qsizetype heldSequenceLimit = 1024;

    QByteArray pass(const QByteArray &bytes);
    // What to pass now of sequences of the screen's own; the rest is passed
    // once the string libvterm is reading has ended.
    QByteArray interject(const QByteArray &bytes);

private:
    enum class State { text, escape, string, stringEscape, leader, parameters, intermediates };

    void print(uchar code, QByteArray &passed);
    // Passes the end of a string, or what stands for it, and what waited
    // for it.
    void endString(char end, QByteArray &passed);
    // Passes the replacement character for a character left unfinished.
    void abandonHeld(QByteArray &passed);

    State m_state = State::text;
    // Where the sequence being read starts in what is passed, when it
    // started outside a string; the part of it a read left unfinished.
    qsizetype m_sequenceAt = -1;
    QByteArray m_heldSequence;
    // The screen's own sequences, waiting for a string's end.
    QByteArray m_interjection;
    // The string is a device control string (ESC P).
    bool m_control = false;
    // The string's first bytes, as many as tell a request for a setting
    // libvterm knows, and whether more came.
    QByteArray m_stringStart;
    bool m_stringLonger = false;
    // The escape or control sequence has intermediate or leading bytes,
    // which make it another one than its final byte alone names.
    bool m_qualified = false;
    int m_separators = 0;
    // Of the parameter being read, its significant digits so far.
    int m_digits = 0;
    bool m_dropping = false;
    // The bytes of the UTF-8 character being printed, held back until it is
    // whole, its length and what it stands for so far.
    QByteArray m_held;
    int m_length = 0;
    std::uint32_t m_codePoint = 0;
    bool m_repeatable = false;
};

} // namespace quorl
