#include "app/app_log.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/engine/releases/releases_snapshot.h"
#include "lifecycle/engine/tools/release_tools.h"
#include "pick_up_fixture.h"
#include "record/operations/finding_operations.h"
#include "record/queries/stage_completion.h"
#include "record/releases/deployment.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_deployment.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_progression_operations.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <sstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

TEST(ReleaseShellWord, QuotesAllButTheSafeSet)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"release/1.4.0", "release/1.4.0"},
        {"a-Z_0.9:@%+=,", "a-Z_0.9:@%+=,"},
        {"/tmp/My App", "'/tmp/My App'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
        {"caf\u00e9", "'caf\u00e9'"},
        {"$HOME", "'$HOME'"},
    };
    for (const auto &[text, word] : cases)
        EXPECT_EQ(LifecycleEngine::shellWord(text), word) << text;
}

// A release of the record with its epics, deployments and release gate as
// the test sets them, for the texts the release agent is given and the
// releases snapshot.
class ReleaseTextsTest : public PickUpTest {
protected:
    void SetUp() override { openEngine(); }

    Epic epic(const std::string &title, const std::string &leading, std::optional<std::string> branch)
    {
        Epic made = epicRecord(title);
        made.id = fixedID(leading);
        if (branch) {
            Environment place = environmentRecord(nextIndex++, "/work/" + title);
            place.branch = branch;
            made.environmentID = runTask(store().insert(place)).id;
        }
        return runTask(store().insert(made));
    }

    // A begun release at 1.5.0 in /work/rel-1 on release/1.5.0, holding the
    // epics in order and running the named deployments.
    Release release(const std::vector<QUuid> &epics, ReleaseDeploys deploys,
                    const std::vector<std::string> &deploymentNames)
    {
        const Release planned = runTask(store().perform(
            [](StoreSession &session) { return createRelease(session, ReleaseKind::minor, {}); }));
        std::int64_t position = 1;
        for (const QUuid &id : epics)
            runTask(store().insert(ReleaseEpic(planned.id, id, position++)));
        std::vector<QUuid> running;
        for (const Deployment &deployment : runTask(store().list<Deployment>()))
            if (std::find(deploymentNames.begin(), deploymentNames.end(), deployment.name) != deploymentNames.end())
                running.push_back(deployment.id);
        runTask(store().perform([&](StoreSession &session) { setDeployments(session, running, planned.id); }));
        Release release = *runTask(store().fetch<Release>(planned.id));
        release.deploys = deploys;
        release.version = "1.5.0";
        release.baseCommit = "abcdef0123456789";
        release.startedAt = clock.now();
        return runTask(store().update(release));
    }

    Environment place(std::optional<std::string> ports = std::nullopt)
    {
        Environment environment = environmentRecord(7, "/work/rel-1/");
        environment.branch = "release/1.5.0";
        environment.ports = std::move(ports);
        environment.setupLogPath = "/logs/setup-7.log";
        return environment;
    }

    void deployment(const std::string &name, const std::string &deploy, std::optional<std::string> smoke,
                    std::optional<std::string> cwd)
    {
        runTask(store().perform([=](StoreSession &session) {
            setDeployment(session, name, deploy, smoke, std::nullopt, std::nullopt);
        }));
        // Folders outside the worktree come only from records older than
        // the tool's check, so they are written straight into the row.
        if (cwd)
            for (Deployment row : runTask(store().list<Deployment>()))
                if (row.name == name) {
                    row.cwd = cwd;
                    runTask(store().update(row));
                }
    }

    std::string instructions(const Release &release, std::optional<WorkspaceProcess::Run> setup = std::nullopt,
                             std::optional<std::string> ports = std::nullopt)
    {
        return runTask(engine().releaseInstructions(release, place(std::move(ports)), std::move(setup)));
    }

    // The lines from the deploy step to the last step, both left out.
    static std::vector<std::string> deployLines(const std::string &text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("4. "))
                break;
            if (inside)
                lines.push_back(line);
            if (line.starts_with("3. "))
                inside = true;
        }
        return lines;
    }

    std::int64_t nextIndex = 1;
};

