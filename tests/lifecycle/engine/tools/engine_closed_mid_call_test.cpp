#include "lifecycle/engine/engine_fixture.h"
#include "lifecycle/engine/record_builders.h"

#include "support/failure_of.h"
#include "support/git_setup.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/engine_handle.h"
#include "lifecycle/engine/environments/isolation_proof.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/snapshot/services_board.h"
#include "lifecycle/engine/tools/tool_catalogue.h"
#include "record/vocabulary/vocabulary_work.h"
#include "record/setup/environment.h"
#include "record/setup/scope.h"
#include "record/types/epic.h"
#include "record/uuid_text.h"

#include <functional>
#include <map>
#include <set>

namespace quorl::testing {
namespace {

const std::string closedSentence = "Quorl closed this project's record before the call was answered.";

enum class Closing { engineReplaced, recordClosed };

std::string closingName(Closing closing)
{
    return closing == Closing::engineReplaced ? "the engine replaced" : "the record closed";
}

std::string idOf(std::string_view leading)
{
    return fixedID(leading).toString(QUuid::WithoutBraces).toStdString();
}

// The session's engine goes, or the record closes, while a call, a pick-up
// or a step of the queue waits on the record. Whatever the work still does
// runs in an engine that is there and closed: it ends with the closed
// record's sentence or with its own result, and nothing reads freed memory.
class EngineClosedMidCall : public EngineTest {
protected:
    void SetUp() override
    {
        // Each handler starts the real tool, which runs to its first wait,
        // and closes while that wait is pending.
        wiring.handler = [this](std::string tool, LifecycleCaller caller,
                                ToolArguments arguments) -> QCoro::Task<JSONValue> {
            QCoro::Task<JSONValue> handling =
                engine().LifecycleEngine::perform(tool, std::move(caller), std::move(arguments));
            if (!handling.isReady())
                waited.insert(tool);
            close();
            co_return co_await std::move(handling);
        };
        wiring.planning = [this](const QCoro::Task<JSONValue> &planning) {
            if (!planning.isReady())
                waited.insert("start_planning");
            close();
        };
        // The Services board's Start runs its command in a terminal.
        environment["SHELL"] = "/bin/sh";
        openProject(false);
        add(scopeRecord("App"), "5c0a");
        add(surfaceRecord("Web"), "5f");
        add(testRecord("parses", TestStatus::discovered), "7e57a1");
        add(testRecord("carts"), "7e57a2");
        add(itemRecord("Export"), "1de0");
        add(itemRecord("Import", Resolution::story), "1de1");
        Epic started = epicRecord("Sync");
        started.signedOffAt = clock.now();
        started.buildStartedAt = clock.now();
        add(started, "e91c");
        Item inEpic = itemRecord("Merge", Resolution::story);
        inEpic.epicID = fixedID("e91c");
        add(inEpic, "1de2");
        add(releaseRecord(), "4e1");
        add(findingRecord("Dead code"), "f1d");
        add(subtaskRecord(fixedID("1de1"), 0, "The tile"), "5b7");
        add(serviceRecord("web"), "5e4");
    }

    template<typename T>
    void add(T record, std::string_view leading)
    {
        record.id = fixedID(leading);
        runTask(store().insert(std::move(record)));
    }

    void close()
    {
        if (closing == Closing::engineReplaced) {
            session->setRecord(session->record());
            return;
        }
        kept = session->record();
        session->setRecord(nullptr);
    }

    // Opens the record again after a case that closed it.
    void reopen()
    {
        if (kept)
            session->setRecord(std::exchange(kept, nullptr));
    }

    // One saved conversation per role and subject, made once.
    const ConversationRuntime &caller(ConversationRole role, std::optional<AgentToolSubject> subject = std::nullopt)
    {
        const std::string key = std::string(rawValue(role)) + (subject ? subject->kind + subject->id : "");
        auto &made = callers[key];
        if (!made)
            made = conversation(role, std::move(subject));
        return *made;
    }

    // The sentence the work ended with, empty when it succeeded.
    std::string outcome(const std::function<QCoro::Task<void>()> &work)
    {
        std::string ended = failureOf([&] { runTask(work()); });
        reopen();
        return ended;
    }

