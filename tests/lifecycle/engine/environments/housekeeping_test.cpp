#include "core/files/file_access.h"
#include "git_in_folder.h"
#include "housekeeping_fixture.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/project_commands.h"
#include "record/queries/person_queries.h"
#include "record/releases/release.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/types/show.h"
#include "record_builders.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string failedCheck = "Housekeeping could not finish this check and went on with the next one.";

class HousekeepingPassTest : public HousekeepingTest {
protected:
    std::vector<Finding> pass() { return runTask(engine().housekeeping()); }
    // The cleanup findings; the setup checks write findings of their own.
    std::vector<Finding> findings()
    {
        std::vector<Finding> all = runTask(store().list<Finding>());
        std::erase_if(all, [](const Finding &finding) { return finding.kind != FindingKind::cleanup; });
        return all;
    }
    static std::vector<std::string> whats(const std::vector<Finding> &found)
    {
        std::vector<std::string> texts;
        for (const Finding &finding : found)
            texts.push_back(finding.what);
        return texts;
    }
    long reloads() const
    {
        return std::count(wiring.log->begin(), wiring.log->end(), std::string("keeper reload"));
    }
    Environment environment(std::int64_t index, const fs::path &path, EnvironmentMode mode,
                            std::optional<EnvironmentUserKind> kind, std::optional<QUuid> user)
    {
        Environment made = environmentRecord(index, path.string());
        made.mode = mode;
        made.inUseByKind = kind;
        made.inUseByID = user;
        return runTask(store().insert(std::move(made)));
    }
};

TEST_F(HousekeepingPassTest, NotesOrphanWorktreesOfTheWorktreeAreaThatTheRecordDoesNotUse)
{
    worktree(home / "shop-x", "stray/x");
    worktree(home / "shop-live", "story/live");
    worktree(home / "other-y", "stray/y");
    fs::create_directory_symlink(home / "shop-live", home / "live-link");
    environment(1, home / "live-link", EnvironmentMode::worktree, std::nullopt, std::nullopt);

    const std::vector<Finding> first = pass();
    ASSERT_EQ(first.size(), 1u) << ::testing::PrintToString(whats(first));
    EXPECT_EQ(first[0].what, "Orphan worktree shop-x");
    EXPECT_EQ(first[0].why, "No environment or prototype in the record uses it; Quorl did not make it or lost it.");
    EXPECT_EQ(first[0].where, (home / "shop-x").string());
    EXPECT_EQ(first[0].kind, FindingKind::cleanup);
    EXPECT_EQ(first[0].status, FindingStatus::open);
    EXPECT_FALSE(first[0].foundBy);

    // With a worktree directory only the worktrees inside it count.
    settings(R"({"worktreeDirectory": ".worktrees"})");
    worktree(project / ".worktrees" / "y", "stray/inside");
    worktree(home / "shop-z", "stray/z");
    EXPECT_EQ(whats(pass()), std::vector<std::string>{"Orphan worktree y"});

    // Nothing changed: nothing noted, and the stretch keeper is not asked.
    const long before = reloads();
    EXPECT_TRUE(pass().empty());
    EXPECT_EQ(reloads(), before);
    EXPECT_EQ(findings().size(), 2u);
}