TEST_F(ReleaseTextsTest, TheInstructionsReadAsWritten)
{
    const Epic login = epic("Login screen", "e1", "epic/login-screen-0000e1");
    const Epic cart = epic("Cart totals", "e2", std::nullopt);
    runTask(store().insert(testRecord("api suite")));
    runTask(store().insert(testRecord("ui smoke")));
    deployment("web deploy", "make deploy", std::string("curl -f localhost"), std::string("/srv/app"));
    deployment("docs", "make docs", std::nullopt, std::string("site"));
    deployment("api", "make api", std::string("make ping"), std::nullopt);
    const Release word = release({login.id, cart.id}, ReleaseDeploys::word, {"web deploy", "docs", "api"});
    WorkspaceProcess::Run failed;
    failed.status = 3;
    failed.lastOutput = "no such tool";

    const std::string expected =
        "You run release 1.5.0 from start to finish, in this worktree (/work/rel-1) on release/1.5.0, made from main "
        "at abcdef0. Quorl does nothing more with it until you call released.\n"
        "The worktree's setup FAILED (" + failed.failure() + "); log at /logs/setup-7.log. Tell the person in a "
        "line: it is a project setup bug.\n"
        "\n"
        "1. Merge each epic's branch in this order, each as a merge commit (git merge --no-ff <branch>):\n"
        "   1. Login screen \u00b7 epic 000000e1 \u00b7 epic/login-screen-0000e1\n"
        "   2. Cart totals \u00b7 epic 000000e2 \u00b7 no branch: its environment is gone\n"
        "   A conflict is yours: read_record the epics on each side first and keep what each meant. Only when their "
        "intents clash, ask the coordinator of the epic (ask, route coordinator, with epic).\n"
        "2. Run the release tests with run_gate, kind release: api suite, ui smoke. Fix on this branch what the "
        "merge broke and run them again; Quorl writes you each result.\n"
        "3. Deploy once the tests are green. If main has moved past abcdef0, merge it in and run the tests again "
        "first.\n"
        "   It deploys on the person's word: before the first deploy, ask them in one line (ask, route person, "
        "needed now): the tests are green, it goes to web deploy and docs and api. Deploy only on their yes.\n"
        "   For each deployment in order, run its deploy, then its smoke, in your shell with these variables set:\n"
        "   export QUORL_ENV_BRANCH=release/1.5.0 QUORL_ENV_INDEX=7 QUORL_ENV_PATH=/work/rel-1 QUORL_ENV_PORTS=4100-4109 "
        "QUORL_ENV_PROJECT=" + LifecycleEngine::shellWord(project.string()) + " QUORL_RELEASE_VERSION=1.5.0\n"
        "   - web deploy, in /srv/app, with QUORL_DEPLOYMENT='web deploy'\n"
        "     deploy: make deploy\n"
        "     smoke: curl -f localhost\n"
        "   - docs, in /work/rel-1/site, with QUORL_DEPLOYMENT=docs\n"
        "     deploy: make docs\n"
        "     smoke: none: nothing checks what it deployed, so say so in a line\n"
        "   - api, in /work/rel-1, with QUORL_DEPLOYMENT=api\n"
        "     deploy: make api\n"
        "     smoke: make ping\n"
        "4. When every epic is merged, the tests are green and every deployment deployed and smoked, commit what is "
        "left and call released. Quorl checks nothing is half merged and every epic is in, then moves main to this "
        "commit, tags v1.5.0, deletes the release's and the epics' branches and closes this worktree.\n"
        "\n"
        "A failure is yours to deal with here: retry it, fix it on this branch, or ask. What only the person can fix "
        "(credentials, a service down), tell them in a line and stop. If the epics should go out separately, say "
        "so: the person stops the release and changes its list. Never change an epic's branch or a deployment's "
        "commands.";
    EXPECT_EQ(instructions(word, failed, "4100-4109"), expected);

    // A setup that timed out with status 0 still failed; one that ran
    // cleanly, or none at all, adds nothing.
    WorkspaceProcess::Run timedOut;
    timedOut.timedOut = true;
    EXPECT_TRUE(holds(instructions(word, timedOut), "The worktree's setup FAILED ("));
    EXPECT_FALSE(holds(instructions(word, WorkspaceProcess::Run{}), "FAILED"));
    EXPECT_FALSE(holds(instructions(word), "FAILED"));
}

