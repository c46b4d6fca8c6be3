#include "lifecycle/engine/tools/write_plan_tool.h"

#include "core/quorl_error.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_checks.h"
#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_steps.h"
#include "lifecycle/engine/plans/plan_writers.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/record/record_text_lines.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "lifecycle/engine/tools/tool_value.h"
#include "record/operations/plan_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"

#include <algorithm>

namespace quorl {

namespace {

Epic newEpic(const QUuid &itemID)
{
    return Epic(itemID, {}, {}, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
}

// The refusal of a starts_after whose chain of epics leads back to the
// epic being written; none when it ends elsewhere. A chain that loops
// without reaching the epic stops at its first repeat.
std::optional<std::string> startsAfterCycle(const Epic &epic, const QUuid &after, const std::vector<Epic> &epics)
{
    std::vector<std::string> chain;
    std::set<QUuid> seen;
    std::optional<QUuid> next = after;
    while (next && seen.insert(*next).second) {
        const auto found
            = std::find_if(epics.begin(), epics.end(), [&next](const Epic &each) { return each.id == *next; });
        if (found == epics.end())
            return std::nullopt;
        if (found->id == epic.id) {
            std::string sentence = "write_plan: " + inQuotes(chain[0]) + " starts after ";
            for (std::size_t index = 1; index < chain.size(); ++index)
                sentence += inQuotes(chain[index]) + ", which starts after ";
            return sentence + inQuotes(epic.title) + ", so " + inQuotes(epic.title) + " cannot start after " +
                   inQuotes(chain[0]) + ".";
        }
        chain.push_back(found->title);
        next = found->startsAfterEpicID;
    }
    return std::nullopt;
}

// The refusal of a second epic for a plan whose outcome is one epic.
std::string outcomeIsOneEpic(const Epic &epic)
{
    return "the outcome is one epic, and " + inQuotes(epic.title) + " is it. Pass its epic_id (" + idText(epic.id)
           + ") to revise it.";
}

// One object per story, its title and id, in the order given.
ToolValue titledIDs(const std::vector<Item> &stories)
{
    ToolValue::List list;
    for (const Item &story : stories)
        list.push_back(ToolValue::object({{"title", ToolValue::text(story.title)}, {"id", ToolValue::id(story.id)}}));
    return ToolValue::list(std::move(list));
}

// Makes the epic's plan hash describe its plan text as it stands now,
// writing it only when it differs; gives the hash.
QCoro::Task<std::string> refreshPlanHash(std::shared_ptr<LifecycleEngine> engine, QUuid epicID)
{
    const EngineRecord store = engine->store();
    auto requiring = engine->lookups().require<Epic>(epicID);
    Epic epic = co_await std::move(requiring);
    auto rendering = LifecycleRecordText(store).plan(epicID, false, true);
    const std::string text = co_await std::move(rendering);
    const std::string hash = LifecycleRecordText::hash(text);
    if (epic.planHash != hash) {
        epic.planHash = hash;
        auto updating = store->update(epic);
        co_await std::move(updating);
    }
    co_return hash;
}

} // namespace

QCoro::Task<JSONValue> writePlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups lookups = engine->lookups();

    // Whose plan: an epic the person composed, else a Planning item whose
    // signed-off outcome is one epic.
    auto composing = composedEpic(engine, caller, tool);
    const std::optional<Epic> composed = co_await std::move(composing);
    std::optional<Item> signedOff;
    if (!composed) {
        auto planning = signedOffPlan(engine, caller, tool, ItemShape::epic);
        signedOff = co_await std::move(planning);
    }

