#include "app/conversations/conversation_runtime.h"
#include "core/files/file_access.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/releases/release_driving_reads.h"
#include "lifecycle/engine/releases/releases_snapshot.h"
#include "lifecycle/engine/tools/released_tool.h"
#include "pick_up_fixture.h"
#include "project/project_queue_settings.h"
#include "record/database/sqlite_database.h"
#include "record/queries/stage_completion.h"
#include "record/releases/deployment.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/setup/finding.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/role_conversation.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// A git project on "main" tagged v1.4.2, with epics built on branches of
// their own in worktrees of their own, their epic gates green in the record.
class ReleaseEngineTest : public PickUpTest {
protected:
    struct Built {
        Epic epic;
        Environment environment;
        std::string head;
    };

    ~ReleaseEngineTest() override
    {
        if (session && session->engine()) {
            EXPECT_TRUE(waitUntil([&] { return engine().releaseBeginningsRunning() == 0; }));
        }
        if (queue)
            finishQueue(*queue);
    }

    void openReleases()
    {
        // The setup leaves nothing in the worktree, which would count as work.
        settings(R"({"quorl": {"setupCommand": "echo \"$QUORL_ENV_BRANCH\" >> ../setups.txt"}})");
        git(project, {"tag", "-a", "v1.4.2", "-m", "Release 1.4.2"});
        openEngine();
    }

    // An epic whose branch has one commit of its own, in its worktree, and
    // whose last epic gate went green on that commit.
    Built builtEpic(const std::string &title, const std::string &file)
    {
        Epic epic = startedEpic(title);
        const std::string name = titleSlug(title, epic.id);
        const CreatedEnvironment created = runTask(
            engine().createEnvironment("epic-" + name, "epic/" + name, "main",
                                       LifecycleEngine::EnvironmentUser{EnvironmentUserKind::epic, epic.id},
                                       ProjectCommands::load(project)));
        const fs::path folder = created.environment.path;
        writeFileAtomically(folder / file, title + "\n");
        git(folder, {"add", file});
        git(folder, {"commit", "-q", "-m", title});
        const std::string head = git(folder, {"rev-parse", "HEAD"});
        epic.environmentID = created.environment.id;
        epic.pickedUpAt = clock.now();
        // Its retro is over, so a queue tick opens no retro conversation.
        epic.reportCard = "# Report card\n\nIt went well.";
        epic = runTask(store().update(epic));
        runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id, clock.now(), Party::quorl())));
        runTask(store().insert(
            GateRun(GateKind::epic, epic.id, head, GateRequester::quorl, clock.now(), clock.now(), GateResult::green)));
        clock.advance(std::chrono::seconds(1));
        return {epic, created.environment, head};
    }

    Release startedRelease(const std::vector<QUuid> &epics)
    {
        const Release made = runTask(store().perform(
            [epics](StoreSession &session) { return createRelease(session, ReleaseKind::minor, epics); }));
        runTask(engine().startRelease(made.id));
        return fetched(made.id);
    }

    Release fetched(const QUuid &release) { return *runTask(store().fetch<Release>(release)); }


    std::vector<std::string> findings()
    {
        std::vector<std::string> found;
        for (const Finding &finding : runTask(store().list<Finding>()))
            found.push_back(finding.what);
        return found;
    }

    std::vector<std::string> drive(std::optional<std::int64_t> floorGB = std::nullopt)
    {
        ProjectQueueSettings settings;
        settings.diskFloorGB = floorGB;
        std::vector<std::string> waits;
        runTask(engine().driveReleases(settings, waits));
        return waits;
    }

    // Drives once and waits for the beginning it started to end.
    void begin()
    {
        drive();
        ASSERT_TRUE(waitUntil([&] { return engine().releaseBeginningsRunning() == 0; }));
    }

    // A release of the one epic, begun by a tick and with the epic merged
    // as its agent would.
    Release mergedRelease(const Built &built)
    {
        const Release started = startedRelease({built.epic.id});
        begin();
        const Release begun = fetched(started.id);
        mergeInto(begun, {built});
        return begun;
    }

    void mergeInto(const Release &release, const std::vector<Built> &epics)
    {
        const Environment place = *runTask(store().fetch<Environment>(*release.environmentID));
        for (const Built &built : epics)
            git(place.path, {"merge", "-q", "--no-ff", "-m", "Merge " + built.epic.title, *built.environment.branch});
    }

    LifecycleCaller agentOf(const Release &release)
    {
        const Environment place = *runTask(store().fetch<Environment>(*release.environmentID));
        return {release.agentConversationID.value_or(QUuid::createUuid()), ConversationRole::releaseAgent,
                ConversationAbout{ConversationAboutKind::release, release.id}, fs::path(place.path)};
    }

    std::string releasedRefusal(const Release &release)
    {
        LifecycleCaller caller{QUuid::createUuid(), ConversationRole::releaseAgent,
                               ConversationAbout{ConversationAboutKind::release, release.id}, project};
        return failureOf([&] {
            runTask(releasedCall(engine().held(), caller, ToolArguments("released", JSONValue::makeObject())));
        });
    }

    bool branchExists(const std::string &branch)
    {
        return !git(project, {"branch", "--list", branch}).empty();
    }

    std::shared_ptr<LifecycleQueue> queue;
};

