#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/gates/surface_stop_failure.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "support/wait_until.h"
#include "surface_commands_fixture.h"
#include "workspace/worktree_operations.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

bool holds(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

std::string lineNamed(const std::string &text, const std::string &name)
{
    const std::string start = name + "=";
    std::size_t at = text.starts_with(start) ? 0 : text.find("\n" + start);
    if (at == std::string::npos)
        return "(absent)";
    at = text.find('=', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

using SurfaceRunsTest = SurfaceCommandsTest;

TEST_F(SurfaceRunsTest, AnInstallBelowTheDiskFloorFailsWithoutStartingAnything)
{
    struct Case {
        std::int64_t freeKB;
        std::optional<InstallResult> result;
        std::vector<std::string> warned;
    };
    const std::vector<Case> cases{
        {1'048'576, InstallResult::failed,
         {"The install on Phone 1 did not start: the disk has 1.00 GB free, below this project\u2019s floor of 100.00 "
          "GB. To proceed, free at least 99.00 GB (close an accepted story\u2019s environment from Environments), or "
          "lower the floor in Project settings (quorl.diskFloorGB in .quorl/project.json). No slot or lock is "
          "involved."}},
        {100 * 1'048'576, InstallResult::installed, {}},
    };
    writeFileAtomically(project / ".quorl" / "project.json", R"({"quorl": {"diskFloorGB": 100}})");
    openEngine();
    int number = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.freeKB);
        surfaces.freeKB = test.freeKB;
        fs::remove(traceFile);
        const Surface phone = surface("Phone " + std::to_string(++number), 1, traced("install"), std::nullopt);
        const Show shown = show(story("Basket " + std::to_string(number)), phone);

        engine().surfaceShown(shown);
        settle();
        EXPECT_EQ(stored(shown.id).install, test.result);
        std::vector<std::string> warned;
        for (const Event &event : warnings(shown.storyID)) {
            warned.push_back(event.detail.value_or(""));
            EXPECT_EQ(event.commitSHA, shown.commitSHA);
        }
        EXPECT_EQ(warned, test.warned);
        const bool ran = test.warned.empty();
        EXPECT_EQ(trace(), ran ? std::vector<std::string>{"install "} : std::vector<std::string>{});
        EXPECT_EQ(fs::exists(logOf(phone, "install", shown)), ran);
        EXPECT_EQ(appLogLines("Surface " + phone.name).size(), ran ? 1u : 0u);
    }
}

TEST_F(SurfaceRunsTest, FailedRunsWarnOnTheStoryWithTheFailureAndTheLog)
{
    openEngine();
    const Surface phone = surface("Phone", 1,
                                  "if [ \"$QUORL_ENV_BRANCH\" = a ]; then echo broke; exit 3; fi; "
                                      + traced("install"),
                                  "echo stuck; exit 3");
    const auto [a, b] = shownInTurn(phone);
    EXPECT_EQ(stored(a.id).install, InstallResult::failed);
    engine().surfaceSlotReleased(judged(stored(a.id)));
    settle();

    const std::vector<Event> warned = warnings(a.storyID);
    ASSERT_EQ(warned.size(), 2u);
    const std::string installLog = logOf(phone, "install", a).string();
    const std::string stopLog = logOf(phone, "stop", a).string();
    EXPECT_EQ(warned[0].detail, "The install on Phone failed (exit 3; last output: broke); log at " + installLog + ".");
    EXPECT_EQ(warned[1].detail, "The stop on Phone failed (exit 3; last output: stuck); log at " + stopLog + ".");
    for (const Event &event : warned)
        EXPECT_EQ(event.commitSHA, a.commitSHA);
    // The failed stop still frees the slot.
    EXPECT_EQ(trace(), (std::vector<std::string>{"install b"}));
    EXPECT_EQ(stored(b.id).install, InstallResult::installed);
    EXPECT_TRUE(warnings(b.storyID).empty());
    const std::string id = storedUUID(a.id).substr(0, 8);
    EXPECT_EQ(appLogLines("Surface Phone install for show " + id).size(), 1u);
    const std::vector<std::string> stops = appLogLines("Surface Phone stop for show " + id);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_TRUE(holds(stops[0], ": exit 3; last output: stuck; log at " + stopLog)) << stops[0];
    EXPECT_EQ(session->issue(), std::nullopt);
}

TEST_F(SurfaceRunsTest, ACommandSeesItsPlaceAndNoGitOrBillingVariables)
{
    environment["ANTHROPIC_API_KEY"] = "sk-billing";
    environment["GIT_DIR"] = "/elsewhere/.git";
    openEngine();
    const std::string projectPath = worktree_operations::standardized(project);
    struct Case {
        std::optional<std::string> label;
        std::string folder;
        std::string index;
        std::string ports;
    };
    const std::vector<Case> cases{
        {std::nullopt, projectPath, "0", "(absent)"},
        {"a", (places / "a").string(), "1", "4100-4109"},
    };
    int number = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label.value_or("no environment"));
        const fs::path seen = places / ("seen-" + std::to_string(++number));
        const Surface phone = surface("Phone " + std::to_string(number), 1,
                                      "env > '" + seen.string() + "'; pwd > '" + seen.string() + ".pwd'",
                                      std::nullopt);
        const Show shown = show(story("Basket " + std::to_string(number), test.label), phone);

        engine().surfaceShown(shown);
        settle();
        ASSERT_EQ(stored(shown.id).install, InstallResult::installed);
        const std::string variables = readWholeFile(seen);
        EXPECT_EQ(readWholeFile(seen.string() + ".pwd"), test.folder + "\n");
        EXPECT_EQ(lineNamed(variables, "QUORL_SURFACE"), phone.name);
        EXPECT_EQ(lineNamed(variables, "QUORL_SURFACE_TARGET"), "device-" + phone.name);
        EXPECT_EQ(lineNamed(variables, "QUORL_ENV_BRANCH"), test.label.value_or(""));
        EXPECT_EQ(lineNamed(variables, "QUORL_ENV_INDEX"), test.index);
        EXPECT_EQ(lineNamed(variables, "QUORL_ENV_PATH"), test.folder);
        EXPECT_EQ(lineNamed(variables, "QUORL_ENV_PROJECT"), projectPath);
        EXPECT_EQ(lineNamed(variables, "QUORL_ENV_PORTS"), test.ports);
        EXPECT_FALSE(holds(variables, "GIT_")) << variables;
        EXPECT_FALSE(holds(variables, "ANTHROPIC_API_KEY")) << variables;

        const fs::path log = logOf(phone, "install", shown);
        EXPECT_EQ(log.parent_path(), store().url().parent_path() / "logs" / "surfaces");
        EXPECT_TRUE(fs::exists(log));
        EXPECT_EQ(appLogLines("Surface " + phone.name + " install for show " + storedUUID(shown.id).substr(0, 8)
                              + ": ok; log at " + log.string())
                      .size(),
                  1u);
    }
}

