#pragma once

#include "platform/theme/system_motion.h"

namespace quorl::testing {

// The desktop's motion setting as a test sets it.
class FixedMotion final : public SystemMotion {
public:
    explicit FixedMotion(bool reduced = false) : m_reduced(reduced) {}
    bool reducedMotion() const override { return m_reduced; }
    void set(bool reduced)
    {
        m_reduced = reduced;
        Q_EMIT changed();
    }

private:
    bool m_reduced;
};

} // namespace quorl::testing
