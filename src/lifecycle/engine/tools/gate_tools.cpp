#include "lifecycle/engine/tools/gate_tools.h"

#include "core/quorl_error.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/gates/engine_gate_subjects.h"
#include "lifecycle/engine/gates/gate_subject.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/stage_completion_operations.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/types/item.h"
#include "record/types/party.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>

namespace quorl {

namespace {

bool sameName(const std::string &a, const std::string &b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QCoro::Task<JSONValue> changeTests(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const RecordLookups records = engine->lookups();
    const EngineRecord store = engine->store();
    std::optional<QUuid> story;
    if (arguments.has("story_id")) {
        auto resolving = records.resolveID<Item>(arguments.text("story_id"), tool, arguments.name("story_id"),
                                                 "story", [](const Item &item) { return item.isStory(); });
        story = co_await std::move(resolving);
    } else if (caller.about && caller.about->kind == ConversationAboutKind::epic) {
        throw QuorlError("change_tests needs a story_id from an epic\u2019s conversation, or use re_plan\u2019s tests.");
    } else {
        auto own = storyID(engine, caller, tool);
        story = co_await std::move(own);
    }
    auto resolvingTest = records.resolveID<ProjectTest>(arguments.text("test_id"), tool, arguments.name("test_id"));
    const QUuid test = co_await std::move(resolvingTest);
    const bool selected = arguments.flag("selected");
    const std::string reason = arguments.text("reason");

    // A conversation changes what proves its own work: a developer its own
    // story, a coordinator the stories of its epic.
    auto requiring = records.require<Item>(*story);
    const Item item = co_await std::move(requiring);
    if (caller.role == ConversationRole::developer && caller.about && caller.about->id != item.id)
        throw QuorlError(tool + ": " + inQuotes(item.title)
                         + " is another developer\u2019s story; change only your own story\u2019s tests.");
    if (caller.role == ConversationRole::coordinator) {
        auto owning = epicID(engine, caller, tool);
        const QUuid epic = co_await std::move(owning);
        if (item.epicID != epic)
            throw QuorlError(tool + ": " + inQuotes(item.title)
                             + " is not a story of your epic; a coordinator changes the tests of its own epic\u2019s "
                               "stories.");
    }

    auto changing = store->perform([story = *story, test, selected, reason, by = caller.id](StoreSession &session) {
        quorl::changeTests(session, story, test, selected, reason, Party::conversation(by));
        return selectedTestsOfStory(session, story);
    });
    const std::vector<ProjectTest> chosen = co_await std::move(changing);
    ToolValue::List names;
    for (const ProjectTest &kept : chosen)
        names.push_back(ToolValue::text(kept.name));
    co_return ToolResult({{"story", ToolValue::id(*story)},
                          {"test", ToolValue::id(test)},
                          {"selected", ToolValue::flag(selected)},
                          {"selected_tests", ToolValue::list(std::move(names))}});
}

QCoro::Task<JSONValue> runGate(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const RecordLookups records = engine->lookups();
    const EngineRecord store = engine->store();
    auto deciding = gateSubject(engine, caller, arguments);
    const GateSubject gate = co_await std::move(deciding);

    if (caller.role == ConversationRole::developer && gate.kind == GateKind::story) {
        auto requiring = records.require<Item>(gate.subject);
        const Item story = co_await std::move(requiring);
        auto reading = store->perform([id = story.id](StoreSession &session) {
            return liveCompletion(session, Stage::story(StoryStage::subtasks), id).has_value()
                   && liveCompletion(session, Stage::story(StoryStage::build), id).has_value();
        });
        const bool built = co_await std::move(reading);
        if (!built)
            throw QuorlError("run_gate: " + inQuotes(story.title)
                             + " is still being built. Tests are written and run once, after every subtask is "
                               "approved and you have called complete_build; before a show, check it against the "
                               "patterns and principles and nothing more.");
    }

    auto listing = store->perform([](StoreSession &session) { return tests(session, TestStatus::approved); });
    const std::vector<ProjectTest> approved = co_await std::move(listing);
    std::vector<QUuid> named;
    if (const auto given = arguments.optionalTexts("tests")) {
        for (std::size_t index = 0; index < given->size(); ++index) {
            const std::string text = trimmedOfWhitespaceAndLineBreaks((*given)[index]);
            const auto match = std::find_if(approved.begin(), approved.end(),
                                            [&](const ProjectTest &test) { return sameName(test.name, text); });
            if (match != approved.end()) {
                named.push_back(match->id);
                continue;
            }
            auto resolving = records.resolveID<ProjectTest>(text, tool,
                                                            arguments.name("tests") + "[" + std::to_string(index) + "]");
            named.push_back(co_await std::move(resolving));
        }
    }
    const bool whole = arguments.optionalFlag("whole").value_or(false);

    auto starting = engine->startGate(gate.kind, gate.subject, GateRequester::developer, caller.id, named, whole);
    const StartedGate started = co_await std::move(starting);
    co_return ToolResult({{"gate_run", ToolValue::id(started.run.id)},
                          {"kind", ToolValue::text(std::string(rawValue(gate.kind)))},
                          {"commit", ToolValue::text(started.run.commitSHA)},
                          {"started", ToolValue::flag(true)},
                          {"note", ToolValue::text("Quorl messages this conversation when the gate finishes, with the "
                                                   "result and any failing tests; carry on meanwhile.")}});
}

QCoro::Task<JSONValue> cancelGateTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    auto deciding = gateSubject(engine, caller, arguments);
    const GateSubject gate = co_await std::move(deciding);
    const std::string reason = arguments.text("reason");
    // The caller's own role word: the stop reason is read by whoever looks
    // at the run later, and must say who stopped it.
    const std::string why = "cancelled by the " + LifecycleEngine::title(caller.role, false) + ": " + oneLine(reason);
    auto cancelling = engine->cancelGate(gate.kind, gate.subject, why);
    const int cancelled = co_await std::move(cancelling);
    if (cancelled == 0)
        throw QuorlError("cancel_gate: no " + std::string(rawValue(gate.kind)) + " gate is running there.");
    engine->stretches().reloadSoon();
    co_return ToolResult({{"kind", ToolValue::text(std::string(rawValue(gate.kind)))},
                          {"cancelled", ToolValue::flag(true)},
                          {"note", ToolValue::text("The run is recorded as aborted. Start it again with run_gate when "
                                                   "the fix is committed.")}});
}

} // namespace quorl