    // Every argument, in order, before anything is decided or written.
    const ToolArguments epicText = arguments.object("epic");
    const std::string title = epicText.text("title");
    const std::string paragraph = epicText.text("paragraph");
    const std::string leavesOut = epicText.optionalText("leaves_out").value_or("");
    const std::vector<PhaseSpec> phaseSpecs = quorl::phaseSpecs(arguments.list("phases"));
    std::set<std::string> phaseNames;
    for (const PhaseSpec &phase : phaseSpecs)
        phaseNames.insert(phase.name);
    auto readingStories = storySpecs(engine, arguments.list("stories"), phaseNames);
    const std::vector<StorySpec> storySpecs = co_await std::move(readingStories);
    std::set<std::string> titles;
    for (const StorySpec &story : storySpecs)
        titles.insert(story.title);
    std::vector<ToolArguments> subtaskList = arguments.optionalList("subtasks").value_or(std::vector<ToolArguments>());
    auto readingSubtasks = grouped<SubtaskSpec>(engine, std::move(subtaskList), titles, &subtaskSpecs);
    const std::map<std::string, std::vector<SubtaskSpec>> subtasks = co_await std::move(readingSubtasks);
    auto readingTests = grouped<TestSpec>(engine, arguments.list("tests"), titles, &testSpecs);
    const std::map<std::string, std::vector<TestSpec>> tests = co_await std::move(readingTests);
    std::optional<QUuid> startsAfter;
    if (arguments.optionalText("starts_after")) {
        auto resolving = lookups.resolveID<Epic>(arguments.text("starts_after"), tool, arguments.name("starts_after"));
        startsAfter = co_await std::move(resolving);
    }
    std::optional<Epic> target;
    if (arguments.optionalText("epic_id")) {
        auto resolving = lookups.resolveID<Epic>(arguments.text("epic_id"), tool, arguments.name("epic_id"));
        const QUuid named = co_await std::move(resolving);
        auto requiring = lookups.require<Epic>(named);
        target = co_await std::move(requiring);
    }

    // Which epic, and whether it may still be written.
    if (composed) {
        if (target && target->id != composed->id)
            throw QuorlError(tool + ": this conversation plans " + inQuotes(composed->title) + " alone.");
        target = composed;
    }
    if (target) {
        if (signedOff && target->itemID != signedOff->id)
            throw QuorlError(tool + ": " + inQuotes(target->title) + " was not written by this plan.");
        if (target->buildStartedAt)
            throw QuorlError(tool + ": " + inQuotes(target->title) +
                             "'s build has started; its coordinator changes it with re_plan.");
        if (target->signedOffAt)
            throw QuorlError(tool + ": the person signed " + inQuotes(target->title) +
                             "'s plan off as it stands. It changes only if they change its stories.");
        if (!target->itemID || target->planOutOfDateAt) {
            auto holding = requireTheEpicsStories(engine, *target, storySpecs);
            co_await std::move(holding);
        }
    }
    if (signedOff) {
        const QUuid planID = signedOff->id;
        auto listing = store->perform([planID](StoreSession &session) { return epicsOfPlan(session, planID); });
        std::vector<Epic> others = co_await std::move(listing);
        std::erase_if(others, [&target](const Epic &epic) { return target && epic.id == target->id; });
        if (!others.empty())
            throw QuorlError(tool + ": " + outcomeIsOneEpic(others.front()));
    }
    // A hash left stale by an earlier call that stopped before its last step
    // is made true first, so it never outlives this call's own failure.
    if (target && target->planHash) {
        auto refreshing = refreshPlanHash(engine, target->id);
        target->planHash = co_await std::move(refreshing);
        auto rereading = lookups.require<Epic>(target->id);
        target = co_await std::move(rereading);
    }

