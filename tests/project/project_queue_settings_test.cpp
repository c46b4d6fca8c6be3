#include "core/files/project_file.h"
#include "project/ordered_json.h"
#include "project/project_credentials.h"
#include "project/project_profile.h"
#include "project/project_queue_settings.h"

#include "settings_file_fixture.h"
#include "support/failure_of.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

using ProjectSettingsFile = testing::SettingsFileFixture;

TEST_F(ProjectSettingsFile, LoadsEachSettingOrNamesWhatIsWrong)
{
    struct Case {
        std::optional<std::string> text;
        ProjectQueueSettings settings;
        std::string failure;
    };
    const std::vector<Case> cases{
        {std::nullopt, {}, ""},
        {R"({"quorl": {"diskFloorGB": 0, "setupCommand": "  make env \n", "stopCommand": "   ",
             "tonightAt": " 7:05 "}, "worktreeDirectory": "../trees"})",
         {0, "make env", std::nullopt, "../trees", "7:05"}, ""},
        {R"({"quorl": {"diskFloorGB": null, "tonightAt": null}})", {}, ""},
        {R"({"quorl": {"diskFloorGB": 007}})", {7, {}, {}, {}, {}}, ""},
        {"[]", {}, "Project settings must be a JSON object."},
        {R"({"quorl": "x"})", {}, "The project's quorl settings must be an object."},
        {R"({"quorl": null})", {}, "The project's quorl settings must be an object."},
        {R"({"quorl": {"diskFloorGB": -1}})", {}, "The project's quorl.diskFloorGB setting must be a whole number."},
        {R"({"quorl": {"diskFloorGB": 1.5}})", {}, "The project's quorl.diskFloorGB setting must be a whole number."},
        {R"({"quorl": {"diskFloorGB": 1e3}})", {}, "The project's quorl.diskFloorGB setting must be a whole number."},
        {R"({"quorl": {"diskFloorGB": "20"}})", {}, "The project's quorl.diskFloorGB setting must be a whole number."},
        {R"({"quorl": {"diskFloorGB": 99999999999999999999}})", {},
         "The project's quorl.diskFloorGB setting must be a whole number."},
        {R"({"quorl": {"setupCommand": 5}})", {}, "The project's quorl.setupCommand setting must be text."},
        {R"({"quorl": {"stopCommand": []}})", {}, "The project's quorl.stopCommand setting must be text."},
        {R"({"worktreeDirectory": true})", {}, "The project's worktreeDirectory setting must be text."},
        {R"({"quorl": {"tonightAt": 22}})", {}, "The project's quorl.tonightAt setting must be text."},
        {R"({"quorl": {"tonightAt": "25:00"}})", {},
         "The project's quorl.tonightAt setting must be a time like 22:00, not \u201825:00\u2019."},
        {"{\"quorl\": {}", {}, "The settings file ends early at byte 12 of the settings file."},
    };
    for (const Case &testCase : cases) {
        fs::remove_all(project / ".quorl");
        if (testCase.text)
            write(*testCase.text);
        if (testCase.failure.empty())
            EXPECT_EQ(ProjectQueueSettings::load(project), testCase.settings) << *testCase.text;
        else
            EXPECT_EQ(failureOf([&] { ProjectQueueSettings::load(project); }), testCase.failure) << *testCase.text;
    }
}

TEST(ProjectQueueSettingsClock, ReadsOnlyHoursAndTwoDigitMinutes)
{
    using Clock = ProjectQueueSettings::Clock;
    const std::vector<std::pair<std::string, std::optional<Clock>>> cases{
        {"22:00", Clock{22, 0}}, {"7:05", Clock{7, 5}}, {"07:05", Clock{7, 5}}, {"+7:05", Clock{7, 5}},
        {"0:00", Clock{0, 0}},   {"7:5", std::nullopt},  {"24:00", std::nullopt}, {"22:60", std::nullopt},
        {"22", std::nullopt},    {"22:00:00", std::nullopt}, {":05", std::nullopt}, {"-1:00", std::nullopt},
        {"a:00", std::nullopt},  {"7:0x", std::nullopt},
    };
    for (const auto &[text, time] : cases)
        EXPECT_EQ(ProjectQueueSettings::clock(text), time) << text;
    EXPECT_EQ(ProjectQueueSettings::normalisedTonight(" 9:30 \n"), "09:30");
    EXPECT_EQ(ProjectQueueSettings::normalisedTonight("  "), std::nullopt);
    EXPECT_EQ(failureOf([] { ProjectQueueSettings::normalisedTonight(" 9:3 "); }),
              "Tonight must be a time like 22:00, not \u20189:3\u2019.");
}

