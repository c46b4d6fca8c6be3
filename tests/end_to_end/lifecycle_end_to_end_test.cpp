#include "app/agents/message_dispatch.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_line.h"
#include "end_to_end/lifecycle_fixture.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/setup/environment.h"
#include "record/setup/finding.h"
#include "record/types/gate_run.h"
#include "record/types/phase.h"
#include "shell/start/application_wiring.h"
#include "support/wait_until.h"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(LifecycleEndToEndTest, AnIdeaIsPlannedBuiltGatedMergedAndReleasedThroughTheRealAgentPrograms)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories));
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get());

    // The queue picks the first story up by itself: an environment of its
    // own, a git worktree, where its developer builds and commits.
    ASSERT_TRUE(awaitRecord("the first story built", [&] {
        return completed(Stage::story(StoryStage::build), stories[0].id);
    }));
    const auto built = runTask(store().fetch<Item>(stories[0].id));
    ASSERT_TRUE(built && built->environmentID);
    const auto environment = runTask(store().fetch<Environment>(*built->environmentID));
    ASSERT_TRUE(environment && environment->branch);
    EXPECT_EQ(fs::path(environment->path).parent_path(), home() / "worktrees");
    EXPECT_NE(git(project(), {QStringLiteral("worktree"), QStringLiteral("list")}).find(environment->path),
              std::string::npos);
    // The builder's file and its commit are on the story's branch, not on
    // main.
    EXPECT_EQ(git(project(), {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"),
                              QString::fromStdString(*environment->branch)}),
              "Print the greeting\n");
    EXPECT_EQ(git(project(), {QStringLiteral("show"), QString::fromStdString(*environment->branch + ":greet.sh")}),
              "#!/bin/sh\necho \"Hello\"\n");
    EXPECT_EQ(git(project(), {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"),
                              QStringLiteral("main")}),
              "Start\n");

    // The gate runs the project's test on the builder's commit and passes.
    std::optional<GateRun> gate;
    ASSERT_TRUE(awaitRecord("the first story's gate finished", [&] {
        gate = perform([id = stories[0].id](StoreSession &record) { return latestGateRun(record, GateKind::story, id); });
        return gate && gate->result;
    }));
    EXPECT_EQ(gate->result, GateResult::green);
    EXPECT_EQ(gate->commitSHA + "\n", git(project(), {QStringLiteral("rev-parse"),
                                                       QString::fromStdString(*environment->branch)}));

    // The builder merges the story on its green gate: into the epic's
    // branch, which main does not yet hold.
    ASSERT_TRUE(awaitRecord("the first story merged", [&] {
        return completed(Stage::story(StoryStage::merged), stories[0].id);
    }));
    const auto epicEnvironment = runTask(store().fetch<Environment>(*runTask(store().fetch<Epic>(epic->id))->environmentID));
    ASSERT_TRUE(epicEnvironment && epicEnvironment->branch);
    EXPECT_NE(git(project(), {QStringLiteral("log"), QStringLiteral("--format=%s"),
                              QString::fromStdString(*epicEnvironment->branch)})
                  .find("Print the greeting"),
              std::string::npos);

    // The second story's developer merges the epic's branch in and builds
    // on it; its first gate run is red, its fix makes the second green.
    ASSERT_TRUE(awaitRecord("the second story merged", [&] {
        return completed(Stage::story(StoryStage::merged), stories[1].id);
    }, 120s));
    std::vector<GateRun> secondGates = perform([id = stories[1].id](StoreSession &record) {
        return gateRunsFor(record, id);
    });
    std::erase_if(secondGates, [](const GateRun &run) { return run.kind != GateKind::story; });
    std::sort(secondGates.begin(), secondGates.end(),
              [](const GateRun &left, const GateRun &right) { return left.startedAt < right.startedAt; });
    ASSERT_EQ(secondGates.size(), 2u);
    EXPECT_EQ(secondGates[0].result, GateResult::red);
    EXPECT_EQ(secondGates[1].result, GateResult::green);
    EXPECT_NE(secondGates[0].commitSHA, secondGates[1].commitSHA);
    EXPECT_EQ(kindsInOrder(stories[1].id, {EventKind::reviewReported, EventKind::gateStarted,
                                           EventKind::gateFinished, EventKind::gateStarted,
                                           EventKind::gateFinished, EventKind::stageCompleted}),
              "");

    // The queue gates the phase and then the epic on the epic's branch,
    // both green; the retro writes the report card and the epic is done.
    ASSERT_TRUE(awaitRecord("the epic's report card", [&] {
        return completed(Stage::epic(EpicStage::retro), epic->id);
    }, 120s));
    const std::vector<Phase> phases = perform([id = epic->id](StoreSession &record) { return phasesOfEpic(record, id); });
    ASSERT_EQ(phases.size(), 1u);
    const auto phaseGate
        = perform([id = phases[0].id](StoreSession &record) { return latestGateRun(record, GateKind::phase, id); });
    ASSERT_TRUE(phaseGate);
    EXPECT_EQ(phaseGate->result, GateResult::green);
    const auto epicGate
        = perform([id = epic->id](StoreSession &record) { return latestGateRun(record, GateKind::epic, id); });
    ASSERT_TRUE(epicGate);
    EXPECT_EQ(epicGate->result, GateResult::green);
    EXPECT_EQ(epicGate->commitSHA + "\n",
              git(project(), {QStringLiteral("rev-parse"), QString::fromStdString(*epicEnvironment->branch)}));

    // The person puts the epic in a release and starts it, as the release
    // window does; the queue begins it and its agent carries it out.
    const Release made = perform([id = epic->id](StoreSession &record) {
        return createRelease(record, ReleaseKind::minor, {id});
    });
    runTask(engine->startRelease(made.id));
    std::optional<Release> release;
    ASSERT_TRUE(awaitRecord("the release out", [&] {
        release = runTask(store().fetch<Release>(made.id));
        return release && release->releasedAt;
    }, 120s));
    EXPECT_EQ(release->version, "0.1.0");
    const auto releaseGate
        = perform([id = made.id](StoreSession &record) { return latestGateRun(record, GateKind::release, id); });
    ASSERT_TRUE(releaseGate);
    EXPECT_EQ(releaseGate->result, GateResult::green);
    EXPECT_EQ(kindsInOrder(made.id, {EventKind::releaseStarted, EventKind::gateStarted, EventKind::gateFinished,
                                     EventKind::released}),
              "");
    EXPECT_EQ(kindsInOrder(stories[0].id, {EventKind::pickedUp, EventKind::reviewReported, EventKind::gateStarted,
                                           EventKind::gateFinished, EventKind::merged}),
              "");
    EXPECT_EQ(kindsInOrder(epic->id, {EventKind::pickedUp, EventKind::gateStarted, EventKind::gateFinished,
                                      EventKind::gateStarted, EventKind::gateFinished, EventKind::reportCard,
                                      EventKind::released}),
              "");

    // The release's finish closes its worktree and the epic's after it
    // records the release out.
    ASSERT_TRUE(awaitRecord("every environment closed", [&] {
        const auto environments = perform([](StoreSession &record) { return record.list<Environment>(); });
        return std::all_of(environments.begin(), environments.end(),
                           [](const Environment &each) { return each.index == 0 || !each.isLive(); });
    }));

    // Main holds both stories and the tag; no worktree is left but the
    // project's own, and housekeeping finds nothing left over.
    const std::string mainLog = git(project(), {QStringLiteral("log"), QStringLiteral("--format=%s"),
                                                QStringLiteral("main")});
    EXPECT_NE(mainLog.find("Print the greeting"), std::string::npos) << mainLog;
    EXPECT_NE(mainLog.find("Greet by name without a name too"), std::string::npos) << mainLog;
    EXPECT_EQ(git(project(), {QStringLiteral("tag"), QStringLiteral("--points-at"), QStringLiteral("main")}),
              "v0.1.0\n");
    EXPECT_EQ(git(project(), {QStringLiteral("rev-parse"), QStringLiteral("main")}), *release->releasedCommit + "\n");
    // The hourly pass first runs fifteen seconds after the start, so on a
    // slow machine it may be the one that closed an environment whose work
    // had ended: that pass's note of it is done, not something left over.
    const std::vector<Finding> leftOver = runTask(engine->housekeeping());
    for (const Finding &finding : leftOver)
        if (finding.status != FindingStatus::done)
            ADD_FAILURE() << "Housekeeping found " << finding.what << " (" << finding.why << ")";
    EXPECT_EQ(git(project(), {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")})
                  .find("worktree " + (home() / "worktrees").string()),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(home() / "worktrees"));

    // The person asks a conversation of their own, on Codex with full
    // access, what went out; it looks with its own shell.
    session->provider = Provider::codex;
    session->newConversation();
    const std::shared_ptr<ConversationRuntime> reviewer = wiring->root().shared().conversations().front();
    ASSERT_EQ(reviewer->record().provider, Provider::codex);
    reviewer->setPermissionMode("bypassPermissions");
    reviewer->setDraft("Review what went out in v0.1.0.");
    sendDraft(*session, *reviewer);
    const auto shows = [&](const std::string &text) {
        const TranscriptEntries &entries = reviewer->entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const TranscriptEntry &entry) { return entry.text.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(awaitRecord("the Codex conversation's answer", [&] { return shows("Both stories went out in v0.1.0."); },
                            90s))
        << reviewer->error().value_or("no error");
    EXPECT_TRUE(shows("Looking at main."));

    // Every conversation's tool calls have their results, none of them an
    // error, once the agents are idle and their transcripts have caught up
    // with what the agent programs wrote.
    const auto stillAtWork = [&] {
        std::string working;
        for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations())
            if (runtime->busy() || runtime->forking())
                working += runtime->record().title + " (" + runtime->activityLabel() + ", "
                           + std::to_string(runtime->entries().size()) + " entries); ";
        return working;
    };
    EXPECT_TRUE(waitUntil([&] { return !wiring->root().hasRunningWork() && !session->hasRunningWork(); }, 60s))
        << "still at work: " << stillAtWork();
    const auto unanswered = [&] {
        std::vector<std::string> missing;
        for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations()) {
            std::set<std::string> answered;
            for (const TranscriptEntry &entry : runtime->entries())
                if (entry.result)
                    answered.insert(entry.result->toolUseID);
            for (const TranscriptEntry &entry : runtime->entries())
                if (entry.tool && entry.tool->id && !answered.contains(*entry.tool->id))
                    missing.push_back(runtime->record().title + ": " + entry.tool->name);
        }
        return missing;
    };
    waitUntil([&] { return unanswered().empty(); }, 30s);
    EXPECT_EQ(unanswered(), std::vector<std::string>());
    std::size_t calls = 0;
    for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations())
        for (const TranscriptEntry &entry : runtime->entries()) {
            calls += entry.tool && entry.tool->id ? 1 : 0;
            // A tool reads by the name the agents' manual gives it, and
            // the lifecycle's messages, which Quorl sends, never as the
            // person's own.
            if (entry.tool)
                EXPECT_EQ(entry.role.find("mcp__"), std::string::npos) << runtime->record().title << ": " << entry.role;
            if (entry.role == "You" || entry.role.starts_with("You \u00b7 "))
                EXPECT_FALSE(TranscriptLine::envelope(entry.text)) << runtime->record().title << ": " << entry.text;
            if (entry.result) {
                EXPECT_FALSE(entry.result->isError) << runtime->record().title << ": " << entry.result->text;
            }
        }
    EXPECT_GT(calls, 20u);
    EXPECT_EQ(service->failures(), std::vector<std::string>());

    // The person quits; no agent program is left.
    quit();
    const auto agentsLeft = [&] {
        std::vector<std::string> left;
        for (const Child &child : children())
            if (child.command.find("scripted_model_service") == std::string::npos)
                left.push_back(child.command);
        return left;
    };
    waitUntil([&] { return agentsLeft().empty(); }, 10s);
    EXPECT_EQ(agentsLeft(), std::vector<std::string>());
}

} // namespace
} // namespace quorl::testing