    Steps steps(tool);
    Epic written = target ? *target : newEpic(signedOff->id);
    written.title = title;
    written.paragraph = paragraph;
    written.leavesOut = leavesOut;
    const bool isNew = !target;
    auto writingEpic = steps.run<Epic>("the epic", [store, written, startsAfter, isNew]() mutable -> QCoro::Task<Epic> {
        if (startsAfter && *startsAfter == written.id && !isNew)
            throw QuorlError("write_plan: an epic cannot start after itself.");
        if (startsAfter && !isNew) {
            auto listing = store->list<Epic>();
            const std::vector<Epic> epics = co_await std::move(listing);
            if (const std::optional<std::string> cycle = startsAfterCycle(written, *startsAfter, epics))
                throw QuorlError(*cycle);
        }
        written.startsAfterEpicID = startsAfter;
        if (isNew) {
            // The plan's epic is looked for again in the insert's own
            // transaction: a call made at the same time passed the look
            // above as well, and each wrote an epic of its own.
            auto inserting = store->transaction([written](StoreSession &session) {
                const std::vector<Epic> others = epicsOfPlan(session, *written.itemID);
                if (!others.empty())
                    throw QuorlError(outcomeIsOneEpic(others.front()));
                return session.insertRow(written);
            });
            co_return co_await std::move(inserting);
        }
        auto updating = store->update(written);
        co_return co_await std::move(updating);
    });
    const Epic epic = co_await std::move(writingEpic);
    const QUuid epicID = epic.id;
    auto writingPhases = steps.run<std::vector<Phase>>(
        "its phases", [engine, epicID, phaseSpecs]() { return writePhases(engine, epicID, phaseSpecs); });
    const std::vector<Phase> phases = co_await std::move(writingPhases);
    auto writingStories = steps.run<WrittenStories>(
        "its stories", [engine, epic, storySpecs, phases]() { return writeStories(engine, epic, storySpecs, phases); });
    const WrittenStories stories = co_await std::move(writingStories);
    // Every story of the plan gets its list, an empty one when none is given.
    std::map<std::string, std::vector<SubtaskSpec>> allSubtasks = subtasks;
    std::map<std::string, std::vector<TestSpec>> allTests = tests;
    for (const Item &story : stories.stories) {
        allSubtasks.try_emplace(story.title);
        allTests.try_emplace(story.title);
    }
    auto writingSubtasks = steps.run("the stories' subtasks", [engine, stories, allSubtasks]() {
        return writeGroups(engine, stories.stories, allSubtasks);
    });
    co_await std::move(writingSubtasks);
    auto writingTests = steps.run(
        "the stories' tests", [engine, stories, allTests]() { return writeGroups(engine, stories.stories, allTests); });
    co_await std::move(writingTests);
    auto hashing = steps.run<std::string>("the plan hash", [store, lookups, epicID]() -> QCoro::Task<std::string> {
        // Written whether or not it differs, so the epic row moves on every
        // call, as the draft's reviewers expect.
        auto requiring = lookups.require<Epic>(epicID);
        Epic reread = co_await std::move(requiring);
        auto rendering = LifecycleRecordText(store).plan(epicID, false, true);
        const std::string text = co_await std::move(rendering);
        reread.planHash = LifecycleRecordText::hash(text);
        auto updating = store->update(reread);
        const Epic stored = co_await std::move(updating);
        co_return stored.planHash.value_or("");
    });
    const std::string planHash = co_await std::move(hashing);

    engine->stretches().reloadSoon();
    auto staging = store->perform(
        [epicID](StoreSession &session) { return currentStage(session, StageSubject::epic(epicID)); });
    const std::optional<Stage> stage = co_await std::move(staging);
    auto checking = planChecks(engine, epicID);
    const std::vector<std::string> checks = co_await std::move(checking);

    ToolValue::List phaseList;
    for (const Phase &phase : phases)
        phaseList.push_back(
            ToolValue::object({{"name", ToolValue::text(phase.name)}, {"id", ToolValue::id(phase.id)}}));
    std::optional<ToolValue> left;
    if (!stories.left.empty()) {
        ToolValue::List titlesLeft;
        for (const Item &story : stories.left)
            titlesLeft.push_back(ToolValue::text(story.title));
        left = ToolValue::list(std::move(titlesLeft));
    }
    ToolValue::List checkList;
    for (const std::string &check : checks)
        checkList.push_back(ToolValue::text(check));
    co_return ToolResult({{"epic", ToolValue::id(epicID)},
                          {"plan_hash", ToolValue::text(planHash)},
                          {"stage", ToolValue::text(stageWordOrDone(stage))},
                          {"phases", ToolValue::list(std::move(phaseList))},
                          {"stories", titledIDs(stories.stories)},
                          {"left_the_plan", left},
                          {"checks", ToolValue::list(std::move(checkList))},
                          {"note", ToolValue::text("A draft until submit_plan sends it for the person's sign-off. "
                                                   "Pass epic_id " + idText(epicID) + " to revise it.")}});
}

QCoro::Task<JSONValue> submitPlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const QUuid by = caller.id;
    auto composing = composedEpic(engine, caller, tool);
    const std::optional<Epic> composed = co_await std::move(composing);

