#include "core/quorl_error.h"
#include "environment_closing_fixture.h"
#include "lifecycle/engine/environments/isolation_proof.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>
#include <map>
#include <set>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

const std::string closedSentence = "Quorl closed this project's record before the call was answered.";

// Closes the record as the main thread is about to take a chosen
// resumption, counted from when it is armed. Every step the engine awaits
// (the record, git, a command, a thread of its own) resumes through one
// call queued to the application, so arming it at 1, 2, 3 … closes the
// record at each wait of the work in turn.
class CloseAtResumption final : public QObject {
public:
    explicit CloseAtResumption(std::function<void()> close) : m_close(std::move(close))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void arm(int at)
    {
        m_at = at;
        m_seen = 0;
        m_closed = false;
    }
    bool closed() const { return m_closed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_at > 0 && watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall
            && ++m_seen == m_at) {
            m_at = 0;
            m_closed = true;
            m_close();
        }
        return false;
    }

private:
    std::function<void()> m_close;
    int m_at = 0;
    int m_seen = 0;
    bool m_closed = false;
};

// Picking up, the isolation proof and closing an environment, the record
// closing at each of their waits. What they began they finish or take
// back: opened again, the project holds no environment still being made
// or up with no work in it, no worktree without its row, and nothing for
// housekeeping to find.
class BegunEnvironmentWorkTest : public EnvironmentClosingTest {
protected:
    BegunEnvironmentWorkTest()
    {
        settings(R"({"quorl": {"setupCommand": "echo QUORL_STACK=stack-$QUORL_ENV_INDEX", "stopCommand": ")"
                 + traced("stack") + R"(", "portBase": 3000, "portStride": 10}})");
        openEngine();
    }

    void closeRecord()
    {
        kept = session->record();
        session->setRecord(nullptr);
    }

    // How the work ended when the record closed at its `at`-th wait: the
    // sentence it failed with, empty when it succeeded; none when it had
    // ended before that wait.
    std::optional<std::string> closedAt(int at, const std::function<QCoro::Task<void>()> &work)
    {
        closer.arm(at);
        const std::string ended = failureOf([&] { runTask(work()); });
        const bool closed = closer.closed();
        closer.arm(0);
        if (kept)
            session->setRecord(std::exchange(kept, nullptr));
        if (!closed)
            return std::nullopt;
        return ended;
    }

    // Every environment is removed, with its folder gone, or up and held by
    // its story or epic; git lists no worktree but theirs.
    void expectNothingHalfDone()
    {
        const std::vector<Environment> all = environments();
        std::set<std::string> live;
        for (const Environment &environment : all) {
            if (environment.status == EnvironmentStatus::removed)
                continue;
            EXPECT_EQ(environment.status, EnvironmentStatus::up) << environment.path;
            EXPECT_TRUE(heldByItsWork(environment)) << environment.path << " is up with no work in it";
            live.insert(fs::weakly_canonical(environment.path).string());
        }
        // Work the record says is picked up has its environment.
        for (const Item &item : runTask(store().list<Item>()))
            if (item.developerConversationID)
                EXPECT_TRUE(item.environmentID && live.contains(pathOf(*item.environmentID))) << item.title;
        for (const Epic &epic : runTask(store().list<Epic>()))
            if (epic.pickedUpAt)
                EXPECT_TRUE(epic.environmentID && live.contains(pathOf(*epic.environmentID))) << epic.title;
        // A later pick-up of the same story makes its folder again.
        for (const Environment &environment : all)
            if (environment.status == EnvironmentStatus::removed
                && !live.contains(fs::weakly_canonical(environment.path).string()))
                EXPECT_FALSE(fs::exists(environment.path)) << environment.path;
        const std::string listed = git(project, {"worktree", "list", "--porcelain"});
        std::size_t at = 0;
        while ((at = listed.find("worktree ", at)) != std::string::npos) {
            const std::size_t end = listed.find('\n', at);
            const fs::path folder = listed.substr(at + 9, end == std::string::npos ? end : end - at - 9);
            at = end;
            if (fs::weakly_canonical(folder) != fs::weakly_canonical(project))
                EXPECT_TRUE(live.contains(fs::weakly_canonical(folder).string())) << folder << " has no live row";
        }
        EXPECT_EQ(runTask(engine().housekeeping()), std::vector<Finding>{});
    }

    std::string pathOf(const QUuid &environment)
    {
        return fs::weakly_canonical(runTask(store().fetch<Environment>(environment))->path).string();
    }

    bool heldByItsWork(const Environment &environment)
    {
        if (environment.inUseByKind == EnvironmentUserKind::item)
            return runTask(store().fetch<Item>(*environment.inUseByID))->environmentID == environment.id;
        if (environment.inUseByKind == EnvironmentUserKind::epic)
            return runTask(store().fetch<Epic>(*environment.inUseByID))->environmentID == environment.id;
        return false;
    }

    // A story environment with a service running in it and its story's
    // record pointing at it, as a merge leaves it to be closed.
    Environment servedEnvironment(const std::string &title)
    {
        const Environment made = storyEnvironment(title);
        Service web = serviceRecord("web");
        web.cwd = made.path;
        web.environmentID = made.id;
        web.stopCommand = traced("service " + title);
        runTask(store().insert(std::move(web)));
        return made;
    }

    std::vector<Service> runningServices() { return runTask(store().runningServices()); }

    std::shared_ptr<ProjectStore> kept;
    CloseAtResumption closer{[this] { closeRecord(); }};
};

