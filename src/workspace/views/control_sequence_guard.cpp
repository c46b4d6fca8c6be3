#include "workspace/views/control_sequence_guard.h"

namespace quorl {

QByteArray ControlSequenceGuard::pass(const QByteArray &bytes)
{
    QByteArray passed;
    passed.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = uchar(byte);
        switch (m_state) {
        case State::text:
            if (code == 0x1b)
                m_state = State::escape;
            break;
        case State::escape:
            if (code == '8') {
                passed += restoreCursor;
                m_state = State::text;
                continue;
            }
            if (code == '[') {
                m_state = State::parameters;
                m_separators = 0;
                m_dropping = false;
            } else if (code != 0x1b) {
                m_state = State::text;
            }
            break;
        case State::parameters:
            if (code == ';' || code == ':') {
                m_dropping = m_dropping || ++m_separators >= keptParameters;
            } else if (code == 0x1b) {
                m_state = State::escape;
            } else if ((code >= 0x40 && code <= 0x7e) || code == 0x18 || code == 0x1a) {
                // The final byte, or a cancel, ends the sequence.
                m_state = State::text;
            }
            // Digits and the other parameter bytes of a dropped parameter
            // go with it.
            if (m_dropping && m_state == State::parameters && code >= 0x30 && code <= 0x3f)
                continue;
            break;
        }
        passed += byte;
    }
    return passed;
}

} // namespace quorl