TEST_F(HousekeepingPassTest, ClosesTheWorktreeEnvironmentsWhoseWorkIsFinishedAndNoOthers)
{
    const Item shipped = item("Shipped", Resolution::story);
    merged(shipped.id);
    const Item building = item("Building", Resolution::story);
    const Epic out = epic("Out", std::nullopt);
    released(out.id);
    const Epic open = epic("Open", std::nullopt);
    const auto release = [&](std::optional<Date> started, std::optional<Date> released) {
        Release made = releaseRecord(started ? std::optional<std::string>("1.0.0") : std::nullopt);
        made.startedAt = started;
        made.releasedAt = released;
        if (released)
            made.releasedCommit = std::string(40, 'a');
        return runTask(store().insert(std::move(made)));
    };
    const Release deleted = release(clock.now(), std::nullopt);
    runTask(store().remove<Release>(deleted.id));
    const Release underWay = release(clock.now(), std::nullopt);
    const Release done = release(clock.now(), clock.now());
    const Release stopped = release(std::nullopt, std::nullopt);
    const Item idea = item("Idea", std::nullopt);

    struct Case {
        const char *slug;
        EnvironmentUserKind kind;
        QUuid user;
        std::optional<std::string> reason;
    };
    const std::vector<Case> cases{
        {"shipped", EnvironmentUserKind::item, shipped.id, "Its story is merged."},
        {"building", EnvironmentUserKind::item, building.id, std::nullopt},
        {"out", EnvironmentUserKind::epic, out.id, "Its epic is released."},
        {"open", EnvironmentUserKind::epic, open.id, std::nullopt},
        {"deleted", EnvironmentUserKind::release, deleted.id, "Its release was deleted."},
        {"under-way", EnvironmentUserKind::release, underWay.id, std::nullopt},
        {"done", EnvironmentUserKind::release, done.id, "Its release is out."},
        {"stopped", EnvironmentUserKind::release, stopped.id, "Its release was stopped."},
        {"idea", EnvironmentUserKind::prototype, idea.id, std::nullopt},
    };
    const ProjectCommands commands = ProjectCommands::load(project);
    std::vector<Environment> made;
    for (const Case &test : cases)
        made.push_back(runTask(engine().createEnvironment(test.slug, std::nullopt, std::nullopt,
                                                          LifecycleEngine::EnvironmentUser{test.kind, test.user},
                                                          commands))
                           .environment);
    // The project checkout is never closed here, whatever its user did.
    const Environment checkout
        = environment(0, project, EnvironmentMode::checkout, EnvironmentUserKind::item, shipped.id);

    const std::vector<Finding> noted = pass();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].slug);
        const Environment now = *runTask(store().fetch<Environment>(made[index].id));
        EXPECT_EQ(now.status == EnvironmentStatus::removed, cases[index].reason.has_value());
        EXPECT_EQ(fs::exists(made[index].path), !cases[index].reason);
        const std::string closed = "Closed environment " + std::to_string(made[index].index) + ": ";
        const auto summary = std::find_if(noted.begin(), noted.end(), [&](const Finding &finding) {
            return finding.what.starts_with(closed);
        });
        ASSERT_EQ(summary != noted.end(), cases[index].reason.has_value());
        if (summary != noted.end()) {
            EXPECT_EQ(summary->why, *cases[index].reason);
        }
    }
    EXPECT_EQ(runTask(store().fetch<Environment>(checkout.id))->status, EnvironmentStatus::up);
    EXPECT_TRUE(fs::exists(project / "README.md"));
}

TEST_F(HousekeepingPassTest, NotesTheDiskOnlyStrictlyBelowTheFloorAndOnceWhateverItsStatus)
{
    settings(R"({"quorl": {"diskFloorGB": 20}})");
    wiring.freeKB = 20'971'520;
    EXPECT_TRUE(pass().empty());

    wiring.freeKB = 20'971'519;
    const std::vector<Finding> noted = pass();
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].what, "Disk under the floor");
    EXPECT_EQ(noted[0].why, "20 GB free, floor 20 GB; no new environment fits.");
    EXPECT_EQ(noted[0].where, "environments");

    wiring.freeKB = 7'864'320;
    for (const FindingStatus status : {FindingStatus::proposed, FindingStatus::done, FindingStatus::dismissed}) {
        Finding moved = findings().front();
        moved.status = status;
        moved.doneAt = status == FindingStatus::done ? std::optional(clock.now()) : std::nullopt;
        runTask(store().update(std::move(moved)));
        EXPECT_TRUE(pass().empty()) << rawValue(status);
    }
    // A floor whose size in KB no 64-bit number holds still compares.
    settings(R"({"quorl": {"diskFloorGB": 9223372036854775807}})");
    EXPECT_TRUE(pass().empty());
    EXPECT_EQ(findings().size(), 1u);
}

