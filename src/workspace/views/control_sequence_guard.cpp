#include "workspace/views/control_sequence_guard.h"

namespace quorl {

namespace {

constexpr char cancel = 0x18;

// Characters libvterm draws one column wide and combines with nothing before
// them, with the length of their UTF-8 form: Latin letters and signs, and
// the box-drawing and block characters programs draw lines of.
bool repeatableCodePoint(std::uint32_t codePoint, int length)
{
    return (length == 2 && codePoint >= 0xa0 && codePoint <= 0x2ff)
        || (length == 3 && codePoint >= 0x2500 && codePoint <= 0x259f);
}

// The string asks for a setting, and not for one libvterm answers for.
bool requestsAnUnknownSetting(const QByteArray &start, bool longer)
{
    if (!start.startsWith("$q"))
        return false;
    if (longer)
        return true;
    const QByteArray name = start.mid(2);
    return !name.isEmpty() && name != "m" && name != "r" && name != "s" && name != " q" && name != "\"q";
}

} // namespace

void ControlSequenceGuard::endString(const char *end, QByteArray &passed)
{
    m_state = State::text;
    passed += m_control && requestsAnUnknownSetting(m_string, m_stringLonger) ? invalidSettingRequest : end;
}

QByteArray ControlSequenceGuard::interject(const QByteArray &bytes)
{
    if (m_state != State::string && m_state != State::stringEscape)
        return bytes;
    // libvterm carries out the controls inside a string as they come, on
    // the screen it has by then, so the screen's own sequences cannot wait
    // for the string's end; nor can they go into it. The string is cancelled
    // for them and opened again after them with what libvterm had kept of
    // it, which the rest of the string then goes on.
    QByteArray write = cancel + bytes + (m_control ? "\x1bP" : "\x1b]") + m_string;
    write += '\0';
    return write;
}

void ControlSequenceGuard::print(uchar code, QByteArray &passed)
{
    if (code < 0x80) {
        // ASCII, or a character of the chosen set libvterm puts in its place.
        abandonHeld(passed);
        m_repeatable = true;
        passed += char(code);
    } else if (code < 0xc0 && m_held.isEmpty()) {
        // A stray continuation byte, which libvterm draws as a replacement.
        m_repeatable = false;
        passed += char(code);
    } else if (code < 0xc0) {
        m_held += char(code);
        m_codePoint = m_codePoint << 6 | (code & 0x3f);
        if (m_held.size() < m_length)
            return;
        const bool control = m_length == 2 && m_codePoint < 0xa0;
        if (!control) {
            m_repeatable = repeatableCodePoint(m_codePoint, m_length);
            passed += m_held;
        }
        m_held.clear();
    } else {
        // A new start leaves the character before it unfinished. libvterm
        // takes a start from 0xf8 for a longer form than UTF-8 has.
        abandonHeld(passed);
        if (code >= 0xf8)
            return;
        m_length = code >= 0xf0 ? 4 : code >= 0xe0 ? 3 : 2;
        m_codePoint = code & (0x7f >> m_length);
        m_held += char(code);
    }
}

void ControlSequenceGuard::abandonHeld(QByteArray &passed)
{
    // A character cut short is shown as one that could not be read, as a
    // stray byte is, rather than lost without a trace.
    if (m_held.isEmpty())
        return;
    m_held.clear();
    m_repeatable = false;
    passed += "\xef\xbf\xbd";
}

void ControlSequenceGuard::act(char control, QByteArray &passed)
{
    if (m_sequenceAt < 0) {
        passed += control;
        return;
    }
    passed.insert(m_sequenceAt, control);
    ++m_sequenceAt;
}

void ControlSequenceGuard::beginEscape(QByteArray &passed)
{
    m_state = State::escape;
    m_sequenceAt = passed.size();
    passed += '\x1b';
    m_qualified = false;
    m_marks = 0;
}

void ControlSequenceGuard::dropSequence(QByteArray &passed)
{
    if (m_sequenceAt >= 0)
        passed.truncate(m_sequenceAt);
    m_sequenceAt = -1;
}

void ControlSequenceGuard::endWrite(QByteArray &passed, QByteArrayList &writes) const
{
    if (passed.isEmpty())
        return;
    // libvterm keeps what it has read of a string when a NUL or a control
    // comes, and forgets the bytes a write ends with.
    if (m_state == State::string || m_state == State::stringEscape)
        passed += '\0';
    writes += std::exchange(passed, {});
}

QByteArrayList ControlSequenceGuard::pass(const QByteArray &bytes)
{
    QByteArrayList writes;
    QByteArray passed = std::exchange(m_heldSequence, {});
    m_sequenceAt = passed.isEmpty() ? -1 : 0;
    for (const char byte : bytes) {
        if (passed.size() >= writeLength && m_sequenceAt < 0)
            endWrite(passed, writes);
        const auto code = uchar(byte);
        // libvterm reads the controls alike in every state: it passes over
        // NUL and DEL, CAN and SUB cancel, ESC starts an escape (or may end a
        // string), a BEL ends a string, and the other C0 controls act and
        // leave the state as it was.
        if (code == 0x00 || code == 0x7f)
            continue;
        if (code == 0x18 || code == 0x1a) {
            abandonHeld(passed);
            const bool inString = m_state == State::string || m_state == State::stringEscape;
            dropSequence(passed);
            m_state = State::text;
            if (inString)
                passed += byte;
            continue;
        }
        if (code == 0x1b) {
            abandonHeld(passed);
            if (m_state == State::string) {
                m_state = State::stringEscape;
                continue;
            }
            // A second escape leaves the string unended, as a cancel does.
            if (m_state == State::stringEscape)
                passed += cancel;
            dropSequence(passed);
            beginEscape(passed);
            continue;
        }
        if (code == 0x07 && m_state == State::string) {
            endString("\x07", passed);
            continue;
        }
        if (code < 0x20) {
            abandonHeld(passed);
            // After a string's escape libvterm rings a bell and keeps the
            // escape for a byte of the string; passed ahead of the escape
            // the bell would end the string. It is not rung.
            if (code != 0x07 || m_state != State::stringEscape)
                act(byte, passed);
            continue;
        }
        switch (m_state) {
        case State::text:
            print(code, passed);
            continue;
        case State::string:
            if (m_string.size() < keptStringLength)
                m_string += byte;
            else
                m_stringLonger = true;
            break;
        case State::stringEscape:
            if (code == '\\') {
                endString("\x1b\\", passed);
                continue;
            }
            // Any other escape leaves the string unended and begins after it.
            passed += cancel;
            beginEscape(passed);
            [[fallthrough]];
        case State::escape:
            if (code == '[') {
                m_state = State::leader;
                m_qualified = false;
                m_marks = 0;
                m_separators = 0;
                m_digits = 0;
                m_zeroLed = false;
                m_dropping = false;
            } else if (code == ']' || code == 'P') {
                m_state = State::string;
                m_sequenceAt = -1;
                m_control = code == 'P';
                m_string.clear();
                m_stringLonger = false;
            } else if (code >= 0x20 && code <= 0x2f) {
                if (m_marks == keptMarks)
                    continue;
                ++m_marks;
                m_qualified = true;
            } else if (code >= 0x30 && code <= 0x7e) {
                m_state = State::text;
                m_sequenceAt = -1;
                if (!m_qualified && code == '8') {
                    passed += restoreCursor;
                    continue;
                }
                // A full reset leaves nothing to repeat.
                if (!m_qualified && code == 'c')
                    m_repeatable = false;
            } else {
                // libvterm passes over any other byte, still in the escape.
                continue;
            }
            break;
        case State::leader:
            if (code >= 0x3c && code <= 0x3f) {
                if (m_marks == keptMarks)
                    continue;
                ++m_marks;
                m_qualified = true;
                break;
            }
            m_state = State::parameters;
            [[fallthrough]];
        case State::parameters:
            if (code == ';' || code == ':') {
                m_dropping = m_dropping || ++m_separators >= keptParameters;
                m_digits = 0;
                m_zeroLed = false;
                // The separators of a dropped parameter go with it.
                if (m_dropping)
                    continue;
                break;
            }
            if (code >= '0' && code <= '9') {
                if (m_dropping)
                    continue;
                // A parameter's digits past its first significant ones go:
                // any count left is past every screen's edge. Of its leading
                // zeros one is enough.
                if (code == '0' && m_digits == 0) {
                    if (m_zeroLed)
                        continue;
                    m_zeroLed = true;
                } else if (m_digits == keptDigits) {
                    continue;
                } else {
                    ++m_digits;
                }
                break;
            }
            m_state = State::intermediates;
            m_marks = 0;
            [[fallthrough]];
        case State::intermediates:
            if (code >= 0x20 && code <= 0x2f) {
                if (m_marks == keptMarks)
                    continue;
                ++m_marks;
                m_qualified = true;
                break;
            }
            // The final byte ends the sequence; libvterm drops one with any
            // other byte there.
            if (code == 'b' && !m_qualified && !m_repeatable) {
                dropSequence(passed);
                m_state = State::text;
                continue;
            }
            m_state = State::text;
            m_sequenceAt = -1;
            break;
        }
        passed += byte;
    }
    const bool inSequence = m_state == State::escape || m_state == State::leader || m_state == State::parameters
                            || m_state == State::intermediates;
    if (inSequence) {
        m_heldSequence = passed.mid(m_sequenceAt);
        passed.truncate(m_sequenceAt);
    }
    endWrite(passed, writes);
    return writes;
}

} // namespace quorl