TEST_F(ReleaseTextsTest, TheDeployLinesFollowTheReleasesRuleAndDeployments)
{
    deployment("web", "make deploy", std::string("make smoke"), std::nullopt);
    const std::string block = "   For each deployment in order, run its deploy, then its smoke, in your shell with "
                              "these variables set:";
    struct Case {
        ReleaseDeploys deploys;
        bool withDeployment;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {ReleaseDeploys::green, false, {"   It goes to no deployment: main and its tag only."}},
        {ReleaseDeploys::word,
         false,
         {"   It deploys on the person's word: it has no deployments, so ask them in one line (ask, route person, "
          "needed now) before you call released: the tests are green, main moves to it.",
          "   It goes to no deployment: main and its tag only."}},
        {ReleaseDeploys::green, true, {"   It deploys when its tests pass: deploy without asking.", block}},
        {ReleaseDeploys::word,
         true,
         {"   It deploys on the person's word: before the first deploy, ask them in one line (ask, route person, "
          "needed now): the tests are green, it goes to web. Deploy only on their yes.",
          block}},
    };
    for (const Case &c : cases) {
        const Release one = release({}, c.deploys, c.withDeployment ? std::vector<std::string>{"web"}
                                                                     : std::vector<std::string>{});
        std::vector<std::string> lines = deployLines(instructions(one));
        if (c.withDeployment)
            lines.resize(std::min<std::size_t>(lines.size(), 2));
        EXPECT_EQ(lines, c.lines) << int(c.deploys) << c.withDeployment;
    }
    const Release none = release({}, ReleaseDeploys::green, {});
    EXPECT_TRUE(holds(instructions(none), "kind release: the release gate has no approved tests yet; ask the project "
                                          "manager (ask, route project_manager). Fix on this branch"));
}

TEST(ReleaseProgress, ReadsTheKindThenWhatItWaitsForOrHowFarItIs)
{
    using Entry = ReleasesSnapshot::Entry;
    using Line = ReleasesSnapshot::Line;
    const auto entry = [](bool started, bool underWay, std::optional<std::string> waiting,
                          std::vector<Line::Tone> tones) {
        Entry made;
        made.kind = ReleaseKind::minor;
        made.started = started;
        made.underWay = underWay;
        made.waiting = std::move(waiting);
        for (const Line::Tone tone : tones)
            made.lines.push_back(Line{QUuid::createUuid(), "An epic", 1, "Ready", tone});
        return made;
    };
    const std::vector<std::pair<Entry, std::string>> cases = {
        {entry(false, false, std::string("no epics yet"), {}), "Minor \u00b7 no epics yet"},
        {entry(false, false, std::nullopt, {Line::Tone::plain}), "Minor \u00b7 not started"},
        {entry(true, false, std::string("after 1.5.0"), {Line::Tone::plain}), "Minor \u00b7 after 1.5.0"},
        {entry(true, true, std::nullopt, {Line::Tone::merged, Line::Tone::merged, Line::Tone::plain}),
         "Minor \u00b7 2 of 3 merged"},
        {entry(true, false, std::nullopt, {Line::Tone::plain}), "Minor"},
    };
    for (const auto &[made, text] : cases)
        EXPECT_EQ(made.progress(), text);
}

