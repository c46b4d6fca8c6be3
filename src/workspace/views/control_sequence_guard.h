#pragma once

#include <QByteArray>

namespace quorl {

// Drops the parameters of a control sequence (ESC [ ...) past the
// sixteenth before libvterm reads them: libvterm keeps sixteen and writes
// any further one past the end of its array. A sequence may arrive over
// several reads, so where the last call left off carries over.
//
// It also passes a restore of the saved cursor (ESC 8) in its control
// sequence form: libvterm keeps the saved cursor where it was when the
// screen shrinks, and after ESC 8 writes at it, outside the grid; after a
// control sequence it brings the cursor back onto the screen.
class ControlSequenceGuard {
public:
    static constexpr int keptParameters = 16;
    // The rest of ESC [ ? 1048 l, the same restore.
    static constexpr const char *restoreCursor = "[?1048l";

    QByteArray pass(const QByteArray &bytes);

private:
    enum class State { text, escape, parameters };

    State m_state = State::text;
    int m_separators = 0;
    bool m_dropping = false;
};

} // namespace quorl