TEST_F(ReleaseEngineTest, ATickBeginsTheReleaseAndItsAgentFinishesItWithReleased)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Built cart = builtEpic("Cart totals", "cart.txt");
    runTask(store().perform([](StoreSession &session) {
        setDeployment(session, "web", std::string("deploy web"), std::nullopt, std::nullopt, std::nullopt);
    }));
    const Release started = startedRelease({login.epic.id, cart.epic.id});
    const std::string base = git(project, {"rev-parse", "main"});
    const QUuid releaseID = started.id;

    // The agent's opening turn is answered plainly; on its next turn it
    // merges the epics in its worktree, as its instructions say, and calls
    // released.
    const fs::path merging = project.parent_path() / "merge-epics.sh";
    writeFileAtomically(merging, "set -e\n"
                                 "export GIT_AUTHOR_NAME=Ann GIT_AUTHOR_EMAIL=ann@example.com "
                                 "GIT_COMMITTER_NAME=Ann GIT_COMMITTER_EMAIL=ann@example.com\n"
                                 "git merge -q --no-ff -m 'Merge Login screen' " + *login.environment.branch + "\n"
                                 "git merge -q --no-ff -m 'Merge Cart totals' " + *cart.environment.branch + "\n");
    JSONValue call = JSONValue::makeObject(
        {{"conversationId", "$params.conversationId"},
         {"tool", "released"},
         {"role", "release_agent"},
         {"subject", JSONValue::makeObject({{"kind", "release"}, {"id", lower(releaseID)}})},
         {"arguments", JSONValue::makeObject()}});
    // (The fixture's own reaction answers the opening.)
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {runStep({"sh", merging.string()}, "$params.cwd"),
                                                 requestStep("tool/call", call, 77)}));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    bridge.write();

    queue = std::make_shared<LifecycleQueue>(engine());
    runTask(queue->tick());
    ASSERT_TRUE(waitUntil([&] { return engine().releaseBeginningsRunning() == 0; }));

    const Release begun = fetched(releaseID);
    ASSERT_EQ(begun.version, "1.5.0");
    EXPECT_EQ(begun.baseCommit, base);
    ASSERT_TRUE(begun.environmentID && begun.agentConversationID);
    const Environment place = *runTask(store().fetch<Environment>(*begun.environmentID));
    EXPECT_EQ(place.branch, "release/1.5.0");
    EXPECT_EQ(place.inUseByKind, EnvironmentUserKind::release);
    EXPECT_EQ(git(place.path, {"rev-parse", "HEAD"}), base);
    EXPECT_TRUE(holds(readWholeFile(project.parent_path() / "setups.txt"), "release/1.5.0\n"));
    EXPECT_EQ(git(project, {"branch", "--show-current"}), "main");

    const std::vector<std::string> opening = sentTurns(*begun.agentConversationID);
    const std::string instructions = runTask(engine().releaseInstructions(begun, place, std::nullopt));
    EXPECT_TRUE(holds(opening[0], "\n\n## Now\n\n" + instructions)) << opening[0];
    EXPECT_TRUE(holds(instructions, "   1. Login screen \u00b7 epic " + lower(login.epic.id).substr(0, 8) + " \u00b7 "
                                        + *login.environment.branch));

    root->dispatchInput(*engine().runtime(begun.agentConversationID), message("Go on", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(77).has_value(); }));
    const JSONValue answer = *bridge.answer(77);
    ASSERT_TRUE(answer["error"].isNull()) << answer["error"]["message"].string().value_or("");
    // The agent's two merge commits are what went out.
    const std::string head = git(project, {"rev-parse", "main"});
    EXPECT_EQ(git(project, {"rev-list", "--count", "--merges", base + ".." + head}), "2");
    EXPECT_EQ(answer["result"]["release"].string(), lower(releaseID));
    EXPECT_EQ(answer["result"]["commit"].string(), head);
    EXPECT_EQ(answer["result"]["note"].string(),
              "Release 1.5.0 is out: main is at " + head.substr(0, 7)
                  + ", tagged v1.5.0; its branches and this worktree are gone. If a conflict came up, leave a retro "
                    "note on the release (note) on what made it. Nothing else to do.");

    EXPECT_EQ(git(project, {"rev-parse", "main"}), head);
    EXPECT_EQ(git(project, {"rev-parse", "v1.5.0^{commit}"}), head);
    EXPECT_EQ(git(project, {"cat-file", "-t", "v1.5.0"}), "tag");
    EXPECT_EQ(git(project, {"tag", "-l", "--format=%(contents:subject)", "v1.5.0"}), "Release 1.5.0");
    const Release out = fetched(releaseID);
    EXPECT_TRUE(out.isReleased());
    EXPECT_EQ(out.releasedCommit, head);
    EXPECT_FALSE(out.environmentID);
    EXPECT_EQ(eventDetails(releaseID, EventKind::released), std::vector<std::string>{"v1.5.0"});
    for (const Built &built : {login, cart}) {
        EXPECT_EQ(eventDetails(built.epic.id, EventKind::released), std::vector<std::string>{"in v1.5.0"});
        EXPECT_FALSE(branchExists(*built.environment.branch));
        EXPECT_FALSE(fs::exists(built.environment.path));
        EXPECT_FALSE(runTask(store().fetch<Environment>(built.environment.id))->isLive());
    }
    EXPECT_FALSE(branchExists("release/1.5.0"));
    EXPECT_FALSE(fs::exists(place.path));
    EXPECT_EQ(warnings(releaseID),
              std::vector<std::string>{"\u2018web\u2019 has no smoke command: what it deploys is not checked."});
}