TEST(ReleaseSegments, MarkTheStageWhereTheReleaseStands)
{
    using S = SegmentState;
    Release underWay(ReleaseKind::minor, ReleaseDeploys::word, std::string("1.5.0"));
    Release planned(ReleaseKind::minor, ReleaseDeploys::word);
    Release out(ReleaseKind::minor, ReleaseDeploys::word, std::string("1.4.0"));
    out.releasedAt = Date(std::chrono::seconds(100));
    GateRun red(GateKind::release, underWay.id, "abc", GateRequester::quorl, Date(), Date(), GateResult::red);
    struct Case {
        const Release *release;
        ReleaseStage stage;
        std::optional<GateRun> gate;
        bool question;
        std::vector<S> states;
        std::string deployLabel;
        int current;
    };
    const std::vector<Case> cases = {
        {&planned, ReleaseStage::planned, std::nullopt, false, {S::next, S::todo, S::todo, S::todo, S::todo}, "Deploy", 0},
        {&planned, ReleaseStage::build, std::nullopt, false, {S::done, S::next, S::todo, S::todo, S::todo}, "Deploy", 1},
        {&underWay, ReleaseStage::build, std::nullopt, false, {S::done, S::running, S::todo, S::todo, S::todo}, "Deploy", 1},
        {&underWay, ReleaseStage::tests, red, false, {S::done, S::done, S::failed, S::todo, S::todo}, "Deploy", 2},
        {&underWay, ReleaseStage::tests, std::nullopt, true, {S::done, S::done, S::current, S::todo, S::todo}, "Deploy", 2},
        {&underWay, ReleaseStage::deploy, std::nullopt, false, {S::done, S::done, S::done, S::running, S::todo}, "Deploy", 3},
        {&underWay, ReleaseStage::deploy, std::nullopt, true, {S::done, S::done, S::done, S::current, S::todo}, "Your word", 3},
        {&out, ReleaseStage::released, std::nullopt, true, {S::done, S::done, S::done, S::done, S::done}, "Deploy", -1},
    };
    for (const Case &c : cases) {
        const std::vector<StageSegment> segments = ReleasesSnapshot::segments(*c.release, c.stage, c.gate, c.question);
        ASSERT_EQ(segments.size(), 5u);
        std::vector<S> states;
        int current = -1;
        for (std::size_t n = 0; n < segments.size(); ++n) {
            states.push_back(segments[n].state);
            if (segments[n].isCurrent)
                current = int(n);
        }
        EXPECT_EQ(states, c.states) << int(c.stage);
        EXPECT_EQ(current, c.current) << int(c.stage);
        EXPECT_EQ(segments[3].label, c.deployLabel);
        EXPECT_EQ(segments[2].label, "Tests");
    }
}

TEST(ReleaseVersionBefore, GivesTheHighestKnownVersionBelow)
{
    ReleasesSnapshot snapshot;
    snapshot.lastRelease = "1.1.3";
    for (const char *version : {"1.2.0", "1.3.0"}) {
        ReleasesSnapshot::Entry entry;
        entry.version = version;
        snapshot.entries.push_back(entry);
    }
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"1.2.0", "1.1.3"}, {"1.3.0", "1.2.0"}, {"9.0.0", "1.3.0"}, {"1.1.3", std::nullopt}, {"soon", "1.1.3"}};
    for (const auto &[version, before] : cases)
        EXPECT_EQ(ReleasesSnapshot::versionBefore(version, snapshot), before) << version;
}

