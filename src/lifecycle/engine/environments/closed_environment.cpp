#include "lifecycle/engine/lifecycle_engine.h"

#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/setup/environment.h"
#include "record/types/event.h"

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// The folder's text without "." or ".." parts or a closing slash.
std::string plain(const fs::path &folder)
{
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal.string();
}

} // namespace

QCoro::Task<std::optional<std::string>> LifecycleEngine::closedEnvironment(fs::path folder)
{
    const std::string path = plain(folder);
    auto reading = m_store->perform([path](StoreSession &session) -> std::optional<std::string> {
        std::optional<Environment> latest;
        for (const Environment &environment : session.list<Environment>())
            if (environment.status == EnvironmentStatus::removed
                && plain(environment.path) == path
                && (!latest || environment.closedAt > latest->closedAt))
                latest = environment;
        if (!latest)
            return std::nullopt;
        std::optional<std::string> why;
        for (const Event &event : eventsFor(session, latest->id))
            if (event.kind == EventKind::environmentClosed && event.detail)
                why = event.detail;
        return "Environment " + std::to_string(latest->index) + " was closed"
               + (why && !why->empty() ? ": " + *why : std::string("."));
    });
    co_return co_await std::move(reading);
}

} // namespace quorl