TEST_F(HousekeepingPassTest, NotesASlotHeldByAMergedStorysShowButNeitherAQueuedShowNorOneOfAGoneStory)
{
    Surface browser = surfaceRecord("Browser");
    browser.slots = 2;
    browser = runTask(store().insert(std::move(browser)));
    const RoleConversation developer = runTask(store().insert(conversationRecord()));
    const Item shown = item("Basket", Resolution::story);
    const Item gone = item("Till", Resolution::story);
    const Item queued = item("Receipt", Resolution::story);
    for (const Item *story : {&shown, &gone, &queued}) {
        merged(story->id);
        clock.advance(1s);
        runTask(store().insert(showRecord(story->id, browser.id, developer.id, "Looks right")));
    }
    runTask(store().remove<Item>(gone.id));

    const std::vector<Finding> noted = pass();
    ASSERT_EQ(noted.size(), 1u) << ::testing::PrintToString(whats(noted));
    EXPECT_EQ(noted[0].what, "Browser still shows \u2018Basket\u2019");
    EXPECT_EQ(noted[0].why, "The story merged with the show unanswered; its slot is held until a verdict.");
    EXPECT_EQ(noted[0].where, "surfaces");
}

TEST_F(HousekeepingPassTest, BurnsWhatItMayAndNotesEveryFailingCheckOnceWhileTheLaterChecksRun)
{
    const Item dropped = item("Dropped idea", Resolution::wontDo);
    const Prototype held = prototype(dropped.id, PrototypeMode::scratch, home);
    clock.advance(1s);
    folderWith(state / "prototypes" / "scratch");
    const Prototype scratch = prototype(dropped.id, PrototypeMode::scratch, state / "prototypes" / "scratch");
    worktree(home / "shop-x", "stray/x");

    const std::vector<Finding> first = pass();
    ASSERT_EQ(first.size(), 3u) << ::testing::PrintToString(whats(first));
    EXPECT_EQ(first[0].what, "Quorl will not burn " + home.string() + ": it holds the project.");
    EXPECT_EQ(first[0].why, "Its item was dropped.");
    EXPECT_EQ(first[0].where, home.string());
    EXPECT_EQ(first[0].status, FindingStatus::open);
    EXPECT_EQ(first[1].what, "Burnt the prototype of \u2018Dropped idea\u2019");
    EXPECT_EQ(first[1].status, FindingStatus::done);
    EXPECT_TRUE(first[1].doneAt);
    EXPECT_EQ(first[2].what, "Orphan worktree shop-x");
    EXPECT_FALSE(stored(held.id)->burntAt);
    EXPECT_TRUE(stored(scratch.id)->burntAt);
    EXPECT_TRUE(fs::exists(project / "README.md"));
    EXPECT_FALSE(fs::exists(state / "prototypes" / "scratch"));

    // A settings file that cannot be read fails the burns, the orphans and
    // the disk check; each is noted once and the slot check still runs.
    settings("{ not json");
    Surface browser = runTask(store().insert(surfaceRecord("Browser")));
    const RoleConversation developer = runTask(store().insert(conversationRecord()));
    const Item basket = item("Basket", Resolution::story);
    merged(basket.id);
    runTask(store().insert(showRecord(basket.id, browser.id, developer.id, "Looks right")));
    const std::vector<Finding> second = pass();
    std::vector<std::pair<std::string, std::string>> noted;
    for (const Finding &finding : second)
        noted.emplace_back(finding.where, finding.why);
    const std::vector<std::pair<std::string, std::string>> expected{
        {home.string(), "Its item was dropped."},
        {"worktrees", failedCheck},
        {"surfaces", "The story merged with the show unanswered; its slot is held until a verdict."},
        {"environments", failedCheck},
    };
    EXPECT_EQ(noted, expected) << ::testing::PrintToString(whats(second));
    EXPECT_FALSE(stored(held.id)->burntAt);
    EXPECT_TRUE(pass().empty());
}

