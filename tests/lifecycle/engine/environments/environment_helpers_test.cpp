#include "core/files/file_access.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/environments/environment_brief.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "record/setup/environment.h"
#include "record/uuid_text.h"
#include "record_builders.h"
#include "support/failure_of.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <limits>
#include <tuple>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

TEST(EnvironmentSlug, KeepsAsciiLettersAndDigitsAndEndsWithTheIdsFirstDigits)
{
    const QUuid id = *uuidFromText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const std::string sixty(60, 'a');
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Sign in with email!", "sign-in-with-email-e621e1"},
        {"Caf\u00e9 cr\u00e8me", "caf-cr-me-e621e1"},
        {"!!! ... ???", "work-e621e1"},
        {"\u00e9\u00e8\u00fc", "work-e621e1"},
        {"", "work-e621e1"},
        {"  Leading spaces", "leading-spaces-e621e1"},
        {sixty, std::string(40, 'a') + "-e621e1"},
        {std::string(39, 'b') + " tail", std::string(39, 'b') + "-e621e1"},
    };
    for (const auto &[title, slug] : cases)
        EXPECT_EQ(titleSlug(title, id), slug) << title;
}

TEST(EnvironmentBrief, SaysWhereTheWorkLivesAndHowItsSetupFared)
{
    Environment environment = environmentRecord(3, "/work/shop-3");
    environment.branch = "story/sign-in-e621e1";
    environment.setupLogPath = "/logs/setup-3.log";
    WorkspaceProcess::Run ran;
    ran.duration = 12.9;
    WorkspaceProcess::Run failed;
    failed.status = 2;
    failed.lastOutput = "npm ERR!";
    WorkspaceProcess::Run cancelled;
    cancelled.cancelled = true;

    const std::string first = "- index 3: derive ports, stack, simulator and env file from QUORL_ENV_INDEX; never "
                              "borrow another environment\n- folder: /work/shop-3\n";
    const std::string branchLine =
        "- branch story/sign-in-e621e1, from epic/a; merge into epic/a with merge when the story gate is green\n";
    EXPECT_EQ(environmentBrief(environment, ran, "epic/a"),
              first + branchLine + "- setup ran in 12 s; log at /logs/setup-3.log");
    EXPECT_EQ(environmentBrief(environment, failed, "epic/a"),
              first + branchLine
                  + "- setup FAILED (exit 2; last output: npm ERR!); log at /logs/setup-3.log. Report it as a project "
                    "setup bug; do not borrow another environment.");
    EXPECT_NE(environmentBrief(environment, cancelled, "epic/a").find("- setup FAILED (exit 0"),
              std::string::npos);

    environment.ports = "4030-4039";
    environment.simulator = "iPhone 15";
    environment.branch.reset();
    environment.setupLogPath.reset();
    EXPECT_EQ(environmentBrief(environment, std::nullopt, "main"),
              first
                  + "- ports 4030-4039, simulator iPhone 15\n- branch none, from main; merge into main with merge "
                    "when the story gate is green\n- the project declares no setup command");
    environment.stack = "";
    const std::string unlogged = environmentBrief(environment, failed, "main");
    EXPECT_NE(unlogged.find("- ports 4030-4039, stack , simulator iPhone 15\n"), std::string::npos);
    EXPECT_NE(unlogged.find("); log at . Report"), std::string::npos);
}

TEST(DiskFloor, NamesTheShortfallOnlyBelowTheFloor)
{
    const std::string below = "the disk has 15.00 GB free, below this project\u2019s floor of 20.00 GB. To proceed, "
                              "free at least 5.00 GB (close an accepted story\u2019s environment from Environments), "
                              "or lower the floor in Project settings (quorl.diskFloorGB in .quorl/project.json).";
    struct Case {
        std::optional<std::int64_t> floorGB;
        std::optional<std::int64_t> freeKB;
        std::optional<std::string> sentence;
    };
    const std::vector<Case> cases{
        {20, 15'728'640, below},
        {20, 20'971'520, std::nullopt},
        {20, 20'971'519, "the disk has 20.00 GB free, below this project\u2019s floor of 20.00 GB. To proceed, free "
                         "at least 0.00 GB (close an accepted story\u2019s environment from Environments), or lower "
                         "the floor in Project settings (quorl.diskFloorGB in .quorl/project.json)."},
        {0, 0, std::nullopt},
        {std::nullopt, 10, std::nullopt},
        {20, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(diskFloorShortfall(c.floorGB, c.freeKB), c.sentence)
            << c.floorGB.value_or(-1) << " " << c.freeKB.value_or(-1);

    // Floors whose size in KB does not fit a 64-bit number still compare.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t hugeFloor = std::int64_t(1) << 43;
    const std::vector<std::tuple<std::int64_t, std::int64_t, bool>> large{
        {most, 10, true},
        {most, most, true},
        {hugeFloor, most, true},
        {hugeFloor - 1, most, false},
        {hugeFloor, 0, true},
    };
    for (const auto &[floorGB, freeKB, short_] : large)
        EXPECT_EQ(diskFloorShortfall(floorGB, freeKB).has_value(), short_)
            << floorGB << " " << freeKB;
}

TEST(DiskUse, MeasuresAFolderAndGivesZeroForOneThatCannotBeMeasured)
{
    QTemporaryDir temporary;
    const fs::path folder = temporary.path().toStdString();
    writeFileAtomically(folder / "data.bin", std::string(64 * 1024, 'x'));
    EXPECT_GE(runTask(measuredKB(folder)), 64);
    EXPECT_EQ(runTask(measuredKB(folder / "missing")), 0);
}

TEST(ProjectCommandsPorts, TakesOnlyWholePortNumbersWrittenAsPlainNumbers)
{
    QTemporaryDir temporary;
    const fs::path project = temporary.path().toStdString();
    const std::string refusal = "The project's quorl.portBase setting must be a port number.";
    struct Case {
        const char *settings;
        std::optional<std::int64_t> base;
        std::string failure;
    };
    const std::vector<Case> cases{
        {nullptr, std::nullopt, ""},
        {R"({"name": "Shop"})", std::nullopt, ""},
        {R"({"quorl": {"portBase": null}})", std::nullopt, ""},
        {R"({"quorl": {"portBase": 3000, "portStride": 10}})", 3000, ""},
        {R"({"quorl": {"portBase": 65535}})", 65535, ""},
        {R"({"quorl": {"portBase": 0}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": 65536}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": 4000.0}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": 4e3}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": -4000}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": "4000"}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": true}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": [4000]}})", std::nullopt, refusal},
        {R"({"quorl": {"portBase": "x", "portStride": "y"}})", std::nullopt, refusal},
        {R"({"quorl": {"portStride": 1.5}})", std::nullopt,
         "The project's quorl.portStride setting must be a port number."},
    };
    for (const Case &c : cases) {
        fs::remove_all(project / ".quorl");
        if (c.settings)
            writeFileAtomically(project / ".quorl" / "project.json", c.settings);
        EXPECT_EQ(failureOf([&] {
                      const ProjectCommands commands = ProjectCommands::load(project);
                      EXPECT_EQ(commands.portBase, c.base) << (c.settings ? c.settings : "no file");
                  }),
                  c.failure)
            << (c.settings ? c.settings : "no file");
    }
    writeFileAtomically(project / ".quorl" / "project.json",
                        R"({"quorl": {"setupCommand": "make setup", "stopCommand": "make stop", "portStride": 1}})");
    EXPECT_EQ(ProjectCommands::load(project), (ProjectCommands{"make setup", "make stop", std::nullopt, 1}));
}

} // namespace
} // namespace quorl::testing
