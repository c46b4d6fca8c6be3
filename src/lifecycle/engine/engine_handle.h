#pragma once

#include "lifecycle/engine/lifecycle_engine.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorl {

// The one way into the engine's work from outside it: a window, a page or
// a view asks for a handle of its session at the moment it acts and runs
// the work through it. The handle itself holds the engine only weakly, so
// keeping one keeps no stopped engine; `run` takes the engine strongly for
// the work's whole length, so an engine the session stops or replaces
// while the work waits is still there when the work resumes, and its
// closed record ends the work with the closed-record sentence. The build
// refuses any other naming of the engine in views, pages, windows and the
// shell (cmake/check_engine_reach.py).
class EngineHandle {
public:
    // The session's engine as it is now; none while no record is open.
    explicit EngineHandle(const AppModel &session);

    // Whether work run now would start: the engine is there and open.
    bool isOpen() const;

    // Runs `work` (a member of the engine, `&LifecycleEngine::restartRetro`,
    // or a function of the engine's layer that takes the engine first) with
    // copies of `arguments`, which live as long as the work. The task holds
    // the engine until the work has ended; it fails with "No project record
    // is open." when the handle was made without an engine, and with the
    // closed-record sentence when the engine has gone or stopped since.
    template<class Work, class... Arguments>
    std::invoke_result_t<Work &, LifecycleEngine &, Arguments &...> run(Work work, Arguments... arguments) const
    {
        return running(m_engine, m_made, std::move(work), std::move(arguments)...);
    }

private:
    template<class Work, class... Arguments>
    static std::invoke_result_t<Work &, LifecycleEngine &, Arguments &...>
    running(std::weak_ptr<LifecycleEngine> engine, bool made, Work work, Arguments... arguments)
    {
        const std::shared_ptr<LifecycleEngine> held = opened(engine, made);
        auto working = std::invoke(work, *held, arguments...);
        co_return co_await std::move(working);
    }
    // The engine, held; throws why there is none to run work in.
    static std::shared_ptr<LifecycleEngine> opened(const std::weak_ptr<LifecycleEngine> &engine, bool made);

    std::weak_ptr<LifecycleEngine> m_engine;
    bool m_made = false;
};

} // namespace quorl
