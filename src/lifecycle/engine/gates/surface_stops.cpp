#include "lifecycle/engine/lifecycle_engine.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/gates/surface_stop_failure.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/show.h"

#include <set>

namespace quorl {

namespace {

// "on A (why)", "on A (why) and on B (why)", "on A (why), on B (why) and
// on C (why)".
std::string joinedPlaces(const std::vector<std::string> &places)
{
    std::string text;
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (index > 0)
            text += index + 1 == places.size() ? " and " : ", ";
        text += "on " + places[index];
    }
    return text;
}

std::string withoutFinalStop(std::string sentence)
{
    while (!sentence.empty() && (sentence.back() == '.' || sentence.back() == ' '))
        sentence.pop_back();
    return sentence;
}

} // namespace

// Every surface of the walk is tried, so one stop that cannot start leaves
// no other surface's build running; what could not run is told once at
// the end, with the stops that ran and failed, so nothing goes unsaid.
QCoro::Task<std::vector<SurfaceStopFailure>> LifecycleEngine::stopSurfaces(Environment before)
{
    std::vector<SurfaceStopFailure> failed;
    if (before.inUseByKind != EnvironmentUserKind::item || !before.inUseByID)
        co_return failed;
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    const QUuid story = *before.inUseByID;
    auto reading = store->perform([story](StoreSession &session) { return showsOfStory(session, story); });
    const std::vector<Show> shows = co_await std::move(reading);

    std::set<QUuid> met;
    std::vector<std::string> unrun;
    for (const Show &show : shows) {
        if (!met.insert(show.surfaceID).second)
            continue;
        std::string name = "the surface " + storedUUID(show.surfaceID);
        std::exception_ptr failure;
        try {
            auto fetching = store->fetch<Surface>(show.surfaceID);
            const std::optional<Surface> surface = co_await std::move(fetching);
            if (!surface || !surface->stopCommand)
                continue;
            name = surface->name;
            // Waits for the surface's queued work without joining its
            // chain: work queued later may run beside the stop.
            if (const auto queued = m_surfaceTasks.find(show.surfaceID); queued != m_surfaceTasks.end()) {
                const std::shared_ptr<EngineTask> latest = queued->second.latest;
                auto waiting = latest->ended();
                co_await std::move(waiting);
            }
            auto running = surfaceRun(*surface->stopCommand, "stop", *surface, show, before, {});
            const WorkspaceProcess::Run run = co_await std::move(running);
            if (run.failed())
                failed.push_back(SurfaceStopFailure{*surface, run.log});
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            unrun.push_back(name + " (" + withoutFinalStop(errorDescription(failure)) + ")");
    }
    if (unrun.empty())
        co_return failed;
    std::string sentence = "The stop could not run " + joinedPlaces(unrun) + ".";
    for (const SurfaceStopFailure &stop : failed)
        sentence += " " + stop.surface.name + "\u2019s stop failed; log at " + stop.log.string() + ".";
    throw QuorlError(sentence);
}

} // namespace quorl