TEST_F(ReleaseEngineTest, ReleasedRefusesInOrderAndChangesNothing)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Built cart = builtEpic("Cart totals", "cart.txt");
    // Ready, though its worktree is long gone.
    const Epic search = startedEpic("Search");
    runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), search.id, clock.now(), Party::quorl())));
    const Release planned = runTask(store().perform([&](StoreSession &session) {
        return createRelease(session, ReleaseKind::minor, {login.epic.id, cart.epic.id, search.id});
    }));
    EXPECT_EQ(releasedRefusal(planned), "released: this release has not been branched; it waits to start.");
    runTask(engine().startRelease(planned.id));
    begin();
    Release begun = fetched(planned.id);
    const Environment place = *runTask(store().fetch<Environment>(*begun.environmentID));
    const fs::path folder = place.path;

    // Tracked changes: five lines shown, untracked files left out.
    writeFileAtomically(folder / "untracked.txt", "new\n");
    for (int n = 1; n <= 7; ++n) {
        writeFileAtomically(folder / ("f" + std::to_string(n) + ".txt"), "one\n");
        git(folder, {"add", "f" + std::to_string(n) + ".txt"});
    }
    git(folder, {"commit", "-q", "-m", "Files"});
    for (int n = 1; n <= 7; ++n)
        writeFileAtomically(folder / ("f" + std::to_string(n) + ".txt"), "two\n");
    EXPECT_EQ(releasedRefusal(begun), "released: release/1.5.0 has changes not committed in " + place.path
                                          + ": M f1.txt, M f2.txt, M f3.txt, M f4.txt, M f5.txt. Commit them, then "
                                            "call released.");
    git(folder, {"commit", "-q", "-am", "Two"});

    // Missing epics in position order, then main moved.
    EXPECT_EQ(releasedRefusal(begun), "released: not every epic is in release/1.5.0: \u2018Login screen\u2019 ("
                                          + *login.environment.branch + "), \u2018Cart totals\u2019 ("
                                          + *cart.environment.branch
                                          + "), \u2018Search\u2019 (no branch). Merge each, run the release tests, "
                                            "then call released.");
    mergeInto(begun, {login, cart});
    // The board reads the two merged in; the one without a branch reads
    // ready.
    const ReleasesSnapshot merged = runTask(ReleasesSnapshot::load(session->record(), project, clock.now()));
    EXPECT_EQ(merged.lastRelease, "1.4.2");
    ASSERT_TRUE(merged.entry(begun.id));
    EXPECT_EQ(merged.entry(begun.id)->progress(), "Minor \u00b7 2 of 3 merged");
    std::vector<std::string> states;
    for (const ReleasesSnapshot::Line &line : merged.entry(begun.id)->lines)
        states.push_back(line.state);
    EXPECT_EQ(states, (std::vector<std::string>{"Merged in", "Merged in", "Ready"}));
    EXPECT_TRUE(holds(releasedRefusal(begun), "not every epic is in release/1.5.0: \u2018Search\u2019 (no branch)."));
    for (const ReleaseEpic &link :
         runTask(store().perform([&](StoreSession &session) { return epicsOfRelease(session, begun.id); })))
        if (link.epicID == search.id)
            runTask(store().remove<ReleaseEpic>(link.id));
    writeFileAtomically(project / "hotfix.txt", "fix\n");
    git(project, {"add", "hotfix.txt"});
    git(project, {"commit", "-q", "-m", "Hotfix"});
    EXPECT_EQ(releasedRefusal(begun), "released: main has moved since release/1.5.0 was made, and the branch does not "
                                      "contain it. Merge main in, run the release tests again, then call released.");

    // A merge in progress.
    git(folder, {"merge", "-q", "--no-commit", "--no-ff", "main"});
    EXPECT_EQ(releasedRefusal(begun), "released: a merge is still in progress in " + place.path
                                          + "; resolve every path, commit, then call released.");
    git(folder, {"merge", "--abort"});

    // No worktree, then out: nothing was changed by any refusal.
    const std::string mainBefore = git(project, {"rev-parse", "main"});
    EXPECT_TRUE(git(project, {"tag", "--list", "v1.5.0"}).empty());
    Release unlinked = begun;
    unlinked.environmentID.reset();
    runTask(store().update(unlinked));
    EXPECT_EQ(releasedRefusal(begun), "released: the release has no worktree.");
    runTask(store().update(begun));
    EXPECT_FALSE(fetched(begun.id).isReleased());
    EXPECT_EQ(git(project, {"rev-parse", "main"}), mainBefore);
    runTask(store().perform([&](StoreSession &session) { released(session, begun.id, mainBefore); }));
    EXPECT_EQ(releasedRefusal(begun), "released: release 1.5.0 is already out.");
    LifecycleCaller stranger{QUuid::createUuid(), ConversationRole::releaseAgent,
                             ConversationAbout{ConversationAboutKind::epic, login.epic.id}, project};
    EXPECT_EQ(failureOf([&] {
                  runTask(releasedCall(engine().held(), stranger, ToolArguments("released", JSONValue::makeObject())));
              }),
              "released is the release agent's, about its release.");
}

