#include "lifecycle/engine/lifecycle_engine.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "workspace/terminal_session.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Without a trailing separator, so "/src/shop-s-1" never takes in
// "/src/shop-s-12".
std::string standardized(const fs::path &path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool inside(const fs::path &folder, const std::string &root)
{
    const std::string text = standardized(folder);
    return text == root || text.starts_with(root + "/");
}

} // namespace

std::vector<std::string> LifecycleEngine::leftovers(const fs::path &worktree) const
{
    std::vector<std::string> texts;
    AppModel *model = m_model.data();
    if (!model)
        return texts;
    const std::string root = standardized(worktree);
    std::vector<std::shared_ptr<TerminalSession>> terminals = model->workspaceTerminals();
    const auto &runs = model->shared().codeRunSessions();
    terminals.insert(terminals.end(), runs.begin(), runs.end());
    for (const auto &terminal : terminals)
        if (terminal && terminal->running() && inside(terminal->cwd(), root))
            texts.push_back("A terminal is still running: " + terminal->title());
    for (const auto &runtime : model->shared().conversations()) {
        if (!runtime || !inside(fs::path(runtime->record().project), root))
            continue;
        const auto &tasks = runtime->claudeActivity().tasks;
        if (tasks.empty())
            continue;
        std::vector<std::string> work;
        for (const auto &[id, description] : tasks)
            work.push_back(description);
        std::sort(work.begin(), work.end());
        std::string text = "\u2018" + runtime->record().title + "\u2019 still runs background work: ";
        for (std::size_t index = 0; index < work.size(); ++index)
            text += (index ? ", " : "") + work[index];
        texts.push_back(std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

// A caller whose work is done must not fail over the cleanup: the failure
// goes on the work's history and to the person as a finding instead.
QCoro::Task<std::optional<EnvironmentClosure>> LifecycleEngine::closeEnvironmentAfterWork(
    Environment environment, std::string why, WarnedSubject warned, std::optional<std::string> commit)
{
    const EngineRecord store = m_store;
    std::exception_ptr failure;
    try {
        auto closing = closeEnvironment(environment, why, false);
        EnvironmentClosure closure = co_await std::move(closing);
        co_return closure;
    } catch (...) {
        failure = std::current_exception();
    }
    const std::string what = "Environment " + std::to_string(environment.index) + " could not be closed";
    const std::string description = errorDescription(failure);
    auto warning = store->perform([warned, text = what + ": " + description, commit](StoreSession &session) {
        return quorl::warn(session, warned.kind, warned.id, text, commit);
    });
    co_await std::move(warning);
    auto noting = recordFindingOnce(store, what, description, environment.path);
    co_await std::move(noting);
    co_return std::nullopt;
}

QCoro::Task<void> LifecycleEngine::dropped(QUuid item)
{
    const EngineRecord store = m_store;
    auto reading = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    const std::vector<Environment> live = co_await std::move(reading);
    for (const Environment &environment : live) {
        if (environment.inUseByKind != EnvironmentUserKind::item || environment.inUseByID != item)
            continue;
        auto closing = closeEnvironmentAfterWork(environment, "Its item was dropped.",
                                                 WarnedSubject{EventSubjectKind::item, item}, std::nullopt);
        co_await std::move(closing);
    }
}

} // namespace quorl