TEST_F(ProjectSettingsFile, SavesOnlyWhatChangedAndKeepsTheRestAsWritten)
{
    struct Case {
        std::string name;
        std::optional<std::string> before;
        ProjectQueueSettings previous;
        ProjectQueueSettings edited;
        std::optional<std::string> after;
        std::string failure;
    };
    const std::string foreign = R"({"name": "Site", "x": {"k": [1.50, -0]},
        "quorl": {"diskFloorGB": 020, "colour": "#abcdef"}, "z": 1E+3})";
    const std::vector<Case> cases{
        {"a new file", std::nullopt, {}, {20, {}, {}, {}, {}},
         "{\n  \"quorl\": {\n    \"diskFloorGB\": 20\n  }\n}\n", ""},
        {"foreign keys, their order and hand-written numbers", foreign, {20, {}, {}, {}, {}},
         {20, {}, "make stop", {}, {}},
         "{\n  \"name\": \"Site\",\n  \"x\": {\n    \"k\": [\n      1.50,\n      -0\n    ]\n  },\n  \"quorl\": {\n"
         "    \"diskFloorGB\": 020,\n    \"colour\": \"#abcdef\",\n    \"stopCommand\": \"make stop\"\n  },\n"
         "  \"z\": 1E+3\n}",
         ""},
        {"a member another writer changed is left alone", R"({"quorl": {"diskFloorGB": 20}})" "\n", {},
         {{}, "make", {}, {}, {}},
         "{\n  \"quorl\": {\n    \"diskFloorGB\": 20,\n    \"setupCommand\": \"make\"\n  }\n}\n", ""},
        {"new members in their order", std::nullopt, {}, {5, " ./setup ", "stop", "../wt", "9:30"},
         "{\n  \"quorl\": {\n    \"diskFloorGB\": 5,\n    \"setupCommand\": \" ./setup \",\n    \"stopCommand\": "
         "\"stop\",\n    \"tonightAt\": \"09:30\"\n  },\n  \"worktreeDirectory\": \"../wt\"\n}\n",
         ""},
        {"quorl removed when emptied", R"({"name": "a", "quorl": {"tonightAt": "22:00", "setupCommand": "x"}})" "\n",
         {{}, "x", {}, {}, "22:00"}, {{}, "  ", {}, {}, {}}, "{\n  \"name\": \"a\"\n}\n", ""},
        {"quorl kept while it holds other keys", R"({"quorl": {"colour": "#000000", "tonightAt": "22:00"}})",
         {{}, {}, {}, {}, "22:00"}, {},
         "{\n  \"quorl\": {\n    \"colour\": \"#000000\"\n  }\n}", ""},
        {"a one-digit hour is rewritten with two", R"({"quorl": {"tonightAt": "7:05"}})" "\n",
         {{}, {}, {}, {}, "7:05"}, {{}, {}, {}, {}, "7:05"},
         "{\n  \"quorl\": {\n    \"tonightAt\": \"07:05\"\n  }\n}\n", ""},
        {"the worktree folder is a top-level key", R"({"worktreeDirectory": "a", "quorl": {}})",
         {{}, {}, {}, "a", {}}, {{}, {}, {}, "", {}}, "{}", ""},
        {"an invalid time leaves the file untouched", "{ \"quorl\" : {} }", {}, {{}, {}, {}, {}, "9:3"},
         "{ \"quorl\" : {} }", "Tonight must be a time like 22:00, not \u20189:3\u2019."},
        {"a quorl that is no object", R"({"quorl": [1]})", {}, {1, {}, {}, {}, {}}, R"({"quorl": [1]})",
         "The project's quorl settings must be an object."},
        {"a file that does not parse", "{\"quorl\": ", {}, {1, {}, {}, {}, {}}, "{\"quorl\": ",
         "The settings file ends early at byte 10 of the settings file."},
    };
    for (const Case &testCase : cases) {
        fs::remove_all(project / ".quorl");
        if (testCase.before)
            write(*testCase.before);
        EXPECT_EQ(failureOf([&] { testCase.edited.save(project, testCase.previous); }), testCase.failure)
            << testCase.name;
        EXPECT_EQ(read(), testCase.after) << testCase.name;
    }
}

TEST_F(ProjectSettingsFile, LeavesAFileWhoseTextWouldNotChangeUnwritten)
{
    const std::string text = "{\n  \"quorl\": {\n    \"stopCommand\": \"stop\"\n  }\n}";
    write(text);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old);
    const ProjectQueueSettings previous = ProjectQueueSettings::load(project);
    previous.save(project, previous);
    ProjectQueueSettings{{}, {}, "stop", {}, {}}.save(project, ProjectQueueSettings{});
    EXPECT_EQ(fs::last_write_time(file), old);
    EXPECT_EQ(read(), text);

    write("{\n    \"name\": \"a\"\n}\n");
    previous.save(project, previous);
    EXPECT_EQ(read(), "{\n  \"name\": \"a\"\n}\n");
}

