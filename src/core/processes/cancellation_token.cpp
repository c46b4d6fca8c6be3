#include "core/processes/cancellation_token.h"

#include <utility>

namespace quorl {

const char *CancellationError::what() const noexcept
{
    return "The operation was cancelled.";
}

CancellationRegistration::CancellationRegistration(CancellationRegistration &&other) noexcept
    : m_release(std::exchange(other.m_release, {}))
{
}

CancellationRegistration &CancellationRegistration::operator=(CancellationRegistration &&other) noexcept
{
    if (this != &other) {
        release();
        m_release = std::exchange(other.m_release, {});
    }
    return *this;
}

void CancellationRegistration::release()
{
    if (auto release = std::exchange(m_release, {}))
        release();
}

bool CancellationToken::isCancelled() const
{
    return m_state && m_state->cancelled;
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> action) const
{
    if (!m_state)
        return {};
    if (m_state->cancelled) {
        action();
        return {};
    }
    const std::uint64_t key = m_state->nextKey++;
    m_state->actions.emplace(key, std::move(action));
    std::weak_ptr<State> weak = m_state;
    return CancellationRegistration([weak, key] {
        if (auto state = weak.lock())
            state->actions.erase(key);
    });
}

void CancellationSource::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // An action may release other registrations while this runs.
    while (!m_state->actions.empty()) {
        auto first = m_state->actions.begin();
        std::function<void()> action = std::move(first->second);
        m_state->actions.erase(first);
        action();
    }
}

} // namespace quorl