TEST_F(ReleaseTextsTest, TheSnapshotOrdersReleasesAndSaysWhatEachWaitsFor)
{
    // A built epic whose gate passed, one still building, and one in no
    // release yet.
    const auto built = [&](const std::string &title, const std::string &leading, bool gated) {
        Epic made = epic(title, leading, std::nullopt);
        made.signedOffAt = clock.now();
        made.buildStartedAt = clock.now();
        made = runTask(store().update(made));
        if (gated)
            runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), made.id, clock.now(), Party::quorl())));
        clock.advance(std::chrono::seconds(1));
        return made;
    };
    const Epic login = built("Login", "e1", true);
    const Epic search = built("Search", "e2", false);
    const Epic cart = built("Cart", "e3", true);
    const Epic loose = built("Loose", "e4", true);
    const Epic wishlist = built("Wishlist", "e5", true);
    deployment("web", "make deploy", std::nullopt, std::nullopt);

    const auto make = [&](std::vector<QUuid> epics) {
        return runTask(store().perform([epics](StoreSession &session) {
            const Release made = createRelease(session, ReleaseKind::minor, {});
            std::int64_t position = 1;
            for (const QUuid &id : epics)
                session.insert(ReleaseEpic(made.id, id, position++));
            return made;
        }));
    };
    const Release current = make({login.id});
    const Release blocked = make({search.id, cart.id});
    const Release empty = make({});
    const Release after = make({wishlist.id});
    runTask(store().perform([&](StoreSession &session) {
        warn(session, EventSubjectKind::release, current.id, "Before the start.", std::nullopt);
    }));
    clock.advance(std::chrono::seconds(1));
    for (const Release &release : {current, blocked, after}) {
        runTask(store().perform([&](StoreSession &session) { startRelease(session, release.id, Party::person()); }));
        clock.advance(std::chrono::seconds(1));
    }
    Release begun = *runTask(store().fetch<Release>(current.id));
    begun.version = "0.1.0";
    runTask(store().update(begun));
    runTask(store().perform([&](StoreSession &session) {
        warn(session, EventSubjectKind::release, current.id, "After the start.", std::nullopt);
    }));

    // Its release gate runs: skipped tests do not count, and the length runs
    // up to the snapshot's time.
    const GateRun run = runTask(
        store().insert(GateRun(GateKind::release, current.id, "abc", GateRequester::quorl, clock.now())));
    for (const TestResult result : {TestResult::passed, TestResult::failed, TestResult::skipped}) {
        const ProjectTest test = runTask(store().insert(testRecord("check " + std::to_string(int(result)))));
        runTask(store().insert(GateRunTest(run.id, test.id, result, std::nullopt, false)));
    }
    clock.advance(std::chrono::seconds(90));

    const ReleasesSnapshot snapshot = runTask(ReleasesSnapshot::load(session->record(), std::nullopt, clock.now()));
    ASSERT_EQ(snapshot.entries.size(), 4u);
    EXPECT_EQ(snapshot.entries[0].testsRun, 2);
    EXPECT_TRUE(snapshot.entries[0].testsRunning);
    EXPECT_EQ(snapshot.entries[0].testSeconds, 90.0);
    // With the clock set back past the run's start, the run has lasted no
    // time yet, never less.
    const ReleasesSnapshot setBack =
        runTask(ReleasesSnapshot::load(session->record(), std::nullopt, clock.now() - std::chrono::hours(1)));
    EXPECT_EQ(setBack.entries.at(0).testSeconds, 0.0);
    EXPECT_EQ(snapshot.entries[0].stage, ReleaseStage::tests);
    EXPECT_EQ(snapshot.entries[0].segments[2].state, SegmentState::running);
    EXPECT_EQ(snapshot.entries[0].id, current.id);
    EXPECT_EQ(snapshot.entries[0].column, ReleasesSnapshot::Entry::Column::releasing);
    EXPECT_EQ(snapshot.entries[0].warnings, std::vector<std::string>{"After the start."});
    EXPECT_EQ(snapshot.entries[0].progress(), "Minor \u00b7 0 of 1 merged");
    EXPECT_EQ(snapshot.entries[0].lines[0].state, "Ready");
    const ReleasesSnapshot::Entry &waiting = *snapshot.entry(blocked.id);
    EXPECT_EQ(waiting.waiting, "waiting for Search");
    EXPECT_EQ(waiting.lines[0].state, "Proposal \u00b7 not ready");
    EXPECT_EQ(waiting.lines[0].tone, ReleasesSnapshot::Line::Tone::waiting);
    EXPECT_EQ(waiting.version, "0.2.0");
    EXPECT_EQ(snapshot.entry(after.id)->waiting, "after 0.1.0");
    EXPECT_EQ(snapshot.entry(empty.id)->waiting, "no epics yet");
    EXPECT_EQ(snapshot.entry(empty.id)->progress(), "Minor \u00b7 no epics yet");
    EXPECT_TRUE(snapshot.entry(empty.id)->warnings.empty());
    ASSERT_EQ(snapshot.ready.size(), 1u);
    EXPECT_EQ(snapshot.ready[0].id, loose.id);
    EXPECT_EQ(snapshot.entriesIn(ReleasesSnapshot::Entry::Column::planned).size(), 3u);
    EXPECT_TRUE(snapshot.live.empty());
    EXPECT_FALSE(snapshot.lastRelease);

    // Out: every line released, its deployment live at its version.
    runTask(store().perform([&](StoreSession &session) { released(session, current.id, "abc"); }));
    const ReleasesSnapshot later = runTask(ReleasesSnapshot::load(session->record(), std::nullopt, clock.now()));
    const ReleasesSnapshot::Entry &out = later.entries.back();
    EXPECT_EQ(out.id, current.id);
    EXPECT_EQ(out.lines[0].state, "Released");
    EXPECT_EQ(out.lines[0].tone, ReleasesSnapshot::Line::Tone::merged);
    EXPECT_FALSE(out.waiting);
    EXPECT_EQ(later.live.size(), 1u);
    EXPECT_EQ(later.live.begin()->second, "0.1.0");
    EXPECT_EQ(later.entry(after.id)->waiting, std::nullopt);
}