TEST_F(ReleaseEngineTest, ASecondReleasedFinishesWhatAFailedRecordWriteLeft)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Release begun = mergedRelease(login);
    runSQL("CREATE TRIGGER refuse_out BEFORE UPDATE OF released_at ON releases WHEN NEW.released_at IS NOT NULL "
           "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    EXPECT_NE(
        failureOf([&] {
            runTask(releasedCall(engine().held(), agentOf(begun), ToolArguments("released", JSONValue::makeObject())));
        }),
        "");
    const std::string head = git(project, {"rev-parse", "main"});
    EXPECT_EQ(git(project, {"rev-parse", "v1.5.0^{commit}"}), head);
    EXPECT_TRUE(fetched(begun.id).isUnderWay());

    runSQL("DROP TRIGGER refuse_out;");
    // A tag of the version on another commit is refused, and the release
    // stays under way.
    const std::string first = git(project, {"rev-parse", "v1.4.2^{commit}"});
    git(project, {"tag", "-d", "v1.5.0"});
    git(project, {"tag", "-a", "v1.5.0", "-m", "Release 1.5.0", first});
    EXPECT_EQ(
        failureOf([&] {
            runTask(releasedCall(engine().held(), agentOf(begun), ToolArguments("released", JSONValue::makeObject())));
        }),
        "The tag v1.5.0 already exists; a version goes out once.");
    EXPECT_TRUE(fetched(begun.id).isUnderWay());

    git(project, {"tag", "-d", "v1.5.0"});
    git(project, {"tag", "-a", "v1.5.0", "-m", "Release 1.5.0", head});
    const JSONValue result
        = runTask(releasedCall(engine().held(), agentOf(begun), ToolArguments("released", JSONValue::makeObject())));
    EXPECT_EQ(result["commit"].string(), head);
    EXPECT_TRUE(fetched(begun.id).isReleased());
    EXPECT_EQ(git(project, {"rev-parse", "v1.5.0^{commit}"}), head);
    EXPECT_FALSE(branchExists("release/1.5.0"));
    EXPECT_FALSE(branchExists(*login.environment.branch));
}