struct BegunWork {
    std::string name;
    // What the work needs, made before the record may close; `turn` tells
    // the turns apart.
    std::function<void(int turn)> prepare;
    std::function<QCoro::Task<void>(int turn)> work;
    // What must hold once the record is open again, the work having ended
    // with `ended` (empty when it succeeded).
    std::function<void(int turn, const std::string &ended)> after;
};

// The table's driver: the record closes at the first wait of the work, then
// at the second in a new turn, and so on until the work ends before the
// record closes.
class BegunEnvironmentWork : public BegunEnvironmentWorkTest {
protected:
    // A pick-up the record holds stays; one it does not hold can be made
    // again.
    void pickUpAgain(const std::string &ended, bool held, const std::function<void()> &again)
    {
        EXPECT_TRUE(ended.empty() || ended == closedSentence) << ended;
        if (!held)
            EXPECT_EQ(failureOf(again), "");
    }

    const BegunWork &row(std::size_t which)
    {
        rows = {
            {"a story's pick-up",
             [this](int turn) {
                 // Of a picked-up epic, so that the pick-up also waits on the
                 // epic's plan, branch and coordinator.
                 if (turn == 1)
                     epicOfStories = runTask(engine().pickUpEpic(startedEpic("Shop").id)).environment.inUseByID;
                 stories.insert_or_assign(turn, story("Story " + std::to_string(turn), epicOfStories).id);
             },
             [this](int turn) -> QCoro::Task<void> { co_await engine().pickUpStory(stories.at(turn)); },
             [this](int turn, const std::string &ended) {
                 pickUpAgain(ended, runTask(store().fetch<Item>(stories.at(turn)))->developerConversationID.has_value(),
                             [&] { runTask(engine().pickUpStory(stories.at(turn))); });
             }},
            {"an epic's pick-up",
             [this](int turn) { epics.insert_or_assign(turn, startedEpic("Epic " + std::to_string(turn)).id); },
             [this](int turn) -> QCoro::Task<void> { co_await engine().pickUpEpic(epics.at(turn)); },
             [this](int turn, const std::string &ended) {
                 pickUpAgain(ended, runTask(store().fetch<Epic>(epics.at(turn)))->pickedUpAt.has_value(),
                             [&] { runTask(engine().pickUpEpic(epics.at(turn))); });
             }},
            {"the isolation proof", [](int) {},
             [this](int) -> QCoro::Task<void> { co_await engine().proveIsolation(); },
             [](int, const std::string &ended) { EXPECT_TRUE(ended.empty() || ended == closedSentence) << ended; }},
            {"an environment's close",
             [this](int turn) { closing.insert_or_assign(turn, servedEnvironment("Close " + std::to_string(turn))); },
             [this](int turn) -> QCoro::Task<void> {
                 co_await engine().closeEnvironment(closing.at(turn), "Its story is merged.", false);
             },
             [this](int turn, const std::string &ended) {
                 EXPECT_EQ(ended, "") << "a close once begun finishes";
                 EXPECT_EQ(stored(closing.at(turn)).status, EnvironmentStatus::removed);
                 EXPECT_EQ(runningServices(), std::vector<Service>{});
                 const std::vector<std::string> traced = trace();
                 EXPECT_NE(std::find(traced.begin(), traced.end(), "service Close " + std::to_string(turn)),
                           traced.end());
             }},
        };
        return rows.at(which);
    }