// A command that cannot start after the show was marked installing: the
// show must not wait as installing, and the person is told why.
TEST_F(SurfaceRunsTest, AnInstallThatCannotStartFailsTheShowAndBecomesTheIssue)
{
    struct Case {
        std::string name;
        std::function<void(const Surface &, const Show &, const Item &)> spoil;
        std::function<std::string(const Surface &, const Show &, const Item &)> issue;
    };
    const std::vector<Case> cases{
        {"environment folder gone",
         [&](const Surface &, const Show &, const Item &made) { fs::remove_all(environmentOf(made).path); },
         [&](const Surface &phone, const Show &, const Item &made) {
             return phone.name + "\u2019s install runs in " + environmentOf(made).path + ", which is gone.";
         }},
        {"log unopenable",
         [&](const Surface &phone, const Show &shown, const Item &) {
             fs::create_directories(logOf(phone, "install", shown));
         },
         [&](const Surface &phone, const Show &shown, const Item &) {
             return "Cannot open the log " + logOf(phone, "install", shown).string() + ": ";
         }},
    };
    openEngine();
    int number = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::string prefix = std::to_string(++number);
        const Surface phone = surface("Phone " + prefix, 1, traced("install"), std::nullopt);
        const Item made = story("Basket " + prefix, "gone" + prefix);
        const Show shown = show(made, phone);
        const std::string expected = test.issue(phone, shown, made);
        test.spoil(phone, shown, made);

        engine().surfaceShown(shown);
        settle();
        EXPECT_EQ(stored(shown.id).install, InstallResult::failed);
        const std::string issue = session->issue().value_or("");
        EXPECT_TRUE(issue.starts_with("A surface command could not run: " + expected)) << issue;
        EXPECT_EQ(appLogLines("Surface " + phone.name + " install for show " + storedUUID(shown.id).substr(0, 8)
                              + " could not start: " + expected)
                      .size(),
                  1u);
        EXPECT_TRUE(trace().empty());
        session->setIssue(std::nullopt);
    }
}