TEST_F(ReleaseEngineTest, AReleaseWorktreeThatWillNotCloseIsNotedAndHousekeepingClosesIt)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Release begun = mergedRelease(login);
    const Environment place = *runTask(store().fetch<Environment>(*begun.environmentID));
    runSQL("CREATE TRIGGER refuse_close BEFORE UPDATE OF status ON environments WHEN NEW.status = 'removing' AND "
           "NEW.in_use_by_kind = 'release' BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    const JSONValue answer
        = runTask(releasedCall(engine().held(), agentOf(begun), ToolArguments("released", JSONValue::makeObject())));

    // Out, with its epic cleaned up; the release's worktree is left, noted,
    // and the agent is not told it is gone.
    const std::string note = answer["note"].string().value_or("");
    EXPECT_NE(note.find("; Quorl could not remove this worktree, and noted it for the person."), std::string::npos)
        << note;
    EXPECT_EQ(note.find("are gone"), std::string::npos) << note;
    EXPECT_TRUE(fetched(begun.id).isReleased());
    EXPECT_FALSE(branchExists(*login.environment.branch));
    EXPECT_TRUE(fs::exists(place.path));
    const std::vector<std::string> noted = findings();
    EXPECT_NE(std::find(noted.begin(), noted.end(), "Environment " + std::to_string(place.index) + " could not be closed"),
              noted.end());
    EXPECT_NE(std::find(noted.begin(), noted.end(), "Release 1.5.0's worktree or branch was left behind"), noted.end());

    runSQL("DROP TRIGGER refuse_close;");
    runTask(engine().housekeeping());
    EXPECT_FALSE(fs::exists(place.path));
    EXPECT_FALSE(runTask(store().fetch<Environment>(place.id))->isLive());
}

TEST_F(ReleaseEngineTest, ARefusedLinkOrAStrayWorktreeLeavesNothingForTheNextTick)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Release started = startedRelease({login.epic.id});
    // The record refuses to link the new environment, as it does when the
    // epic stopped being ready meanwhile.
    runSQL("CREATE TRIGGER refuse_link BEFORE UPDATE OF environment_id ON releases WHEN NEW.environment_id IS NOT "
           "NULL BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    begin();
    EXPECT_FALSE(fetched(started.id).isUnderWay());
    EXPECT_EQ(warnings(started.id), std::vector<std::string>{"It could not start: Record write failed: the disk is full"});
    EXPECT_FALSE(branchExists("release/1.5.0"));
    for (const Environment &environment : liveEnvironments())
        EXPECT_NE(environment.inUseByKind, EnvironmentUserKind::release);

    // A worktree an older run left on the branch is taken away first.
    git(project, {"worktree", "add", "-q", "-b", "release/1.5.0", (project.parent_path() / "stray").string(), "main"});
    runSQL("DROP TRIGGER refuse_link;");
    begin();
    const Release begun = fetched(started.id);
    ASSERT_TRUE(begun.isUnderWay());
    EXPECT_EQ(runTask(store().fetch<Environment>(*begun.environmentID))->branch, "release/1.5.0");
    EXPECT_FALSE(fs::exists(project.parent_path() / "stray"));
    EXPECT_EQ(warnings(started.id).size(), 1u);

    // A stop while the beginning runs: no warning, nothing left.
    runTask(engine().stopRelease(begun.id));
    runTask(engine().startRelease(begun.id));
    drive();
    runTask(engine().stopRelease(begun.id));
    EXPECT_EQ(engine().releaseBeginningsRunning(), 0u);
    const Release stopped = fetched(begun.id);
    EXPECT_FALSE(stopped.isStarted());
    EXPECT_FALSE(stopped.version);
    EXPECT_FALSE(stopped.environmentID);
    EXPECT_FALSE(branchExists("release/1.5.0"));
    EXPECT_EQ(warnings(started.id).size(), 1u);
    for (const Environment &environment : liveEnvironments())
        EXPECT_NE(environment.inUseByKind, EnvironmentUserKind::release);
}