    void closeAtEachWait(const BegunWork &work)
    {
        int turn = 1;
        for (; turn < 400; ++turn) {
            SCOPED_TRACE(work.name + ", the record closed at wait " + std::to_string(turn));
            work.prepare(turn);
            const std::optional<std::string> ended = closedAt(turn, [&] { return work.work(turn); });
            if (!ended)
                break;
            work.after(turn, *ended);
            expectNothingHalfDone();
            if (HasFailure())
                break;
        }
        EXPECT_GT(turn, 3) << work.name << " never waited";
        EXPECT_LT(turn, 400) << work.name << " never ended";
    }

    std::vector<BegunWork> rows;
    std::optional<QUuid> epicOfStories;
    std::map<int, QUuid> stories;
    std::map<int, QUuid> epics;
    std::map<int, Environment> closing;
};

// Each row is a suite of its own, run in a process of its own: a row starts
// its work once per wait, and the four together take longer than one test
// may.
class BegunStoryPickUp : public BegunEnvironmentWork { };
class BegunEpicPickUp : public BegunEnvironmentWork { };
class BegunIsolationProof : public BegunEnvironmentWork { };
class BegunEnvironmentClose : public BegunEnvironmentWork { };

TEST_F(BegunStoryPickUp, CutShortAtEachWaitIsTakenBackAndPicksUpAgain)
{
    closeAtEachWait(row(0));
}

TEST_F(BegunEpicPickUp, CutShortAtEachWaitIsTakenBackAndPicksUpAgain)
{
    closeAtEachWait(row(1));
}

TEST_F(BegunIsolationProof, CutShortAtEachWaitFinishesOrTakesBackItsEnvironments)
{
    closeAtEachWait(row(2));
}

TEST_F(BegunEnvironmentClose, CutShortAtEachWaitFinishesAndStopsWhatRan)
{
    closeAtEachWait(row(3));
}

// A setup command still running when the record closes ends then: the
// environment it prepared is taken back at once, not when the command would
// have ended by itself.
TEST_F(BegunEnvironmentWorkTest, ASetupStillRunningWhenTheRecordClosesEndsWithIt)
{
    const fs::path started = places / "started";
    settings(R"({"quorl": {"setupCommand": "touch ')" + started.string() + R"('; exec sleep 30"}})");
    const QUuid id = story("Slow setup").id;
    std::optional<std::string> ended;
    const auto picking = [&]() -> QCoro::Task<void> {
        std::string sentence;
        try {
            co_await engine().pickUpStory(id);
        } catch (const QuorlError &error) {
            sentence = error.message();
        }
        ended = sentence;
    };
    QCoro::Task<void> running = picking();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(started); }));
    closeRecord();
    EXPECT_TRUE(waitUntil([&] { return ended.has_value(); })) << "the setup ran on";
    runTask(std::move(running));
    EXPECT_EQ(ended, closedSentence);

    session->setRecord(std::exchange(kept, nullptr));
    settings(R"({"quorl": {}})");
    expectNothingHalfDone();
    EXPECT_EQ(failureOf([&] { runTask(engine().pickUpStory(id)); }), "");
}

} // namespace
} // namespace quorl::testing
