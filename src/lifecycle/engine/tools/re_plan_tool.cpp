#include "lifecycle/engine/tools/re_plan_tool.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_checks.h"
#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_steps.h"
#include "lifecycle/engine/plans/plan_writers.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "lifecycle/engine/tools/tool_value.h"
#include "record/operations/note_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/phase.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"

#include <algorithm>
#include <map>

namespace quorl {

namespace {

// The part of a plan text before its first phase: the heading, the
// paragraph and what the epic leaves out.
std::string_view epicPart(std::string_view plan)
{
    return plan.substr(0, plan.find("\n## "));
}

std::string quotedTitles(const std::vector<std::string> &titles)
{
    std::string text;
    for (const std::string &title : titles)
        text += (text.empty() ? "‘" : ", ‘") + title + "’";
    return text;
}

template<typename Spec>
std::vector<std::string> titlesOf(const std::map<std::string, std::vector<Spec>> &groups)
{
    std::vector<std::string> titles;
    for (const auto &[title, specs] : groups)
        titles.push_back(title);
    return titles;
}

std::optional<Input> openGreenLight(const std::vector<Input> &open)
{
    const auto found = std::find_if(open.begin(), open.end(),
                                    [](const Input &input) { return input.kind == InputKind::greenLight; });
    return found == open.end() ? std::nullopt : std::optional<Input>(*found);
}

ToolValue textList(const std::vector<std::string> &texts)
{
    ToolValue::List list;
    for (const std::string &text : texts)
        list.push_back(ToolValue::text(text));
    return ToolValue::list(std::move(list));
}

template<typename Spec, typename Row>
QCoro::Task<void> writeEachGroup(std::shared_ptr<LifecycleEngine> engine,
                                 QCoro::Task<std::vector<Row>> (*write)(std::shared_ptr<LifecycleEngine>, QUuid,
                                                                        std::vector<Spec>),
                                 std::vector<Item> stories, std::map<std::string, std::vector<Spec>> groups)
{
    for (auto &[title, specs] : groups) {
        const auto story = std::find_if(stories.begin(), stories.end(),
                                        [&title](const Item &each) { return each.title == title; });
        if (story == stories.end())
            continue;
        auto writing = write(engine, story->id, std::move(specs));
        co_await std::move(writing);
    }
}

} // namespace

QCoro::Task<void> writeGroups(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> stories,
                              std::map<std::string, std::vector<SubtaskSpec>> groups)
{
    return writeEachGroup(engine, &writeSubtasks, std::move(stories), std::move(groups));
}

QCoro::Task<void> writeGroups(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> stories,
                              std::map<std::string, std::vector<TestSpec>> groups)
{
    return writeEachGroup(engine, &writeStoryTests, std::move(stories), std::move(groups));
}

std::pair<std::int64_t, std::int64_t> lineChanges(const std::string &before, const std::string &after)
{
    const auto lines = [](const std::string &text) {
        std::vector<std::string> result;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (end > start)
                result.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return result;
    };
    std::map<std::string, std::int64_t> counts;
    for (const std::string &line : lines(before))
        ++counts[line];
    std::int64_t added = 0;
    for (const std::string &line : lines(after)) {
        const auto found = counts.find(line);
        if (found != counts.end() && found->second > 0)
            --found->second;
        else
            ++added;
    }
    std::int64_t removed = 0;
    for (const auto &[line, count] : counts)
        removed += count;
    return {added, removed};
}

std::string leftRunningNote(const std::vector<std::string> &titles)
{
    const bool one = titles.size() == 1;
    return quotedTitles(titles) + " had started and " + (one ? "is" : "are") + " no longer in the plan. Drop " +
           (one ? "it" : "each") + " now with drop_story, or put " + (one ? "it" : "them") +
           " back in the plan; do not leave a started story outside the epic.";
}

QCoro::Task<JSONValue> rePlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups lookups = engine->lookups();
    const QUuid by = caller.id;
    auto finding = epicID(engine, caller, tool);
    const QUuid epicID = co_await std::move(finding);
    auto requiring = lookups.require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);

    // The whole change is read and checked before anything is written.
    const ToolArguments changes = arguments.object("changes");
    const std::optional<ToolArguments> epicTexts = changes.optionalObject("epic");
    std::optional<std::vector<PhaseSpec>> phaseSpecs;
    if (std::optional<std::vector<ToolArguments>> given = changes.optionalList("phases"))
        phaseSpecs = quorl::phaseSpecs(*given);
    auto readingLive = store->perform([epicID](StoreSession &session) {
        return std::make_pair(phasesOfEpic(session, epicID), storiesOfEpic(session, epicID));
    });
    const auto [livePhases, liveStories] = co_await std::move(readingLive);
    std::set<std::string> phaseNames;
    if (phaseSpecs)
        for (const PhaseSpec &phase : *phaseSpecs)
            phaseNames.insert(phase.name);
    else
        for (const Phase &phase : livePhases)
            phaseNames.insert(phase.name);
    std::optional<std::vector<StorySpec>> storySpecs;
    if (std::optional<std::vector<ToolArguments>> given = changes.optionalList("stories")) {
        auto reading = quorl::storySpecs(engine, *given, phaseNames);
        storySpecs = co_await std::move(reading);
    }
    std::set<std::string> titles;
    if (storySpecs)
        for (const StorySpec &story : *storySpecs)
            titles.insert(story.title);
    else
        for (const Item &story : liveStories)
            titles.insert(story.title);
    std::optional<std::map<std::string, std::vector<SubtaskSpec>>> subtasks;
    if (std::optional<std::vector<ToolArguments>> given = changes.optionalList("subtasks")) {
        auto reading = grouped<SubtaskSpec>(engine, *given, titles, &subtaskSpecs);
        subtasks = co_await std::move(reading);
    }
    std::optional<std::map<std::string, std::vector<TestSpec>>> tests;
    if (std::optional<std::vector<ToolArguments>> given = changes.optionalList("tests")) {
        auto reading = grouped<TestSpec>(engine, *given, titles, &testSpecs);
        tests = co_await std::move(reading);
    }
    if (subtasks) {
        auto rereading = store->perform([epicID](StoreSession &session) { return storiesOfEpic(session, epicID); });
        const std::vector<Item> stories = co_await std::move(rereading);
        for (const Item &story : stories)
            if (subtasks->contains(story.title) && story.developerConversationID)
                throw QuorlError(tool + ": ‘" + story.title +
                                 "’ has started, so its subtasks are its developer's (write_subtasks). If the "
                                 "person's direction changes what it shows, pass their words on with message; what "
                                 "it shows, and whether it shows again, is its developer's call.");
    }
    Epic texts = epic;
    if (epicTexts) {
        if (std::optional<std::string> title = epicTexts->optionalText("title"))
            texts.title = *title;
        if (std::optional<std::string> paragraph = epicTexts->optionalText("paragraph"))
            texts.paragraph = *paragraph;
        if (std::optional<std::string> leavesOut = epicTexts->optionalText("leaves_out"))
            texts.leavesOut = *leavesOut;
    }
    const bool textsChange = texts != epic;
    std::optional<std::string> heldBefore;
    if (const auto held = engine->rePlanHolds().find(epicID); held != engine->rePlanHolds().end())
        heldBefore = held->second;
    const bool wasHeld = heldBefore.has_value();
    // A held epic still owes its re-plan record, so calling again with the
    // change already written finishes it.
    if (!textsChange && !phaseSpecs && !storySpecs && !subtasks && !tests && !wasHeld)
        throw QuorlError("re_plan needs at least one change.");
    // While the person has a re-plan before them, the next one waits: its
    // rows would otherwise run unsigned.
    auto readingInputs = store->perform([epicID](StoreSession &session) { return inputsAbout(session, epicID, true); });
    const std::vector<Input> open = co_await std::move(readingInputs);
    if (openGreenLight(open))
        throw QuorlError("A " + std::string(rawValue(InputKind::greenLight)) + " input is already open on that.");

    std::string before;
    if (wasHeld) {
        before = *heldBefore;
    } else {
        auto rendering = LifecycleRecordText(store).plan(epicID, false, true);
        before = co_await std::move(rendering);
    }
    Steps steps(tool);
    std::vector<std::string> parts;
    // From the first row write until the re-plan is recorded, the queue
    // leaves the epic's stories alone; a failure keeps the hold.
    const auto hold = [engine, epicID, before] { engine->rePlanHolds().emplace(epicID, before); };
    if (textsChange) {
        hold();
        auto writing = steps.run<Epic>("the epic", [store, texts]() { return store->update(texts); });
        co_await std::move(writing);
        parts.push_back("the epic");
    }
    std::vector<Phase> phases = livePhases;
    if (phaseSpecs) {
        hold();
        auto writing = steps.run<std::vector<Phase>>(
            "its phases", [engine, epicID, specs = *phaseSpecs]() { return writePhases(engine, epicID, specs); });
        phases = co_await std::move(writing);
        parts.push_back("phases");
    }
    std::vector<std::string> leftRunning;
    if (storySpecs) {
        hold();
        auto writing = steps.run<WrittenStories>("its stories", [engine, texts, specs = *storySpecs, phases]() {
            return writeStories(engine, texts, specs, phases);
        });
        const WrittenStories written = co_await std::move(writing);
        for (const Item &story : written.left)
            if (story.environmentID || story.developerConversationID)
                leftRunning.push_back(story.title);
        parts.push_back("stories");
    }
    if (subtasks || tests) {
        auto rereading = store->perform([epicID](StoreSession &session) { return storiesOfEpic(session, epicID); });
        const std::vector<Item> stories = co_await std::move(rereading);
        if (subtasks) {
            hold();
            auto writing = steps.run(
                "subtasks", [engine, stories, groups = *subtasks]() { return writeGroups(engine, stories, groups); });
            co_await std::move(writing);
            parts.push_back("subtasks of " + quotedTitles(titlesOf(*subtasks)));
        }
        if (tests) {
            hold();
            auto writing = steps.run(
                "tests", [engine, stories, groups = *tests]() { return writeGroups(engine, stories, groups); });
            co_await std::move(writing);
            parts.push_back("tests of " + quotedTitles(titlesOf(*tests)));
        }
    }

    auto rendering = LifecycleRecordText(store).plan(epicID, false, true);
    const std::string after = co_await std::move(rendering);
    if (after == before) {
        engine->rePlanHolds().erase(epicID);
        co_return ToolResult({{"epic", ToolValue::id(epicID)},
                              {"changed", ToolValue::flag(false)},
                              {"note", ToolValue::text("The changes leave the plan as it was; nothing goes to the "
                                                       "person.")}});
    }
    // An earlier call of a held re-plan may have changed the epic's texts;
    // the record says so, and the person signs that off.
    if (epicPart(before) != epicPart(after) && std::find(parts.begin(), parts.end(), "the epic") == parts.end())
        parts.insert(parts.begin(), "the epic");
    // Finishing a held re-plan with a call that names no part of its own.
    if (parts.empty())
        parts.push_back("the plan");
    const std::string planHash = LifecycleRecordText::hash(after);
    const auto [added, removed] = lineChanges(before, after);
    std::string joined;
    for (const std::string &part : parts)
        joined += (joined.empty() ? "" : ", ") + part;
    const std::string summary = "Re-plan of " + joined + ": " + std::to_string(added) + " lines added, " +
                                std::to_string(removed) + " removed.";
    const bool automatic = epic.coordinatorRePlans && epic.buildStartedAt &&
                           std::find(parts.begin(), parts.end(), "the epic") == parts.end();
    const std::optional<std::string> previous = before;
    auto recording = steps.run<Input>(
        "the re-plan", [store, epicID, planHash, summary, by, previous, automatic]() -> QCoro::Task<Input> {
            auto writing = store->perform([=](StoreSession &session) {
                return automatic ? rePlanGreenLit(session, epicID, planHash, summary, by, previous)
                                 : quorl::rePlan(session, epicID, planHash, summary, by, std::nullopt, previous);
            });
            co_return co_await std::move(writing);
        });
    const Input greenLight = co_await std::move(recording);
    engine->rePlanHolds().erase(epicID);

    if (automatic) {
        auto announcing = engine->announceGreenLight(epicID, true, true);
        co_await std::move(announcing);
    }
    auto checking = planChecks(engine, epicID);
    const std::vector<std::string> checks = co_await std::move(checking);
    co_return ToolResult(
        {{"epic", ToolValue::id(epicID)},
         {"changed", ToolValue::flag(true)},
         {"plan_hash", ToolValue::text(planHash)},
         {"green_light_input", ToolValue::id(greenLight.id)},
         {"green_lit", automatic ? std::optional<ToolValue>(ToolValue::text("automatically")) : std::nullopt},
         {"summary", ToolValue::text(summary)},
         {"checks", textList(checks)},
         {"left_running",
          leftRunning.empty() ? std::nullopt : std::optional<ToolValue>(ToolValue::text(leftRunningNote(leftRunning)))},
         {"note", ToolValue::text(
                      automatic ? "Signed off automatically: the person set this epic to sign off your re-plans. The "
                                  "re-plan is recorded as any other, with what changed. Quorl has told the epic's "
                                  "running developers. Say in your reply, in a line, what you changed and why."
                                : "The re-plan waits for the person's sign-off: Quorl shows it above this "
                                  "conversation's composer and on Home. Say so in your reply, in a line. Stories it "
                                  "does not touch keep running.")}});
}