TEST_F(ReleaseEngineTest, AWorktreeOnTheBranchThatHoldsUncommittedWorkIsKeptAndTheBeginningSaysWhy)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Release started = startedRelease({login.epic.id});
    const fs::path mine = project.parent_path() / "mine";
    git(project, {"worktree", "add", "-q", "-b", "release/1.5.0", mine.string(), "main"});
    writeFileAtomically(mine / "notes.txt", "my release notes\n");

    begin();
    EXPECT_FALSE(fetched(started.id).isUnderWay());
    EXPECT_EQ(warnings(started.id),
              std::vector<std::string>{"It could not start: The worktree at " + mine.string()
                                       + " has release/1.5.0 checked out and holds uncommitted work, which removing "
                                         "it would delete. Commit or discard the changes there, and the release "
                                         "begins again."});
    EXPECT_EQ(readWholeFile(mine / "notes.txt"), "my release notes\n");
    EXPECT_TRUE(branchExists("release/1.5.0"));

    fs::remove(mine / "notes.txt");
    begin();
    EXPECT_TRUE(fetched(started.id).isUnderWay());
    EXPECT_FALSE(fs::exists(mine));
}

TEST_F(ReleaseEngineTest, AStopWhoseGateCannotBeCancelledSaysSoAndLeavesTheReleaseRunning)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Release started = startedRelease({login.epic.id});
    begin();
    const Release begun = fetched(started.id);
    ASSERT_TRUE(begun.isUnderWay());
    // The record cannot say which gate runs, so none can be told to stop.
    runSQL("ALTER TABLE gate_runs RENAME TO gate_runs_away;");
    std::string refusal;
    try {
        runTask(engine().stopRelease(begun.id));
    } catch (const QuorlError &error) {
        refusal = error.message();
    }
    EXPECT_TRUE(refusal.starts_with("The release's gate could not be stopped, so the release goes on: ")) << refusal;
    const Release still = fetched(begun.id);
    EXPECT_TRUE(still.isStarted());
    EXPECT_TRUE(still.isUnderWay());
    EXPECT_EQ(still.environmentID, begun.environmentID);

    runSQL("ALTER TABLE gate_runs_away RENAME TO gate_runs;");
    runTask(engine().stopRelease(begun.id));
    EXPECT_FALSE(fetched(begun.id).isStarted());
}