TEST_F(HousekeepingPassTest, PassesAskedForTogetherRunOnceAndShareTheOutcome)
{
    const Item dropped = item("Dropped idea", Resolution::wontDo);
    folderWith(state / "prototypes" / "a");
    const Prototype made = prototype(dropped.id, PrototypeMode::scratch, state / "prototypes" / "a");
    auto first = engine().housekeeping();
    auto second = engine().housekeeping();
    const std::vector<Finding> one = runTask(std::move(first));
    const std::vector<Finding> other = runTask(std::move(second));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one, other);
    EXPECT_EQ(findings().size(), 1u);
    EXPECT_TRUE(stored(made.id)->burntAt);
    // Once it has ended, the next request runs a pass of its own.
    EXPECT_TRUE(pass().empty());
}

// The engine of a session that runs its queue arms the pass at its start.
class HousekeepingTimerTest : public HousekeepingTest {
protected:
    void SetUp() override
    {
        wiring.housekeeping = true;
        gitProject();
        openProject(true);
    }
    Prototype dropped(const std::string &name)
    {
        folderWith(state / "prototypes" / name);
        return prototype(item(name, Resolution::wontDo).id, PrototypeMode::scratch, state / "prototypes" / name);
    }
    bool burnt(const Prototype &made) { return stored(made.id)->burntAt.has_value(); }
    // Lets a pass that the clock started run to its end.
    bool burns(const Prototype &made)
    {
        return waitUntil([&] { return burnt(made); });
    }
    // The pass burns the prototype once the clock has moved `before` and
    // then `rest` on, and not before. The pass goes on with its later checks
    // after the burn, and the timer's next wait starts only when it ends, so
    // this returns once it has ended: a clock moved before that, on a busy
    // machine, would be counted from the end instead.
    void burnsAfter(const Prototype &made, Duration before, Duration rest)
    {
        clock.advance(before);
        settle();
        EXPECT_FALSE(burnt(made));
        clock.advance(rest);
        EXPECT_TRUE(burns(made));
        runTask(engine().housekeeping());
        settle();
    }
    void settle()
    {
        for (int turn = 0; turn < 50; ++turn)
            QCoreApplication::processEvents();
    }
};

TEST_F(HousekeepingTimerTest, PassesFifteenSecondsAfterTheStartThenHourlyUntilTheEngineStops)
{
    const Prototype a = dropped("a");
    clock.advance(14s);
    settle();
    EXPECT_FALSE(burnt(a));
    clock.advance(1s);
    // A review asked for while the timer's pass runs gets that pass's outcome.
    const std::vector<Finding> reviewed = runTask(engine().housekeeping());
    ASSERT_EQ(reviewed.size(), 1u);
    EXPECT_EQ(reviewed[0].where, (state / "prototypes" / "a").string());
    EXPECT_TRUE(burnt(a));

    burnsAfter(dropped("b"), 3599s, 1s);

    // A pass that fails becomes the session's issue, and the timer goes on.
    runSQL("CREATE TRIGGER refuse_findings BEFORE INSERT ON housekeeping BEGIN SELECT RAISE(ABORT, 'no room'); END");
    worktree(home / "shop-x", "stray/x");
    clock.advance(3600s);
    ASSERT_TRUE(waitUntil([&] { return session->issue().has_value(); }));
    EXPECT_TRUE(session->issue()->starts_with("Housekeeping could not run: ")) << *session->issue();
    runSQL("DROP TRIGGER refuse_findings");

    // Armed anew, the first job is gone and only the second passes.
    engine().scheduleHousekeeping(60, 5);
    engine().scheduleHousekeeping(60, 10);
    burnsAfter(dropped("c"), 5s, 5s);

    engine().stop();
    const Prototype d = dropped("d");
    clock.advance(2h);
    settle();
    EXPECT_FALSE(burnt(d));
}

// A session that does not run its queue never arms the pass, even for an
// engine that would keep house.
class QuietSessionTest : public HousekeepingTest {
protected:
    QuietSessionTest() { wiring.housekeeping = true; }
};

TEST_F(QuietSessionTest, NeverPassesByItself)
{
    folderWith(state / "prototypes" / "a");
    const Prototype made = prototype(item("a", Resolution::wontDo).id, PrototypeMode::scratch, state / "prototypes" / "a");
    clock.advance(2h);
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(stored(made.id)->burntAt);
}

} // namespace
} // namespace quorl::testing
