#pragma once

#include <QByteArray>

namespace quorl {

// Drops the parameters of a control sequence (ESC [ ...) past the
// sixteenth before libvterm reads them: libvterm keeps sixteen and writes
// any further one past the end of its array. A sequence may arrive over
// several reads, so where the last call left off carries over.
class ControlSequenceGuard {
public:
    static constexpr int keptParameters = 16;

    QByteArray pass(const QByteArray &bytes);

private:
    enum class State { text, escape, parameters };

    State m_state = State::text;
    int m_separators = 0;
    bool m_dropping = false;
};

} // namespace quorl