QCoro::Task<JSONValue> freshnessCheck(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const QUuid by = caller.id;
    auto finding = epicID(engine, caller, tool);
    const QUuid epicID = co_await std::move(finding);
    const ToolArguments result = arguments.object("result");
    const bool changed = result.flag("plan_changed");
    const std::string summary = result.text("summary");

    const auto noted = [store, epicID, by](std::string text) {
        return store->perform([epicID, by, text](StoreSession &session) {
            return quorl::note(session, NoteAboutKind::epic, epicID, text, by);
        });
    };
    if (!changed) {
        auto writing = noted("Freshness check: still fits. " + summary);
        const Note written = co_await std::move(writing);
        co_return ToolResult({{"epic", ToolValue::id(epicID)},
                              {"plan_changed", ToolValue::flag(false)},
                              {"note", ToolValue::id(written.id)}});
    }
    // The note that lets the queue start the stories once nothing of the
    // epic waits on the person.
    const std::string changedNote = "Freshness check: the plan changed. " + summary;
    auto readingInputs = store->perform([epicID](StoreSession &session) { return inputsAbout(session, epicID, true); });
    const std::vector<Input> open = co_await std::move(readingInputs);
    if (const std::optional<Input> waiting = openGreenLight(open)) {
        auto writing = noted(changedNote);
        const Note written = co_await std::move(writing);
        co_return ToolResult({{"epic", ToolValue::id(epicID)},
                              {"plan_changed", ToolValue::flag(true)},
                              {"note", ToolValue::id(written.id)},
                              {"green_light_input", ToolValue::id(waiting->id)}});
    }
    auto rendering = LifecycleRecordText(store).plan(epicID, false, true);
    const std::string plan = co_await std::move(rendering);
    const std::string planHash = LifecycleRecordText::hash(plan);
    auto requiring = engine->lookups().require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);
    const std::string changes = "Freshness check: " + summary;
    const bool automatic = epic.coordinatorRePlans && epic.buildStartedAt;
    // The re-plan and its note land together, so the stories start exactly
    // when the re-plan is signed off.
    auto recording = store->perform([=](StoreSession &session) {
        return session.transaction([&] {
            Input input = automatic ? rePlanGreenLit(session, epicID, planHash, changes, by, std::nullopt)
                                    : quorl::rePlan(session, epicID, planHash, changes, by, std::nullopt, std::nullopt);
            quorl::note(session, NoteAboutKind::epic, epicID, changedNote, by);
            return input;
        });
    });
    const Input greenLight = co_await std::move(recording);
    co_return ToolResult(
        {{"epic", ToolValue::id(epicID)},
         {"plan_changed", ToolValue::flag(true)},
         {"note", ToolValue::text(automatic ? "Signed off automatically: the person set this epic to sign off your "
                                              "re-plans, so the epic starts."
                                            : "The person signs this summary off. To change the plan's rows as well, "
                                              "call re_plan before freshness_check, so both go to the person as one "
                                              "sign-off.")},
         {"green_light_input", ToolValue::id(greenLight.id)},
         {"green_lit", automatic ? std::optional<ToolValue>(ToolValue::text("automatically")) : std::nullopt}});
}

} // namespace quorl
