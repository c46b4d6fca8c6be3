#include "core/files/file_access.h"
#include "record/setup/surface.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "support/wait_until.h"
#include "surface_commands_fixture.h"

#include <algorithm>
#include <csignal>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

bool holdsLine(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SurfaceChainTest : public SurfaceCommandsTest {
protected:
    // Notes its start, waits until the test makes the file "go", notes
    // its end.
    std::string gated() const
    {
        const std::string trace = "'" + traceFile.string() + "'";
        return "echo \"begin $QUORL_ENV_BRANCH\" >> " + trace + "; while [ ! -e '" + (places / "go").string()
               + "' ]; do sleep 0.05; done; echo \"end $QUORL_ENV_BRANCH\" >> " + trace;
    }
};

TEST_F(SurfaceChainTest, OneSurfacesWorkRunsInTurnWhileAnotherSurfacesRunsBeside)
{
    openEngine();
    const Surface phone = surface("Phone", 2, gated(), std::nullopt);
    const Surface browser = surface("Browser", 1, traced("other"), std::nullopt);
    const Show a = show(story("Basket", "a"), phone);
    const Show b = show(story("Till", "b"), phone);
    const Show c = show(story("Shelf", "c"), browser);

    engine().surfaceShown(a);
    engine().surfaceShown(b);
    engine().surfaceShown(c);
    ASSERT_TRUE(waitUntil([&] { return holdsLine(trace(), "begin a") && holdsLine(trace(), "other c"); }));
    ASSERT_TRUE(waitUntil([&] { return engine().runningSurfaceTasks() == 1; }));
    EXPECT_FALSE(holdsLine(trace(), "begin b"));
    EXPECT_EQ(stored(b.id).install, std::nullopt);

    writeFileAtomically(places / "go", "");
    settle();
    std::vector<std::string> onPhone = trace();
    std::erase(onPhone, "other c");
    EXPECT_EQ(onPhone, (std::vector<std::string>{"begin a", "end a", "begin b", "end b"}));
    EXPECT_EQ(stored(a.id).install, InstallResult::installed);
    EXPECT_EQ(stored(b.id).install, InstallResult::installed);
    EXPECT_EQ(stored(c.id).install, InstallResult::installed);
}

// Which commands a verdict runs: the waiting shows are compared by when
// they were shown, then when they were stored, to tell whether the judged
// show held a slot.
TEST_F(SurfaceChainTest, AJudgedShowsSlotGoesToTheNextWaitingShow)
{
    struct Waiting {
        std::string label;
        int shownAt;
        int storedAt;
    };
    struct Case {
        std::string name;
        std::int64_t slots;
        bool stops;
        std::vector<Waiting> shows;
        std::string judged;
        std::vector<std::string> ran;
    };
    const std::vector<Case> cases{
        {"a queued show held no slot", 1, true, {{"a", 0, 0}, {"b", 1, 1}}, "b", {}},
        {"one slot goes to the next show", 1, true, {{"a", 0, 0}, {"b", 1, 1}}, "a", {"stop a", "install b"}},
        {"two slots and none queued", 2, true, {{"a", 0, 0}, {"b", 1, 1}}, "a", {"stop a"}},
        {"no stop command", 1, false, {{"a", 0, 0}, {"b", 1, 1}}, "a", {"install b"}},
        {"shown together, stored later", 1, true, {{"a", 0, 5}, {"b", 0, 2}}, "a", {}},
        {"shown together, stored first", 1, true, {{"a", 0, 5}, {"b", 0, 2}}, "b", {"stop b", "install a"}},
    };
    openEngine();
    int number = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::string prefix = std::to_string(++number);
        const Surface phone = surface("Phone " + prefix, test.slots, traced("install"),
                                      test.stops ? std::optional(traced("stop")) : std::nullopt);
        const Date start = clock.now();
        std::map<std::string, Show> shows;
        for (const Waiting &waiting : test.shows) {
            clock.set(start + std::chrono::seconds(waiting.storedAt));
            const Item made = story("Story " + prefix + waiting.label, prefix + waiting.label);
            shows.emplace(waiting.label, show(made, phone, start + std::chrono::seconds(waiting.shownAt)));
        }
        clock.set(start + std::chrono::minutes(1));
        fs::remove(traceFile);

        engine().surfaceSlotReleased(judged(shows.at(test.judged)));
        settle();
        std::vector<std::string> ran;
        for (const std::string &line : test.ran)
            ran.push_back(line.substr(0, line.size() - 1) + prefix + line.back());
        EXPECT_EQ(trace(), ran);
    }
}

TEST_F(SurfaceChainTest, AShowThenItsVerdictRunInstallStopAndTheNextInstall)
{
    openEngine();
    const Surface phone = surface("Phone", 1, traced("install"), traced("stop"));
    const auto [a, b] = shownInTurn(phone);
    EXPECT_EQ(trace(), (std::vector<std::string>{"install a"}));
    EXPECT_EQ(stored(a.id).install, InstallResult::installed);
    EXPECT_EQ(stored(b.id).install, std::nullopt);

    engine().surfaceSlotReleased(judged(stored(a.id)));
    settle();
    EXPECT_EQ(trace(), (std::vector<std::string>{"install a", "stop a", "install b"}));
    EXPECT_EQ(stored(a.id).install, InstallResult::installed);
    EXPECT_EQ(stored(b.id).install, InstallResult::installed);
    for (const auto &[step, of] : {std::pair("install", a), std::pair("stop", a), std::pair("install", b)})
        EXPECT_TRUE(fs::exists(logOf(phone, step, of))) << step;
    EXPECT_FALSE(fs::exists(logOf(phone, "stop", b)));
    EXPECT_TRUE(holdsLine(*surfaces.log, "keeper reload"));
    EXPECT_EQ(session->issue(), std::nullopt);
}

TEST_F(SurfaceChainTest, StoppingTheEngineEndsTheRunningCommandAndDropsQueuedWork)
{
    openEngine();
    const std::string pids = (places / "pid-").string();
    const Surface phone = surface("Phone", 2,
                                  "echo $$ > '" + pids + "'\"$QUORL_ENV_BRANCH\"; " + traced("begin")
                                      + "; while :; do sleep 0.05; done",
                                  std::nullopt);
    const Show a = show(story("Basket", "a"), phone);
    const Show b = show(story("Till", "b"), phone);
    engine().surfaceShown(a);
    engine().surfaceShown(b);
    ASSERT_TRUE(waitUntil([&] { return holdsLine(trace(), "begin a") && fs::exists(pids + "a"); }));
    const pid_t shell = std::stoi(readWholeFile(pids + "a"));

    engine().stop();
    settle();
    ASSERT_TRUE(waitUntil([&] { return ::kill(shell, 0) != 0; }));
    EXPECT_EQ(trace(), (std::vector<std::string>{"begin a"}));
    // Left for the next engine's start to settle as cut short.
    EXPECT_EQ(stored(a.id).install, InstallResult::installing);
    EXPECT_EQ(stored(b.id).install, std::nullopt);
    EXPECT_EQ(session->issue(), std::nullopt);
    EXPECT_TRUE(warnings(a.storyID).empty());
}

} // namespace
} // namespace quorl::testing