    if (composed) {
        const QUuid epicID = composed->id;
        // The person signs off the hash, so it must describe the rows.
        if (composed->planHash && !composed->buildStartedAt) {
            auto refreshing = refreshPlanHash(engine, epicID);
            co_await std::move(refreshing);
        }
        auto checking = planChecks(engine, epicID);
        const std::vector<std::string> checks = co_await std::move(checking);
        auto submitting = store->perform(
            [epicID, by](StoreSession &session) { return quorl::submitPlan(session, epicID, by, std::nullopt); });
        const std::optional<Input> sent = co_await std::move(submitting);
        engine->stretches().reloadSoon();
        ToolValue::List checkList;
        for (const std::string &check : checks)
            checkList.push_back(ToolValue::text(check));
        co_return ToolResult(
            {{"epic", ToolValue::id(epicID)},
             {"sent", sent ? std::optional<ToolValue>(ToolValue::id(sent->aboutID)) : std::nullopt},
             {"checks", checks.empty() ? std::nullopt : std::optional<ToolValue>(ToolValue::list(checkList))},
             {"note", ToolValue::text(
                          sent ? "The plan waits for the person's sign-off on the epic's Plan. If they send it "
                                 "back, you hear why here: revise it with write_plan, then submit_plan again. They "
                                 "start the build when they choose; the epic gets a coordinator of its own then, and "
                                 "you do not run it."
                               : "The person has signed this plan off already. Nothing to reply.")}});
    }

    auto planning = signedOffPlan(engine, caller, tool, std::nullopt);
    const Item item = co_await std::move(planning);
    const QUuid planID = item.id;
    auto listing = store->perform([planID](StoreSession &session) { return epicsOfPlan(session, planID); });
    const std::vector<Epic> before = co_await std::move(listing);
    ToolValue::List checks;
    for (const Epic &epic : before) {
        if (epic.buildStartedAt)
            continue;
        if (epic.planHash) {
            auto refreshing = refreshPlanHash(engine, epic.id);
            co_await std::move(refreshing);
        }
        auto checking = planChecks(engine, epic.id);
        const std::vector<std::string> advice = co_await std::move(checking);
        for (const std::string &text : advice)
            checks.push_back(ToolValue::text("‘" + epic.title + "’: " + text));
    }
    auto submitting = store->perform(
        [planID, by](StoreSession &session) { return submitItemPlan(session, planID, by, std::nullopt); });
    const SubmittedPlan submitted = co_await std::move(submitting);
    auto rereading = store->perform([planID](StoreSession &session) {
        return std::make_pair(epicsOfPlan(session, planID), storiesOfPlan(session, planID));
    });
    const auto [epics, loose] = co_await std::move(rereading);
    auto closing = engine->closePlannerIfDone(planID);
    co_await std::move(closing);
    engine->stretches().reloadSoon();

    ToolValue::List epicList;
    bool waiting = false;
    for (const Epic &epic : epics) {
        waiting = waiting || (!epic.buildStartedAt && !epic.signedOffAt);
        epicList.push_back(ToolValue::object({{"title", ToolValue::text(epic.title)},
                                              {"id", ToolValue::id(epic.id)},
                                              {"signed_off", ToolValue::flag(epic.signedOffAt.has_value())},
                                              {"build_started", ToolValue::flag(epic.buildStartedAt.has_value())}}));
    }
    ToolValue::List sent;
    for (const Input &input : submitted.proposals)
        sent.push_back(ToolValue::id(input.aboutID));
    co_return ToolResult(
        {{"plan", ToolValue::id(planID)},
         {"stories", titledIDs(loose)},
         {"epics", ToolValue::list(std::move(epicList))},
         {"sent", ToolValue::list(std::move(sent))},
         {"checks", checks.empty() ? std::nullopt : std::optional<ToolValue>(ToolValue::list(checks))},
         {"note", ToolValue::text(
                      waiting ? "The item has left Planning; its epic's plan waits for the person's sign-off on "
                                "Epics. If they send it back, or change its stories, you hear why here: revise it "
                                "with write_plan and its epic_id, then submit_plan again. They start the build when "
                                "they choose; the epic gets a coordinator of its own then, and you do not run it."
                              : "The outcome is written up and has left Planning. Your part is done. Nothing to "
                                "reply.")}});
}

} // namespace quorl