TEST_F(ProjectSettingsFile, RefusesToRewriteAFileThatIsNotUTF8)
{
    const std::string text = "{\"name\": \"caf\xE9\", \"quorl\": {}}\n";
    write(text);
    EXPECT_EQ(ProjectQueueSettings::document(project)["name"]->text(), "caf\xEF\xBF\xBD");
    const ProjectQueueSettings previous = ProjectQueueSettings::load(project);
    EXPECT_EQ(failureOf([&] { ProjectQueueSettings{1, {}, {}, {}, {}}.save(project, previous); }),
              "The project's settings file is not UTF-8 text, so Quorl left it as it was and saved nothing. "
              "Fix the file's encoding, then save again.");
    EXPECT_EQ(read(), text);
}

TEST_F(ProjectSettingsFile, ReadsAFileOfUpToTwoMebibytes)
{
    const auto padded = [](std::size_t size) {
        const std::string head = R"({"quorl": {"diskFloorGB": 3}, "notes": ")";
        return head + std::string(size - head.size() - 2, 'x') + "\"}";
    };
    write(padded(2'097'152));
    EXPECT_EQ(ProjectQueueSettings::load(project).diskFloorGB, 3);

    write(padded(2'097'153));
    EXPECT_EQ(failureOf([&] { ProjectQueueSettings::load(project); }),
              file.string() + " is larger than 2097152 bytes, so it was not read.");
}

TEST_F(ProjectSettingsFile, NeitherReadsNorWritesThroughALinkOutOfTheProject)
{
    QTemporaryDir outside;
    const fs::path elsewhere = fs::path(outside.path().toStdString());
    std::ofstream(elsewhere / "project.json") << R"({"quorl": {"diskFloorGB": 1}})";
    fs::create_directories(file.parent_path());
    fs::create_symlink(elsewhere / "project.json", file);
    EXPECT_EQ(failureOf([&] { ProjectQueueSettings::load(project); }),
              file.string() + " leads outside the project, so it was not read.");

    fs::remove_all(project / ".quorl");
    fs::create_directory_symlink(elsewhere, project / ".quorl");
    fs::remove(elsewhere / "project.json");
    EXPECT_EQ(failureOf([&] { ProjectQueueSettings{2, {}, {}, {}, {}}.save(project, {}); }),
              (project / ".quorl").string() + " is a symbolic link, so nothing is written into it.");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ProjectSettingsFile, SavesNothingIntoAProjectFolderThatIsGone)
{
    // A window stays open on a project deleted or moved away; a save from
    // its settings page must not make an empty folder of that name again.
    const std::vector<std::pair<std::string, std::function<void()>>> writers = {
        {"queue settings", [&] { ProjectQueueSettings{2, {}, {}, {}, {}}.save(project, {}); }},
        {"profile", [&] { ProjectProfile{"Atlas", {}, {}}.save(project, {}); }},
        {"credentials", [&] { ProjectCredentials::save(std::vector<AgentCredentialSource>{}, project); }},
    };
    for (const auto &[writer, save] : writers) {
        SCOPED_TRACE(writer);
        fs::remove_all(project);
        EXPECT_EQ(failureOf(save), projectFolderGone(project));
        EXPECT_FALSE(fs::exists(project));
    }
}

TEST_F(ProjectSettingsFile, KeepsAnEditSavedByAnotherProgramDuringTheRewrite)
{
    write(R"({"quorl": {}})");
    int calls = 0;
    ProjectQueueSettings::edit(project, [&](OrderedJSON &document) {
        if (++calls == 1)
            write(R"({"name": "Theirs", "quorl": {}})");
        document.set("worktreeDirectory", OrderedJSON::string("../wt"));
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(read(), "{\n  \"name\": \"Theirs\",\n  \"quorl\": {},\n  \"worktreeDirectory\": \"../wt\"\n}");

    calls = 0;
    EXPECT_EQ(failureOf([&] {
                  ProjectQueueSettings::edit(project, [&](OrderedJSON &document) {
                      write("{\"name\": \"Theirs " + std::to_string(++calls) + "\"}");
                      document.set("worktreeDirectory", std::nullopt);
                  });
              }),
              "The project's settings file kept changing while Quorl saved it, so Quorl left it as it was and saved "
              "nothing. Try again.");
    EXPECT_EQ(read(), "{\"name\": \"Theirs 2\"}");
}

} // namespace
} // namespace quorl