TEST_F(ReleaseTextsTest, TheBoardKeepsItsSnapshotUnlessTheContentChanged)
{
    ReleasesBoardModel board(clock, hub);
    const std::shared_ptr<ProjectStore> store = session->record();
    runTask(board.load(store, std::nullopt));
    ASSERT_TRUE(board.snapshot());
    EXPECT_FALSE(board.issue());
    const Date first = board.snapshot()->now;

    // Equal content at a later time keeps the held snapshot and its time.
    clock.advance(std::chrono::seconds(30));
    runTask(board.load(store, std::nullopt));
    EXPECT_EQ(board.snapshot()->now, first);

    // A failure keeps the snapshot beside the issue; a success clears it.
    runSQL("ALTER TABLE releases RENAME TO releases_away;");
    runTask(board.load(store, std::nullopt));
    ASSERT_TRUE(board.issue());
    EXPECT_TRUE(board.issue()->starts_with("The record could not be read: ")) << *board.issue();
    EXPECT_TRUE(board.snapshot());
    runSQL("ALTER TABLE releases_away RENAME TO releases;");
    runTask(this->store().perform(
        [](StoreSession &session) { return createRelease(session, ReleaseKind::major, {}); }));
    runTask(board.load(store, std::nullopt));
    EXPECT_FALSE(board.issue());
    ASSERT_EQ(board.snapshot()->entries.size(), 1u);
    EXPECT_EQ(board.snapshot()->entries[0].version, "1.0.0");

    // An overtaken load changes nothing; no store clears both at once.
    auto overtaken = board.load(store, std::nullopt);
    runTask(board.load(nullptr, std::nullopt));
    EXPECT_FALSE(board.snapshot());
    EXPECT_FALSE(board.issue());
    runTask(std::move(overtaken));
    EXPECT_FALSE(board.snapshot());
    EXPECT_EQ(board.generation(), 6);
}