    Closing closing = Closing::engineReplaced;
    // The tools that were still waiting when the record closed.
    std::set<std::string> waited;
    std::shared_ptr<ProjectStore> kept;
    std::map<std::string, std::shared_ptr<ConversationRuntime>> callers;
};

struct ToolRow {
    ConversationRole role;
    std::optional<std::pair<const char *, std::string_view>> about;
    std::string arguments;
    // How the tool's own refusal begins, when what it read before the
    // record closed makes it refuse.
    std::string refusal = {};
};

TEST_F(EngineClosedMidCall, EveryToolEndsWithTheClosedSentenceOrItsOwnResult)
{
    using Role = ConversationRole;
    const std::pair<const char *, std::string_view> item{"item", "1de0"};
    const std::pair<const char *, std::string_view> story{"story", "1de1"};
    const std::pair<const char *, std::string_view> epicStory{"story", "1de2"};
    const std::pair<const char *, std::string_view> epic{"epic", "e91c"};
    const std::pair<const char *, std::string_view> release{"release", "4e1"};
    const std::string parses = idOf("7e57a1");
    // Every tool of the catalogue has its row: a tool added later fails
    // here until it has one.
    const std::map<std::string, ToolRow> rows{
        {"note", {Role::developer, story, R"({"about": {"kind": "item", "id": ")" + idOf("1de1") + R"("}, "text": "t"})"}},
        {"ask", {Role::developer, epicStory, R"({"text": "Which?", "route": "coordinator"})"}},
        {"answer_question",
         {Role::coordinator, epic, R"({"question_id": ")" + idOf("0e5") + R"(", "answer": "a"})",
          "answer_question: question_id " + idOf("0e5") + " is not a question in the record."}},
        {"message", {Role::projectManager, std::nullopt, R"({"to": "coordinator", "epic": ")" + idOf("e91c") + R"(", "text": "t"})"}},
        {"defer_to_item", {Role::planner, item, R"({"title": "Later", "body": "b"})"}},
        {"write_item", {Role::planner, item, R"({"fields": {"title": "New", "scopes": ["App"]}})"}},
        {"record_finding", {Role::planner, item, R"({"text": "Carts expire"})"}},
        {"propose_outcome", {Role::planner, item, R"({"becomes": "epic", "name": "Shop", "stories": ["Cart"]})"}},
        {"write_subtasks", {Role::developer, story, R"({"subtasks": [{"what": "w", "judge": "j", "prototype": false}]})"}},
        {"record_prototype",
         {Role::planner, item, R"({"surface": "Web", "mode": "scratch", "path": "p", "settled": "s"})",
          "Scratch prototypes live in the prototypes folder"}},
        {"record_show", {Role::developer, story, R"({"surface": "Web", "commit": "HEAD", "what_to_check": "the tile", "subtask_id": ")" + idOf("5b7") + R"("})"}},
        {"reopen_signoff",
         {Role::developer, story, R"({"show_id": ")" + idOf("5b0") + R"(", "what_changed": "w", "why": "y"})",
          "reopen_signoff: show_id " + idOf("5b0") + " is not a show in the record."}},
        {"complete_build", {Role::developer, story, R"({})"}},
        {"complete_review", {Role::developer, story, R"({})"}},
        {"change_tests", {Role::coordinator, epic, R"({"story_id": ")" + idOf("1de2") + R"(", "test_id": ")" + parses + R"(", "selected": true, "reason": "r"})"}},
        {"run_gate", {Role::coordinator, epic, R"({"kind": "epic", "subject": ")" + idOf("e91c") + R"("})"}},
        {"cancel_gate",
         {Role::coordinator, epic, R"({"kind": "epic", "subject": ")" + idOf("e91c") + R"(", "reason": "r"})",
          "cancel_gate: no epic gate is running there."}},
        {"merge", {Role::developer, story, R"({"story": ")" + idOf("1de1") + R"("})"}},
        {"report_review", {Role::patternChecker, story, R"({"findings": []})"}},
        {"write_story",
         {Role::planner, item, R"({"title": "Import", "body": "b", "focus": "f", "tests": []})",
          "write_story: the person has not signed an outcome off."}},
        {"write_plan", {Role::planner, epic, R"({"epic": {"title": "Sync", "paragraph": "p"}, "phases": [{"name": "One", "proves": "p"}], "stories": [], "tests": []})"}},
        {"submit_plan", {Role::planner, epic, R"({})"}},
        {"re_plan", {Role::coordinator, epic, R"({"changes": {"phases": [{"name": "One", "proves": "p"}]}})"}},
        {"freshness_check", {Role::coordinator, epic, R"({"result": {"plan_changed": true, "summary": "s"}})"}},
        {"drop_story", {Role::coordinator, epic, R"({"story": ")" + idOf("1de2") + R"(", "reason": "r"})"}},
        {"start_retro", {Role::coordinator, epic, R"({})"}},
        {"write_report_card", {Role::retro, epicStory, R"({"text": "t"})"}},
        {"propose_test", {Role::projectManager, std::nullopt, R"({"name": "Cart", "kind": "unit", "command": "make cart", "proves": "carts", "scopes": ["App"]})"}},
        {"approve_test", {Role::projectManager, std::nullopt, R"({"test": ")" + parses + R"(", "scopes": ["App"], "proves": "p"})"}},
        {"retire_test", {Role::projectManager, std::nullopt, R"({"test": ")" + idOf("7e57a2") + R"("})"}},
        {"set_scope", {Role::projectManager, std::nullopt, R"({"name": "Shop", "paths": [], "surfaces": ["Web"]})"}},
        {"set_surface", {Role::projectManager, std::nullopt, R"({"fields": {"name": "Tablet", "kind": "browser", "target": "t"}})"}},
        {"set_release_gate", {Role::projectManager, std::nullopt, R"({"fields": {"tests": []}})"}},
        {"set_deployment", {Role::projectManager, std::nullopt, R"({"name": "docs", "deploy": "make docs"})"}},
        {"released", {Role::releaseAgent, release, R"({})", "released: this release has not been branched; it waits to start."}},
        {"finding", {Role::projectManager, std::nullopt, R"({"what": "Slow", "kind": "cleanup", "where": "src"})"}},
        {"finding_done", {Role::projectManager, std::nullopt, R"({"id": ")" + idOf("f1d") + R"("})"}},
        {"read_record", {Role::developer, story, R"({"kind": "story", "id": ")" + idOf("1de1") + R"("})"}},
        {"start_planning", {Role::projectManager, std::nullopt, R"({"title": "Gift wrap"})"}},
        {"set_project_settings", {Role::projectManager, std::nullopt, R"({"colour": "None"})"}},
        {"resolve_setup", {Role::projectManager, std::nullopt, R"({"part": "readme", "none": true})"}},
        {"register_service", {Role::developer, story, R"({"name": "api", "command": "serve"})"}},
        {"unregister_service", {Role::developer, story, R"({"name": "web"})"}},
        {"service_started",
         {Role::developer, story, R"({"service_id": ")" + idOf("5e4") + R"(", "pid": 7})",
          "service_started: pid 7 runs in /, outside "}},
    };
    for (const std::string &tool : ToolCatalogue::names()) {
        const auto row = rows.find(tool);
        if (row == rows.end()) {
            ADD_FAILURE() << tool << " has no row in the table";
            continue;
        }
        std::optional<AgentToolSubject> subject;
        if (row->second.about)
            subject = subjectOf(row->second.about->first, fixedID(row->second.about->second));
        for (const Closing each : {Closing::engineReplaced, Closing::recordClosed}) {
            closing = each;
            AgentToolCall call = toolCall(caller(row->second.role, subject), tool, row->second.role);
            call.arguments = JSONValue::decode(row->second.arguments);
            const std::string ended = outcome([&]() -> QCoro::Task<void> {
                co_await engine().call(std::move(call));
            });
            EXPECT_TRUE(ended.empty() || ended == closedSentence
                        || (!row->second.refusal.empty() && ended.starts_with(row->second.refusal)))
                << tool << ", " << closingName(each) << ": " << ended;
        }
        EXPECT_TRUE(waited.contains(tool)) << tool << " never waited on the record";
    }
    EXPECT_EQ(runTask(store().fetch<Item>(fixedID("1de0")))->title, "Export");
}

// The queue's own work (the two pick-ups, a review, a retro, a gate, a
// draft) ends the same way, and a closed pick-up makes no environment.
TEST_F(EngineClosedMidCall, TheQueuesOwnWorkEndsWithTheClosedSentenceOrItsOwnResult)
{
    const std::function<QCoro::Task<void>(LifecycleEngine &)> steps[] = {
        [](LifecycleEngine &engine) -> QCoro::Task<void> { co_await engine.pickUpStory(fixedID("1de1")); },
        [](LifecycleEngine &engine) -> QCoro::Task<void> { co_await engine.pickUpEpic(fixedID("e91c")); },
        [](LifecycleEngine &engine) -> QCoro::Task<void> { co_await engine.startReview(fixedID("1de1")); },
        [](LifecycleEngine &engine) -> QCoro::Task<void> { co_await engine.startRetro(fixedID("e91c")); },
        [](LifecycleEngine &engine) -> QCoro::Task<void> {
            co_await engine.startGate(GateKind::epic, fixedID("e91c"), GateRequester::quorl, std::nullopt, {}, false);
        },
        [](LifecycleEngine &engine) -> QCoro::Task<void> { co_await engine.completeDraft(fixedID("1de1")); },
    };
    int step = 0;
    for (const auto &work : steps) {
        for (const Closing each : {Closing::engineReplaced, Closing::recordClosed}) {
            closing = each;
            const std::string ended = outcome([&]() -> QCoro::Task<void> {
                QCoro::Task<void> running = work(engine());
                close();
                co_await std::move(running);
            });
            EXPECT_TRUE(ended.empty() || ended == closedSentence)
                << "step " << step << ", " << closingName(each) << ": " << ended;
        }
        ++step;
    }
    EXPECT_TRUE(runTask(store().list<Environment>()).empty());
}

// The work windows and pages start, through the engine's handle as they
// do: the isolation proof and the worktree list of the Environments window,
// the retro's Start again, the release views' new release, composition
// change, start and stop, and the Services board's Stop and Start. Each is
// closed while it waits and ends as the tools do.
TEST_F(EngineClosedMidCall, TheWorkWindowsAndPagesStartEndsWithTheClosedSentenceOrItsOwnResult)
{
    // A project in git whose environments set up, so the proof gets as far
    // as making them.
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                       QStringLiteral("-m"), QStringLiteral("First")});
    writeTestFile(project / ".quorl" / "project.json",
                  R"({"quorl": {"setupCommand": "true", "portBase": 3000, "portStride": 10}})");
    using Work = std::function<QCoro::Task<void>(const EngineHandle &)>;
    ServicesBoard board;
    runTask(board.refresh(*session));
    const auto web = std::find_if(board.rows().begin(), board.rows().end(),
                                  [](const ServiceRow &row) { return row.name == "web"; });
    ASSERT_NE(web, board.rows().end());
    const ServiceRow row = *web;
    // The board's own work words its failure into the board's error.
    const auto boardOutcome = [&board]() {
        if (board.error())
            throw QuorlError(*board.error());
    };
    struct WorkRow {
        const char *name;
        Work work;
        // The work's own refusal, when what it read before the record
        // closed makes it refuse.
        std::string refusal = {};
    };
    const std::vector<WorkRow> works{
        {"Prove isolation",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::proveIsolation);
         }},
        {"the Environments window's worktrees",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::projectWorktrees);
         }},
        {"Start again of the retro",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::restartRetro, fixedID("e91c"));
         }},
        {"a new release",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::newRelease, ReleaseKind::minor, std::vector<QUuid>{});
         }},
        {"a change of the releases",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::changeReleases, std::function<void(StoreSession &)>([](StoreSession &) {}));
         }},
        {"a release's start",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::startRelease, fixedID("4e1"));
         },
         "A release needs an epic before it starts."},
        {"a release's stop",
         [](const EngineHandle &engine) -> QCoro::Task<void> {
             co_await engine.run(&LifecycleEngine::stopRelease, fixedID("4e1"));
         }},
        {"the Services board's Stop",
         [&](const EngineHandle &) -> QCoro::Task<void> {
             co_await board.stop(row, *session);
             boardOutcome();
         }},
        {"the Services board's Start",
         [&](const EngineHandle &) -> QCoro::Task<void> {
             co_await board.start("api", "true", project.string(), "", "", *session);
             boardOutcome();
         }},
    };
    for (const auto &[name, work, refusal] : works) {
        for (const Closing each : {Closing::engineReplaced, Closing::recordClosed}) {
            closing = each;
            bool waited = false;
            const std::string ended = outcome([&]() -> QCoro::Task<void> {
                QCoro::Task<void> running = work(EngineHandle(*session));
                waited = !running.isReady();
                close();
                co_await std::move(running);
            });
            EXPECT_TRUE(waited) << name << ", " << closingName(each) << ": never waited";
            EXPECT_TRUE(ended.empty() || ended == closedSentence || (!refusal.empty() && ended == refusal))
                << name << ", " << closingName(each) << ": " << ended;
        }
    }
}

} // namespace
} // namespace quorl::testing