TEST_F(ReleaseEngineTest, AStopWhileTheSetupRunsClosesTheNewWorktreeAndTheNextTickBeginsCleanly)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Built cart = builtEpic("Cart totals", "cart.txt");
    const Built search = builtEpic("Search", "search.txt");
    // A release's setup holds until the test lets it go, so the stop comes
    // once the worktree is made and before the record links it.
    const fs::path held = project.parent_path() / "held";
    const fs::path go = project.parent_path() / "go";
    settings(R"({"quorl": {"setupCommand": "touch ../held; while [ ! -e ../go ]; do sleep 0.05; done"}})");
    const Release stopped = startedRelease({login.epic.id});
    const Release next = startedRelease({cart.epic.id});
    drive();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(held); }));

    // While it is being begun a tick still gives tonight's epic its release,
    // and begins nothing else.
    Epic marked = *runTask(store().fetch<Epic>(search.epic.id));
    marked.tonight = true;
    runTask(store().update(marked));
    drive();
    EXPECT_TRUE(runTask(store().perform(
        [&](StoreSession &session) { return releaseHolding(session, search.epic.id); })));
    EXPECT_EQ(engine().releaseBeginningsRunning(), 1u);
    EXPECT_FALSE(fetched(next.id).version);

    auto stopping = engine().stopRelease(stopped.id);
    writeFileAtomically(go, "");
    runTask(std::move(stopping));
    EXPECT_EQ(engine().releaseBeginningsRunning(), 0u);
    EXPECT_FALSE(fetched(stopped.id).isStarted());
    EXPECT_FALSE(fetched(stopped.id).environmentID);
    EXPECT_EQ(warnings(stopped.id), std::vector<std::string>{});
    EXPECT_FALSE(branchExists("release/1.5.0"));
    std::size_t made = 0;
    for (const Environment &environment : environments()) {
        if (environment.branch != "release/1.5.0")
            continue;
        ++made;
        EXPECT_FALSE(environment.isLive());
        EXPECT_FALSE(fs::exists(environment.path));
    }
    EXPECT_EQ(made, 1u);

    // The next started release takes the same version and branch.
    begin();
    const Release begun = fetched(next.id);
    ASSERT_TRUE(begun.isUnderWay());
    EXPECT_EQ(begun.version, "1.5.0");
    const Environment place = *runTask(store().fetch<Environment>(*begun.environmentID));
    EXPECT_EQ(place.branch, "release/1.5.0");
    EXPECT_TRUE(fs::exists(place.path));
    EXPECT_EQ(warnings(next.id), std::vector<std::string>{});
}

TEST_F(ReleaseEngineTest, AReadyEpicWhoseWorktreeWasDeletedIsWarnedOnceAndReleasesStillDrive)
{
    openReleases();
    const Built gone = builtEpic("Login screen", "login.txt");
    const Built moved = builtEpic("Cart totals", "cart.txt");
    const Built closed = builtEpic("Search", "search.txt");
    fs::remove_all(gone.environment.path);
    // A closed worktree is not looked at, whatever is left of its folder.
    Environment removed = *runTask(store().fetch<Environment>(closed.environment.id));
    removed.status = EnvironmentStatus::removed;
    runTask(store().update(removed));
    fs::remove_all(closed.environment.path);
    writeFileAtomically(fs::path(moved.environment.path) / "late.txt", "late\n");
    git(moved.environment.path, {"add", "late.txt"});
    git(moved.environment.path, {"commit", "-q", "-m", "Late"});
    const std::string head = git(moved.environment.path, {"rev-parse", "HEAD"});
    const Release started = startedRelease({moved.epic.id});

    begin();
    drive();
    const std::vector<std::string> told = warnings(gone.epic.id);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(holds(told[0], "Its worktree " + gone.environment.path + " could not be read")) << told[0];
    EXPECT_EQ(warnings(moved.epic.id),
              std::vector<std::string>{"A commit on its branch outside a story: " + head.substr(0, 7)
                                       + " after its gate went green on " + moved.head.substr(0, 7)
                                       + ". A release takes the branch as it is."});
    EXPECT_EQ(warnings(closed.epic.id), std::vector<std::string>{});
    EXPECT_TRUE(fetched(started.id).isUnderWay());
}

// The tick hands the release driving what it read of the record; a write
// since then must not leave the driving deciding on the old record.
TEST_F(ReleaseEngineTest, DrivingReadsAgainWhatChangedSinceTheTickReadIt)
{
    openReleases();
    const Built tonight = builtEpic("Cart totals", "cart.txt");
    const Built moved = builtEpic("Search", "search.txt");
    writeFileAtomically(fs::path(moved.environment.path) / "late.txt", "late\n");
    git(moved.environment.path, {"add", "late.txt"});
    git(moved.environment.path, {"commit", "-q", "-m", "Late"});
    const auto read = runTask(store().perform([](StoreSession &session) {
        auto tick = std::make_shared<ReleaseDrivingReads>();
        tick->epics = session.list<Epic>();
        tick->epicsMark = session.database().changeMark();
        tick->releaseTimes = epicReleaseTimes(session);
        tick->releaseTimesMark = session.database().changeMark();
        return std::shared_ptr<const ReleaseDrivingReads>(tick);
    }));
    // After the tick's read: one epic is marked for tonight, the other went out.
    Epic marked = *runTask(store().fetch<Epic>(tonight.epic.id));
    marked.tonight = true;
    runTask(store().update(marked));
    runTask(store().insert(Event(clock.now(), EventKind::released, EventSubjectKind::epic, moved.epic.id)));

    ProjectQueueSettings settings;
    settings.diskFloorGB = 1'000'000'000;
    std::vector<std::string> waits;
    runTask(engine().driveReleases(settings, waits, read));
    const std::optional<Release> holding = runTask(store().perform(
        [&](StoreSession &session) { return releaseHolding(session, tonight.epic.id); }));
    ASSERT_TRUE(holding);
    EXPECT_TRUE(holding->isStarted());
    // Released, it is no longer ready, so its moved branch is not warned about.
    EXPECT_EQ(warnings(moved.epic.id), std::vector<std::string>{});
}