TEST_F(ReleaseTextsTest, TheShownBoardLoadsAtOnceAndOnEveryChange)
{
    // A record of its own, which no engine writes to behind the test's back.
    QTemporaryDir folder;
    const auto record = std::make_shared<ProjectStore>(fs::path(folder.path().toStdString()), QUuid::createUuid(),
                                                       hub, clock);
    // Each write waits until the hub has announced it, so a load it would
    // start has started.
    std::map<QObject *, int> announced;
    const NotificationHub::Subscription listening = hub.subscribe(
        std::string(ProjectStore::didChange), [&](QObject *sender) { ++announced[sender]; });
    const auto release = [&](ProjectStore &in) {
        const int before = announced[&in];
        runTask(in.perform([](StoreSession &session) { return createRelease(session, ReleaseKind::minor, {}); }));
        ASSERT_TRUE(waitUntil([&] { return announced[&in] > before; }));
    };
    ReleasesBoardModel board(clock, hub);
    board.shown(record, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return board.snapshot().has_value(); }));
    EXPECT_TRUE(board.snapshot()->entries.empty());
    EXPECT_EQ(board.generation(), 1);

    // The next load starts 5 s after the last one ended.
    clock.advance(std::chrono::milliseconds(4900));
    EXPECT_EQ(board.generation(), 1);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(board.generation(), 2);

    // Every change of its own record loads once; another record's do not.
    release(*record);
    ASSERT_TRUE(waitUntil([&] { return board.snapshot() && board.snapshot()->entries.size() == 1; }));
    EXPECT_EQ(board.generation(), 3);
    release(store());
    EXPECT_EQ(board.generation(), 3);

    // Hidden in the middle of its sleep, it loads no more.
    board.hidden();
    EXPECT_FALSE(board.keepingCurrent());
    clock.advance(std::chrono::seconds(10));
    release(*record);
    EXPECT_EQ(board.generation(), 3);
    EXPECT_EQ(board.snapshot()->entries.size(), 1u);
}

TEST_F(ReleaseTextsTest, TheReleaseGateChangesWholeOrNotAtAll)
{
    const ProjectTest api = runTask(store().insert(testRecord("api suite")));
    const ProjectTest ui = runTask(store().insert(testRecord("ui smoke")));
    ProjectTest old = testRecord("old check");
    old.gate = GateKind::release;
    old = runTask(store().insert(old));
    const ProjectTest draft = runTask(store().insert(testRecord("draft", TestStatus::discovered)));
    const LifecycleCaller manager{QUuid::createUuid(), ConversationRole::projectManager, std::nullopt, project};
    const auto gate = [&](std::vector<std::string> tests) {
        JSONValue list = JSONValue::makeArray();
        for (const std::string &test : tests)
            list.append(test);
        const JSONValue arguments =
            JSONValue::makeObject({{"fields", JSONValue::makeObject({{"tests", list}})}});
        return runTask(setReleaseGate(engine().held(), manager, ToolArguments("set_release_gate", arguments)));
    };
    const auto gates = [&] {
        std::map<std::string, bool> found;
        for (const ProjectTest &test : runTask(store().list<ProjectTest>()))
            found[test.name] = test.gate == GateKind::release;
        return found;
    };
    const std::map<std::string, bool> before = gates();

    EXPECT_EQ(failureOf([&] { gate({lower(api.id), lower(draft.id)}); }),
              "\u2018draft\u2019 is discovered; the release gate runs approved tests.");
    EXPECT_EQ(gates(), before);
    runSQL("CREATE TRIGGER refuse_gate BEFORE UPDATE OF gate ON tests WHEN NEW.name = 'ui smoke' BEGIN SELECT "
           "RAISE(ABORT, 'the disk is full'); END;");
    EXPECT_EQ(failureOf([&] { gate({lower(api.id), lower(ui.id)}); }), "Record write failed: the disk is full");
    EXPECT_EQ(gates(), before);
    runSQL("DROP TRIGGER refuse_gate;");

    const JSONValue named = gate({lower(ui.id), lower(api.id).substr(0, 8), lower(api.id)});
    ASSERT_EQ(named["tests"].array().size(), 2u);
    EXPECT_EQ(named["tests"].array()[0].string(), "api suite");
    EXPECT_EQ(named["tests"].array()[1].string(), "ui smoke");
    EXPECT_EQ(gates(), (std::map<std::string, bool>{{"api suite", true}, {"draft", false}, {"old check", false},
                                                    {"ui smoke", true}}));
    EXPECT_EQ(gate({})["tests"].string(), "every approved test");
    EXPECT_EQ(failureOf([&] {
                  runTask(setReleaseGate(
                      engine().held(), manager,
                      ToolArguments("set_release_gate", JSONValue::makeObject({{"fields", JSONValue::makeObject()}}))));
              }),
              "set_release_gate needs its tests: the ids of the approved tests it runs, or none for every approved "
              "test.");
}

