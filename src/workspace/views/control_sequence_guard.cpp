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

// The longest start of a device control string that names a setting
// libvterm answers for: DCS $ q and the name.
constexpr qsizetype knownRequestLength = 4;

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

void ControlSequenceGuard::endString(char end, QByteArray &passed)
{
    m_state = State::text;
    if (m_control && requestsAnUnknownSetting(m_stringStart, m_stringLonger))
        passed += invalidSettingRequest;
    else
        passed += end;
    passed += std::exchange(m_interjection, {});
}

QByteArray ControlSequenceGuard::interject(const QByteArray &bytes)
{
    if (m_state != State::string && m_state != State::stringEscape)
        return bytes;
    m_interjection += bytes;
    return {};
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

QByteArray ControlSequenceGuard::pass(const QByteArray &bytes)
{
    QByteArray passed = std::exchange(m_heldSequence, {});
    m_sequenceAt = passed.isEmpty() ? -1 : 0;
    passed.reserve(passed.size() + bytes.size());
    for (const char byte : bytes) {
        const auto code = uchar(byte);
        // libvterm reads these alike in every state: NUL and DEL are passed
        // over, CAN and SUB cancel, ESC starts an escape (or may end a
        // string), and the other C0 controls act and leave the state as it
        // was; a BEL ends a string.
        if (code < 0x20 || code == 0x7f) {
            abandonHeld(passed);
            if (code == 0x07 && m_state == State::string) {
                endString(byte, passed);
                continue;
            }
            const bool inString = m_state == State::string;
            if (code == 0x18 || code == 0x1a) {
                m_state = State::text;
            } else if (code == 0x1b) {
                m_state = inString ? State::stringEscape : State::escape;
                m_sequenceAt = inString ? -1 : passed.size();
                m_qualified = false;
            }
            passed += byte;
            if (m_state == State::text)
                passed += std::exchange(m_interjection, {});
            continue;
        }
        switch (m_state) {
        case State::text:
            print(code, passed);
            continue;
        case State::string:
            if (m_stringStart.size() < knownRequestLength)
                m_stringStart += byte;
            else
                m_stringLonger = true;
            break;
        case State::stringEscape:
            // ESC \ ends the string; any other escape leaves it unended.
            if (code == '\\') {
                endString(byte, passed);
                continue;
            }
            // The string is left for the escape: what waited for its end
            // goes in before the escape, which begins again after it.
            if (!m_interjection.isEmpty()) {
                passed += cancel + std::exchange(m_interjection, {}) + '\x1b';
                m_sequenceAt = passed.size() - 1;
            }
            m_state = State::escape;
            [[fallthrough]];
        case State::escape:
            if (code == '[') {
                m_state = State::leader;
                m_qualified = false;
                m_separators = 0;
                m_digits = 0;
                m_dropping = false;
            } else if (code == ']' || code == 'P') {
                m_state = State::string;
                m_control = code == 'P';
                m_stringStart.clear();
                m_stringLonger = false;
            } else if (code >= 0x20 && code <= 0x2f) {
                m_qualified = true;
            } else if (code >= 0x30 && code <= 0x7e) {
                m_state = State::text;
                if (!m_qualified && code == '8') {
                    passed += restoreCursor;
                    continue;
                }
                // A full reset leaves nothing to repeat.
                if (!m_qualified && code == 'c')
                    m_repeatable = false;
            }
            // libvterm passes over any other byte, still in the escape.
            break;
        case State::leader:
            if (code >= 0x3c && code <= 0x3f) {
                m_qualified = true;
                break;
            }
            m_state = State::parameters;
            [[fallthrough]];
        case State::parameters:
            if (code == ';' || code == ':') {
                m_dropping = m_dropping || ++m_separators >= keptParameters;
                m_digits = 0;
            }
            if ((code >= '0' && code <= '9') || code == ';' || code == ':') {
                // Digits and separators of a dropped parameter go with it.
                if (m_dropping)
                    continue;
                // A parameter's digits past its first significant ones go:
                // any count left is past every screen's edge.
                if ((code >= '1' && code <= '9') || (code == '0' && m_digits > 0)) {
                    if (m_digits == keptDigits)
                        continue;
                    ++m_digits;
                }
                break;
            }
            m_state = State::intermediates;
            [[fallthrough]];
        case State::intermediates:
            if (code >= 0x20 && code <= 0x2f) {
                m_qualified = true;
                break;
            }
            // The final byte ends the sequence; libvterm drops one with any
            // other byte there.
            m_state = State::text;
            if (code == 'b' && !m_qualified && !m_repeatable) {
                passed += cancel;
                continue;
            }
            break;
        }
        passed += byte;
    }
    const bool inSequence = m_state == State::escape || m_state == State::leader || m_state == State::parameters
                            || m_state == State::intermediates;
    if (inSequence && m_sequenceAt >= 0 && passed.size() - m_sequenceAt <= heldSequenceLimit) {
        m_heldSequence = passed.mid(m_sequenceAt);
        passed.truncate(m_sequenceAt);
    }
    return passed;
}

} // namespace quorl