TEST_F(ReleaseEngineTest, DrivingBeginsOneReadyStartedReleaseAtATime)
{
    openReleases();
    const Built ready = builtEpic("Login screen", "login.txt");
    const Built tonight = builtEpic("Cart totals", "cart.txt");
    const Epic building = startedEpic("Search");
    Epic marked = *runTask(store().fetch<Epic>(tonight.epic.id));
    marked.tonight = true;
    runTask(store().update(marked));
    // A release may hold an epic that stopped being ready since.
    const Release waiting = runTask(store().perform([&](StoreSession &session) {
        const Release made = createRelease(session, ReleaseKind::minor, {});
        session.insert(ReleaseEpic(made.id, building.id, 1));
        return made;
    }));
    runTask(engine().startRelease(waiting.id));
    const Release second = startedRelease({ready.epic.id});

    // Below the disk floor: one wait text, nothing begun; tonight's epic has
    // its own minor release, started by the person.
    const auto waits = drive(1'000'000'000);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(waits[0].starts_with("a release waits for disk: ")) << waits[0];
    EXPECT_EQ(engine().releaseBeginningsRunning(), 0u);
    const std::optional<Release> holding = runTask(store().perform(
        [&](StoreSession &session) { return releaseHolding(session, tonight.epic.id); }));
    ASSERT_TRUE(holding);
    EXPECT_TRUE(holding->isStarted());
    EXPECT_EQ(holding->kind, ReleaseKind::minor);

    // The earlier release waits for its epic; the later, ready one is begun.
    begin();
    EXPECT_FALSE(fetched(waiting.id).version);
    // The waiting release keeps its place in the numbering.
    EXPECT_EQ(fetched(second.id).version, "1.6.0");
    // While it is under way nothing else is begun, tonight's included.
    begin();
    EXPECT_FALSE(fetched(holding->id).version);
    EXPECT_EQ(warnings(second.id), std::vector<std::string>{});
}

TEST_F(ReleaseEngineTest, ABegunAgainReleaseTellsItsLiveAgentAndAGoneAgentIsWarnedOnce)
{
    openReleases();
    const Built login = builtEpic("Login screen", "login.txt");
    const Release started = startedRelease({login.epic.id});
    begin();
    const Release first = fetched(started.id);
    ASSERT_TRUE(first.agentConversationID);
    sentTurns(*first.agentConversationID);

    runTask(engine().stopRelease(first.id));
    runTask(engine().startRelease(first.id));
    begin();
    const Release again = fetched(first.id);
    EXPECT_EQ(again.agentConversationID, first.agentConversationID);
    ASSERT_TRUE(waitUntil([&] { return turns(*first.agentConversationID).size() >= 2; }));
    const std::string told = turns(*first.agentConversationID).back();
    EXPECT_TRUE(holds(told, "kind=\"release\"")) << told;
    EXPECT_TRUE(holds(told, "Release 1.5.0 started again after a stop, on a new branch from main: what you did on the "
                            "last one is gone.\n\nYou run release 1.5.0"))
        << told;
    EXPECT_EQ(runTask(store().list<RoleConversation>()).size(), 1u);

    // Its agent gone and its worktree with it: every tick tries again, and
    // the release is warned once.
    Release lost = again;
    lost.agentConversationID.reset();
    runTask(store().update(lost));
    Environment closed = *runTask(store().fetch<Environment>(*again.environmentID));
    closed.status = EnvironmentStatus::removed;
    runTask(store().update(closed));
    drive();
    drive();
    EXPECT_EQ(warnings(first.id), std::vector<std::string>{"Its release agent could not start: Release 1.5.0 has no "
                                                           "worktree to run in."});
}

} // namespace
} // namespace quorl::testing