TEST_F(ReleaseTextsTest, SetDeploymentAddsChangesAndRemovesOne)
{
    const LifecycleCaller manager{QUuid::createUuid(), ConversationRole::projectManager, std::nullopt, project};
    const auto set = [&](JSONValue arguments) {
        return runTask(
            setDeploymentTool(engine().held(), manager, ToolArguments("set_deployment", std::move(arguments))));
    };
    EXPECT_EQ(failureOf([&] { set(JSONValue::makeObject({{"name", "web"}})); }),
              "set_deployment needs what to set: deploy, smoke, cwd or position; or remove.");
    EXPECT_EQ(failureOf([&] { set(JSONValue::makeObject({{"name", "web"}, {"smoke", "make ping"}})); }),
              "\u2018web\u2019 is a new deployment and needs its deploy command.");
    const JSONValue made = set(JSONValue::makeObject({{"name", " web \n"}, {"deploy", "make deploy"}}));
    EXPECT_EQ(made["name"].string(), "web");
    EXPECT_EQ(made["position"].integer(), 1);
    EXPECT_TRUE(made["smoke"].isNull());
    EXPECT_EQ(made["note"].string(),
              "It has no smoke command, so what it deploys is not checked; give one with smoke.");
    const JSONValue smoked = set(JSONValue::makeObject({{"name", "web"}, {"smoke", "make ping"}}));
    EXPECT_EQ(smoked["smoke"].string(), "make ping");
    EXPECT_TRUE(smoked["note"].isNull());
    set(JSONValue::makeObject({{"name", "docs"}, {"deploy", "make docs"}, {"position", 1}}));
    EXPECT_EQ(failureOf([&] { set(JSONValue::makeObject({{"name", "web"}, {"cwd", "/srv/app"}})); }).empty(), false);
    const JSONValue removed = set(JSONValue::makeObject({{"name", "docs"}, {"remove", true}}));
    EXPECT_EQ(removed["removed"].string(), "docs");
    ASSERT_EQ(removed["deployments"].array().size(), 1u);
    EXPECT_EQ(removed["deployments"].array()[0].string(), "web");
    EXPECT_EQ(failureOf([&] { set(JSONValue::makeObject({{"name", "docs"}, {"remove", true}})); }),
              "There is no deployment called \u2018docs\u2019.");

    // A removal stays answered as written when what is left cannot be read
    // after it: the failed read goes to the log.
    set(JSONValue::makeObject({{"name", "docs"}, {"deploy", "make docs"}}));
    auto removing = setDeploymentTool(
        engine().held(), manager,
        ToolArguments("set_deployment", JSONValue::makeObject({{"name", "docs"}, {"remove", true}})));
    // Queued behind the removal, so it runs before the read that follows it.
    auto hiding = store().perform(
        [](StoreSession &session) { session.database().execute("ALTER TABLE deployments RENAME TO hidden;"); });
    const JSONValue unlisted = runTask(std::move(removing));
    runTask(std::move(hiding));
    runSQL("ALTER TABLE hidden RENAME TO deployments;");
    EXPECT_EQ(unlisted["removed"].string(), "docs");
    EXPECT_TRUE(unlisted["deployments"].isNull());
    const std::vector<Deployment> left = runTask(store().list<Deployment>());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "web");
    EXPECT_TRUE(holds(session->sharedLog()->tail(AppLog::memoryLines),
                      "set_deployment removed \u2018docs\u2019, but the deployments left could not be read: "));
}

} // namespace
} // namespace quorl::testing