class SurfaceStopsTest : public SurfaceCommandsTest {
protected:
    // A story in environment "a", shown three times on the phone and once
    // on the tablet between them, and another story shown on the phone.
    void showAround(std::optional<std::string> phoneStop, std::optional<std::string> tabletStop)
    {
        phone = surface("Phone", 3, std::nullopt, std::move(phoneStop));
        tablet = surface("Tablet", 1, std::nullopt, std::move(tabletStop));
        basket = story("Basket", "a");
        const Date start = clock.now();
        firstOnPhone = show(basket, phone, start);
        later.push_back(show(basket, phone, start + std::chrono::seconds(2)));
        onTablet = show(basket, tablet, start + std::chrono::seconds(1));
        later.push_back(show(basket, phone, start + std::chrono::seconds(3)));
        later.push_back(show(story("Till", "b"), phone, start - std::chrono::seconds(1)));
    }

    Surface phone = surfaceRecord("");
    Surface tablet = surfaceRecord("");
    Item basket = itemRecord("");
    Show firstOnPhone = showRecord({}, {}, {}, "");
    Show onTablet = showRecord({}, {}, {}, "");
    std::vector<Show> later;
};

TEST_F(SurfaceStopsTest, EachSurfaceOfTheStoryStopsOnceUnderItsFirstShow)
{
    openEngine();
    showAround(traced("stop-phone"), traced("stop-tablet") + "; echo jammed; exit 3");

    const std::vector<SurfaceStopFailure> failed = runTask(engine().stopSurfaces(environmentOf(basket)));
    EXPECT_EQ(trace(), (std::vector<std::string>{"stop-phone a", "stop-tablet a"}));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].surface.id, tablet.id);
    EXPECT_EQ(failed[0].log, logOf(tablet, "stop", onTablet));
    EXPECT_TRUE(fs::exists(logOf(phone, "stop", firstOnPhone)));
    for (const Show &passed : later)
        EXPECT_FALSE(fs::exists(logOf(phone, "stop", passed)));
    EXPECT_TRUE(warnings(basket.id).empty());
    EXPECT_EQ(stored(firstOnPhone.id).install, std::nullopt);
    EXPECT_EQ(engine().runningSurfaceTasks(), 0u);
}

TEST_F(SurfaceStopsTest, AStopThatCannotStartDoesNotKeepTheOthersFromStopping)
{
    openEngine();
    showAround(traced("stop-phone"), traced("stop-tablet") + "; exit 4");
    fs::create_directories(logOf(phone, "stop", firstOnPhone));

    std::string refusal;
    try {
        runTask(engine().stopSurfaces(environmentOf(basket)));
    } catch (const QuorlError &error) {
        refusal = error.message();
    }
    EXPECT_EQ(trace(), (std::vector<std::string>{"stop-tablet a"}));
    const std::string opening = "The stop could not run on Phone (Cannot open the log "
                                + logOf(phone, "stop", firstOnPhone).string() + ": ";
    EXPECT_TRUE(refusal.starts_with(opening)) << refusal;
    EXPECT_TRUE(refusal.ends_with("). Tablet\u2019s stop failed; log at " + logOf(tablet, "stop", onTablet).string()
                                  + "."))
        << refusal;
}

TEST_F(SurfaceStopsTest, OnlyAStorysEnvironmentStopsSurfaces)
{
    openEngine();
    showAround(traced("stop-phone"), traced("stop-tablet"));
    for (const EnvironmentUserKind kind :
         {EnvironmentUserKind::epic, EnvironmentUserKind::prototype, EnvironmentUserKind::release}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        Environment closing = environmentOf(basket);
        closing.inUseByKind = kind;
        EXPECT_TRUE(runTask(engine().stopSurfaces(closing)).empty());
    }
    Environment unused = environmentOf(basket);
    unused.inUseByID = std::nullopt;
    EXPECT_TRUE(runTask(engine().stopSurfaces(unused)).empty());
    EXPECT_TRUE(trace().empty());
}

TEST_F(SurfaceStopsTest, AStopWaitsForTheInstallQueuedOnItsSurface)
{
    openEngine();
    const std::string trace = "'" + traceFile.string() + "'";
    // The install takes long enough for a stop that did not wait to start
    // in its middle.
    const Surface phone = surface("Phone", 1, "sleep 0.5; echo end >> " + trace,
                                  "if grep -q end " + trace + "; then echo after; else echo during; fi >> " + trace);
    const Item made = story("Basket", "a");
    const Show shown = show(made, phone);
    engine().surfaceShown(shown);
    ASSERT_TRUE(waitUntil([&] { return stored(shown.id).install == InstallResult::installing; }));

    EXPECT_TRUE(runTask(engine().stopSurfaces(environmentOf(made))).empty());
    EXPECT_EQ(this->trace(), (std::vector<std::string>{"end", "after"}));
}

} // namespace
} // namespace quorl::testing
