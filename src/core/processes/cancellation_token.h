#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace quorl {

// What a cancelled operation throws to the code that awaited it.
class CancellationError : public std::exception {
public:
    const char *what() const noexcept override;
};

// Keeps a cancellation action registered; destroying it (or release())
// removes the action so a finished operation is not told later.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    explicit CancellationRegistration(std::function<void()> release) : m_release(std::move(release)) {}
    CancellationRegistration(CancellationRegistration &&other) noexcept;
    CancellationRegistration &operator=(CancellationRegistration &&other) noexcept;
    CancellationRegistration(const CancellationRegistration &) = delete;
    CancellationRegistration &operator=(const CancellationRegistration &) = delete;
    ~CancellationRegistration() { release(); }

    void release();

private:
    std::function<void()> m_release;
};

class CancellationSource;

// The caller's side of cancelling an awaited operation. A default token is
// never cancelled. Used on one thread only, like the tasks it cancels.
class CancellationToken {
public:
    CancellationToken() = default;

    bool isCancelled() const;
    // Runs `action` once when the token is cancelled, or at once when it
    // already is, unless the registration is released first.
    CancellationRegistration onCancel(std::function<void()> action) const;

private:
    friend class CancellationSource;
    struct State {
        bool cancelled = false;
        std::uint64_t nextKey = 0;
        std::map<std::uint64_t, std::function<void()>> actions;
    };
    explicit CancellationToken(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

class CancellationSource {
public:
    CancellationToken token() const { return CancellationToken(m_state); }
    // Runs every registered action once, in registration order.
    void cancel();

private:
    std::shared_ptr<CancellationToken::State> m_state = std::make_shared<CancellationToken::State>();
};

} // namespace quorl
