#include "lifecycle/engine/plans/plan_spec_reading.h"

#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/item.h"

#include <QString>

namespace quorl {

std::vector<PhaseSpec> phaseSpecs(const std::vector<ToolArguments> &phases)
{
    std::vector<PhaseSpec> specs;
    for (const ToolArguments &phase : phases) {
        std::string name = phase.text("name");
        std::string proves = phase.text("proves");
        specs.push_back(PhaseSpec{std::move(name), std::move(proves)});
    }
    if (specs.empty())
        throw QuorlError("A plan has at least one phase.");
    std::set<std::string> names;
    for (const PhaseSpec &spec : specs)
        if (!names.insert(spec.name).second)
            throw QuorlError("Two phases have the same name.");
    return specs;
}

QCoro::Task<std::vector<StorySpec>> storySpecs(std::shared_ptr<LifecycleEngine> engine,
                                               std::vector<ToolArguments> stories, std::set<std::string> phaseNames)
{
    const RecordLookups lookups = engine->lookups();
    std::vector<StorySpec> specs;
    for (const ToolArguments &story : stories) {
        StorySpec spec;
        spec.phase = story.text("phase");
        if (!phaseNames.contains(spec.phase)) {
            const std::string title = story.text("title");
            throw QuorlError(story.tool() + ": the story ‘" + title + "’ is in phase ‘" + spec.phase +
                             "’, which the plan does not have.");
        }
        if (std::optional<std::vector<std::string>> scopes = story.optionalTexts("scopes")) {
            auto resolving = scopeIDs(engine, std::move(*scopes));
            spec.scopeIDs = co_await std::move(resolving);
        }
        if (story.optionalText("item_id")) {
            // Once given it is required text, so a blank one is refused.
            const std::string text = story.text("item_id");
            auto resolving = lookups.resolveID<Item>(text, story.tool(), story.name("item_id"));
            spec.itemID = co_await std::move(resolving);
        }
        spec.title = story.text("title");
        spec.focus = story.text("focus");
        spec.body = story.optionalText("body");
        specs.push_back(std::move(spec));
    }
    std::set<std::string> titles;
    for (const StorySpec &spec : specs)
        if (!titles.insert(spec.title).second)
            throw QuorlError("Two stories have the same title; a story is named once in a plan.");
    co_return specs;
}

QCoro::Task<std::vector<SubtaskSpec>> subtaskSpecs(std::shared_ptr<LifecycleEngine> engine,
                                                   std::vector<ToolArguments> subtasks)
{
    // The readers look up through a copy: the engine may close while they
    // wait.
    const RecordLookups lookups = engine->lookups();
    std::vector<SubtaskSpec> specs;
    for (const ToolArguments &subtask : subtasks) {
        SubtaskSpec spec;
        if (std::optional<std::string> surface = subtask.optionalText("surface")) {
            auto finding = lookups.surface(std::move(*surface));
            const Surface found = co_await std::move(finding);
            spec.surfaceID = found.id;
        }
        spec.what = subtask.text("what");
        spec.judge = subtask.text("judge");
        spec.notJudge = subtask.optionalText("not_judge").value_or(std::string());
        spec.prototype = subtask.flag("prototype");
        specs.push_back(std::move(spec));
    }
    co_return specs;
}

QCoro::Task<std::vector<TestSpec>> testSpecs(std::shared_ptr<LifecycleEngine> engine, std::vector<ToolArguments> tests)
{
    const RecordLookups lookups = engine->lookups();
    std::vector<TestSpec> specs;
    for (const ToolArguments &test : tests) {
        TestSpec spec;
        const std::string text = test.text("test_id");
        auto resolving = lookups.resolveID<ProjectTest>(text, test.tool(), test.name("test_id"));
        spec.testID = co_await std::move(resolving);
        for (const TestSpec &earlier : specs)
            if (earlier.testID == spec.testID)
                throw QuorlError(test.tool() + ": test " + storedUUID(spec.testID) +
                                 " is listed twice for one story.");
        spec.reason = test.optionalText("reason");
        if (spec.reason && isBlankText(*spec.reason))
            spec.reason.reset();
        spec.selected = test.flag("selected");
        specs.push_back(std::move(spec));
    }
    co_return specs;
}

QCoro::Task<std::vector<QUuid>> scopeIDs(std::shared_ptr<LifecycleEngine> engine, std::vector<std::string> names)
{
    const RecordLookups lookups = engine->lookups();
    std::vector<QUuid> ids;
    for (std::string &name : names) {
        auto finding = lookups.scope(std::move(name));
        const Scope found = co_await std::move(finding);
        ids.push_back(found.id);
    }
    co_return ids;
}

template<typename Spec>
QCoro::Task<std::map<std::string, std::vector<Spec>>> grouped(std::shared_ptr<LifecycleEngine> engine,
                                                              std::vector<ToolArguments> elements,
                                                              std::set<std::string> stories, SpecReader<Spec> read)
{
    // A map by title, so the groups are read in one fixed order and a call
    // with faults in several groups is always told the same one.
    std::map<std::string, std::vector<ToolArguments>> groups;
    for (ToolArguments &element : elements) {
        const std::string story = element.text("story");
        if (!stories.contains(story))
            throw QuorlError(element.tool() + ": " + element.path() + " names the story ‘" + story +
                             "’, which the plan does not have.");
        groups[story].push_back(std::move(element));
    }
    std::map<std::string, std::vector<Spec>> specs;
    for (auto &[story, group] : groups) {
        auto reading = read(engine, std::move(group));
        std::vector<Spec> groupSpecs = co_await std::move(reading);
        specs.emplace(story, std::move(groupSpecs));
    }
    co_return specs;
}

template QCoro::Task<std::map<std::string, std::vector<SubtaskSpec>>>
    grouped<SubtaskSpec>(std::shared_ptr<LifecycleEngine>, std::vector<ToolArguments>, std::set<std::string>,
                         SpecReader<SubtaskSpec>);
template QCoro::Task<std::map<std::string, std::vector<TestSpec>>> grouped<TestSpec>(std::shared_ptr<LifecycleEngine>,
                                                                                     std::vector<ToolArguments>,
                                                                                     std::set<std::string>,
                                                                                     SpecReader<TestSpec>);

} // namespace quorl
