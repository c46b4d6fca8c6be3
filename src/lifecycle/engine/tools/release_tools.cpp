#include "lifecycle/engine/tools/release_tools.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_paths.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/project_store.h"
#include "record/releases/deployment.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/project_test.h"
#include "record/sql_value.h"
#include "record/vocabulary/quoted_name.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>

namespace quorl {

QCoro::Task<JSONValue> setReleaseGate(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    (void)caller;
    const EngineRecord store = engine->store();
    const ToolArguments fields = arguments.object("fields");
    const std::optional<std::vector<std::string>> named = fields.optionalTexts("tests");
    if (!named)
        throw QuorlError("set_release_gate needs its tests: the ids of the approved tests it runs, or none for every "
                         "approved test.");
    const RecordLookups records = engine->lookups();
    const std::string field = fields.name("tests");
    std::vector<QUuid> ids;
    for (std::size_t index = 0; index < named->size(); ++index) {
        auto resolving = records.resolveID<ProjectTest>((*named)[index], arguments.tool(),
                                                        field + "[" + std::to_string(index) + "]");
        ids.push_back(co_await std::move(resolving));
    }
    // Every named test is checked before anything is written, and every
    // change goes in one transaction, so a failure leaves the gate whole.
    auto job = store->perform([ids](StoreSession &session) {
        std::vector<ProjectTest> live = session.list<ProjectTest>();
        for (const QUuid &id : ids) {
            const auto found =
                std::find_if(live.begin(), live.end(), [&](const ProjectTest &test) { return test.id == id; });
            if (found == live.end())
                throw QuorlError("The record has no test " + storedUUID(id) + ".");
            if (found->status != TestStatus::approved)
                throw QuorlError("\u2018" + found->name + "\u2019 is " + std::string(rawValue(found->status))
                                 + "; the release gate runs approved tests.");
        }
        session.transaction([&] {
            for (ProjectTest &test : live) {
                const bool chosen = std::find(ids.begin(), ids.end(), test.id) != ids.end();
                const std::optional<GateKind> gate = chosen ? std::optional(GateKind::release) : std::nullopt;
                if (test.gate == gate)
                    continue;
                test.gate = gate;
                session.updateRow(test);
            }
        });
    });
    co_await std::move(job);
    auto planning = engine->releasePlan();
    ReleasePlan plan = co_await std::move(planning);
    if (!plan.named)
        co_return ToolResult({{"tests", ToolValue::text("every approved test")}});
    std::stable_sort(plan.tests.begin(), plan.tests.end(),
                     [](const ProjectTest &a, const ProjectTest &b) { return a.name < b.name; });
    ToolValue::List names;
    for (const ProjectTest &test : plan.tests)
        names.push_back(ToolValue::text(test.name));
    co_return ToolResult({{"tests", ToolValue::list(std::move(names))}});
}

QCoro::Task<JSONValue> setDeploymentTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                         ToolArguments arguments)
{
    (void)caller;
    const EngineRecord store = engine->store();
    const std::string name = trimmedOfWhitespaceAndLineBreaks(arguments.text("name"));
    if (arguments.optionalFlag("remove").value_or(false)) {
        auto removing = store->perform([name](StoreSession &session) { removeDeployment(session, name); });
        co_await std::move(removing);
        // The removal is committed: a failing read of what is left only
        // shortens the answer.
        std::optional<ToolValue> left;
        try {
            auto reading = store->perform([](StoreSession &session) { return deployments(session); });
            const std::vector<Deployment> rest = co_await std::move(reading);
            ToolValue::List names;
            for (const Deployment &deployment : rest)
                names.push_back(ToolValue::text(deployment.name));
            left = ToolValue::list(std::move(names));
        } catch (...) {
            const std::string why = errorDescription(std::current_exception());
            if (AppModel *model = engine->model())
                if (const auto log = model->sharedLog())
                    log->record("set_deployment removed ‘" + name + "’, but the deployments left could not be read: "
                                    + why,
                                LogCategory::engine);
        }
        co_return ToolResult({{"removed", ToolValue::text(name)}, {"deployments", left}});
    }
    const std::optional<std::string> deploy = arguments.optionalText("deploy");
    const std::optional<std::string> smoke = arguments.optionalText("smoke");
    const std::optional<std::string> cwd = arguments.optionalText("cwd");
    const std::optional<std::int64_t> position = arguments.optionalCount("position");
    if (!deploy && !smoke && !cwd && !position)
        throw QuorlError("set_deployment needs what to set: deploy, smoke, cwd or position; or remove.");
    // The deployment's commands run there: by name it is inside the project,
    // and so it must be where its links lead.
    if (cwd && !cwd->empty()) {
        requireFolderInsideProject(*cwd);
        auto judging = toolPathWithin(engine->project(), *cwd, {engine->project()}, AreaHolds::itselfOrInside,
                                      [given = *cwd](const std::filesystem::path &target) {
                                          return "A deployment's working folder must be a folder inside the project; "
                                                 + quotedName(given) + " is not: it leads to " + target.string() + ".";
                                      });
        co_await std::move(judging);
    }
    auto setting = store->perform([name, deploy, smoke, cwd, position](StoreSession &session) {
        return setDeployment(session, name, deploy, smoke, cwd, position);
    });
    const Deployment stored = co_await std::move(setting);
    std::optional<ToolValue> smokeValue;
    std::optional<ToolValue> note;
    if (stored.smokeCommand)
        smokeValue = ToolValue::text(*stored.smokeCommand);
    else
        note = ToolValue::text("It has no smoke command, so what it deploys is not checked; give one with smoke.");
    co_return ToolResult({{"deployment", ToolValue::id(stored.id)},
                          {"name", ToolValue::text(stored.name)},
                          {"position", ToolValue::count(stored.position)},
                          {"deploy", ToolValue::text(stored.deployCommand)},
                          {"smoke", smokeValue},
                          {"note", note}});
}

} // namespace quorl
