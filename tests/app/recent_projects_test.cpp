#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "app_model_fixture.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"
#include "platform/theme/project_palette.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Paths = std::vector<std::string>;

const std::string loadPrefix = "Recent projects could not be loaded: recent-projects.json: ";
const std::string savePrefix = "Recent projects could not be saved: recent-projects.json: ";
const std::string unrecognised = "Unrecognised recent-projects format.";

Paths pathsOf(const std::vector<RecentProject> &entries)
{
    Paths paths;
    for (const auto &entry : entries)
        paths.push_back(entry.path);
    return paths;
}

Paths numbered(const std::string &prefix, int count)
{
    Paths paths;
    for (int index = 1; index <= count; ++index)
        paths.push_back(prefix + std::to_string(index));
    return paths;
}

std::string listFile(const Paths &paths)
{
    JSONValue::Array list;
    for (const auto &path : paths)
        list.emplace_back(path);
    return JSONValue::makeObject({{"version", 1}, {"paths", JSONValue(list)}}).encode();
}

TEST(RecentProjectStore, NormalisesPathsInTheirFirstPlaceAndKeepsTen)
{
    struct Case {
        const char *name;
        Paths given;
        Paths expected;
    };
    Paths fifteen = numbered("/p", 15);
    fifteen.insert(fifteen.begin() + 2, {"relative", "/p1/"});
    const Case cases[] = {
        {"one folder written three ways", {"/a/b/", "/a/./b", "/a/b"}, {"/a/b"}},
        {"tilde, empty and relative texts", {"~/x", "", "rel/x", "/a/../c"}, {"/c"}},
        {"case counts", {"/A", "/a"}, {"/A", "/a"}},
        {"a NUL inside", {std::string("/x\0y", 4), "/y"}, {"/y"}},
        {"the first ten of fifteen after drops", fifteen, numbered("/p", 10)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecentProjectStore::orderedPaths(c.given), c.expected) << c.name;
}

class RecentProjectFiles : public ::testing::Test, protected testing::AppModelFixture {
protected:
    RecentProjectStore store{state};

    fs::path projectWith(const std::string &name, const std::string &settings)
    {
        const fs::path folder = makeProject(name);
        write(folder / ".quorl" / "project.json", settings);
        return folder;
    }
};

TEST_F(RecentProjectFiles, ReadsOnlyVersionOneWithBothMembers)
{
    struct Case {
        const char *name;
        std::string text;
        std::optional<Paths> paths;
        std::optional<std::string> failure;
        bool earlierForm = false;
    };
    const Case cases[] = {
        {"version 2", R"({"version": 2, "paths": ["/a"]})", std::nullopt, unrecognised},
        {"no paths", R"({"version": 1})", std::nullopt, std::nullopt},
        {"a number among the paths", R"({"version": 1, "paths": ["/a", 3]})", std::nullopt, std::nullopt},
        {"not an object", R"(["/a"])", std::nullopt, std::nullopt},
        {"other members ignored", R"({"paths": ["/b/", "/a"], "version": 1, "extra": true})", Paths{"/b", "/a"},
         std::nullopt},
        {"fifteen stored", listFile(numbered("/p", 15)), numbered("/p", 10), std::nullopt},
        {"the application's first form", R"({"version": 1, "projects": [{"path": "/old/"}, "/older"]})",
         Paths{"/old", "/older"}, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(store.url(), c.text);
        if (c.paths) {
            const auto stored = store.read();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->paths, *c.paths);
            EXPECT_EQ(stored->earlierForm, c.earlierForm);
            continue;
        }
        try {
            store.read();
            ADD_FAILURE() << "read";
        } catch (const std::exception &error) {
            if (c.failure) {
                EXPECT_EQ(std::string(error.what()), *c.failure);
            }
        }
    }
    fs::remove(store.url());
    EXPECT_EQ(store.read(), std::nullopt);
}

// A list file of many megabytes held the window back before it showed,
// being read and decoded whole on the main thread at start-up.
TEST_F(RecentProjectFiles, ReadsAListFileOfAtMostOneMebibyte)
{
    // The longest list Quorl writes: ten of the longest paths, each of
    // control characters that encode six bytes apiece.
    Paths longest;
    for (char tag = 'a'; tag < 'a' + 10; ++tag)
        longest.push_back("/" + std::string(1, tag) + std::string(4094, '\x01'));
    store.write(longest);
    EXPECT_EQ(store.read().value().paths, longest);

    const std::size_t limit = 1'048'576;
    const std::string list = listFile({"/a"});
    write(store.url(), list + std::string(limit - list.size(), ' '));
    EXPECT_EQ(store.read().value().paths, Paths{"/a"});
    write(store.url(), list + std::string(limit + 1 - list.size(), ' '));
    try {
        store.read();
        ADD_FAILURE() << "read";
    } catch (const std::exception &error) {
        EXPECT_EQ(std::string(error.what()), "recent-projects.json is larger than 1048576 bytes, so it was not read.");
    }
}

TEST_F(RecentProjectFiles, WritesCompactlyIntoAFolderItMakes)
{
    RecentProjectStore nested(home / "new" / "state");
    nested.write({"/b/", "rel", "/a", "/b"});
    EXPECT_EQ(read(nested.url()), R"({"paths":["/b","/a"],"version":1})");
}

TEST_F(RecentProjectFiles, TakesNameAndColourFromTheSettingsFileOrNeither)
{
    struct Case {
        const char *name;
        std::string settings;
        std::string shownName;
        std::optional<std::string> colour;
    };
    const Case cases[] = {
        {"blank name, older name", R"({"name": "  ", "projectName": "Atlas"})", "Atlas", std::nullopt},
        {"name trimmed", "{\"name\": \"\\n Shop \\t\", \"quorl\": {\"colour\": \"#ABC\"}}", "Shop", "#AABBCC"},
        {"a numeric name spoils the file", R"({"name": 3, "quorl": {"colour": "#abcdef"}})", "folder", std::nullopt},
        {"a numeric colour spoils the file", R"({"name": "Shop", "quorl": {"colour": 1}})", "folder", std::nullopt},
        {"quorl not an object", R"({"name": "Shop", "quorl": []})", "folder", std::nullopt},
        {"not an object", R"(["Shop"])", "folder", std::nullopt},
        {"five digits and a g", R"({"quorl": {"colour": "#12345g"}, "headerColor": "#010203"})", "folder", "#010203"},
        {"no hash", R"({"quorl": {"colour": "123456"}, "headerColor": "#fff"})", "folder", "#ffffff"},
        {"space before the hash", R"({"quorl": {"colour": " #123456"}})", "folder", std::nullopt},
        {"four digits", R"({"quorl": {"colour": "#1234"}, "headerColor": "#2563Eb"})", "folder", "#2563Eb"},
    };
    for (const Case &c : cases) {
        const fs::path folder = projectWith("folder", c.settings);
        const RecentProject entry(folder.string());
        EXPECT_EQ(entry.path, folder.string()) << c.name;
        EXPECT_TRUE(entry.available) << c.name;
        EXPECT_EQ(entry.name, c.shownName) << c.name;
        EXPECT_EQ(entry.colorHex, c.colour) << c.name;
    }
}

TEST_F(RecentProjectFiles, ReadsASettingsFileOfAtMostOneMebibyte)
{
    const std::string head = R"({"name": "Big", "pad": ")";
    const std::string tail = "\"}";
    const std::size_t limit = 1'048'576;
    const fs::path exact = projectWith("exact", head + std::string(limit - head.size() - tail.size(), 'x') + tail);
    const fs::path over = projectWith("over", head + std::string(limit + 1 - head.size() - tail.size(), 'x') + tail);
    EXPECT_EQ(RecentProject(exact.string()).name, "Big");
    EXPECT_EQ(RecentProject(over.string()).name, "over");

    const RecentProject gone((home / "gone").string());
    EXPECT_FALSE(gone.available);
    EXPECT_EQ(gone.name, "gone");
    EXPECT_EQ(gone.colorHex, std::nullopt);
}

TEST(ProjectPaletteTest, PicksTheTextColourByTheFillsLuminance)
{
    // `whiteText` differs from `dark` where the luminance rule's white falls
    // short of 4.5:1 and black at 0.85 reads: pure red, the mid grey.
    struct Case {
        std::optional<std::string> hex;
        bool dark;
        bool whiteText;
        QColor background;
    };
    const ProjectPalette standard;
    const Case cases[] = {
        {"#202020", true, true, QColor(32, 32, 32)},      {"#00ff00", false, false, QColor(0, 255, 0)},
        {"#ff0000", true, false, QColor(255, 0, 0)},      {"#7f7f7f", true, false, QColor(127, 127, 127)},
        {"#808080", false, false, QColor(128, 128, 128)}, {std::nullopt, false, false, QColor(240, 230, 211)},
        {"#", false, false, QColor(240, 230, 211)},       {"#zzzzzz", false, false, QColor(240, 230, 211)},
    };
    for (const Case &c : cases) {
        const ProjectPalette palette(c.hex);
        const std::string name = c.hex.value_or("none");
        EXPECT_EQ(palette.dark, c.dark) << name;
        EXPECT_EQ(palette.background, c.background) << name;
        EXPECT_EQ(palette.foreground, c.whiteText ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.85f)) << name;
        EXPECT_EQ(palette.muted.rgb(), c.whiteText ? QColor(Qt::white).rgb() : QColor(Qt::black).rgb()) << name;
        EXPECT_GE(palette.muted.alphaF(), c.whiteText ? 0.7 - 0.005 : 0.55 - 0.005) << name << ": never fainter";
        EXPECT_EQ(palette.active, c.whiteText ? QColor::fromRgbF(1, 1, 1, 0.14f) : QColor::fromRgbF(0, 0, 0, 0.08f))
            << name;
    }
    EXPECT_EQ(ProjectPalette(std::string("#202020")).muted, QColor::fromRgbF(1, 1, 1, 0.7f))
        << "the rule's own, as it reads";
    EXPECT_EQ(ProjectPalette(std::optional<std::string>("#1a2b3c")).background, QColor(26, 43, 60));
    EXPECT_EQ(ProjectPalette(std::nullopt), standard);
}

class RecentProjectsModel : public RecentProjectFiles {
protected:
    std::unique_ptr<AppModel> root = makeRoot(false, false);

    void load(const std::optional<fs::path> &earlier = std::nullopt) { root->loadRecentProjects(state, earlier); }
    void settle() { testing::runTask(root->recentProjectsSettled()); }
    void remember(const fs::path &folder)
    {
        root->rememberProject(folder);
        settle();
    }
    Paths published() const { return pathsOf(root->shared().recentProjects()); }
    Paths stored() const { return store.read().value().paths; }
};

// A broken list made every window lose its project's name and colour,
// which only the list's entries carry, and said so only in the launcher.
TEST_F(RecentProjectsModel, ABrokenListIsNeverWrittenOverYetTheOpenProjectsKeepTheirNames)
{
    const std::string broken = R"({"version": 2, "paths": ["/a"]})";
    write(store.url(), broken);
    load();
    EXPECT_TRUE(published().empty());
    EXPECT_EQ(root->shared().recentProjectsIssue(), loadPrefix + unrecognised);
    ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
    EXPECT_EQ(root->shared().startUpProblems().front(),
              "The recent projects list " + store.url().string()
                  + " could not be read, so it is kept as it is and not updated; fix or remove it and restart Quorl. "
                    "Cause: " + unrecognised);
    const fs::path shop = projectWith("shop", R"({"name": "Shop", "quorl": {"colour": "#2563eb"}})");
    remember(shop);
    ASSERT_EQ(published(), Paths{shop.string()});
    EXPECT_EQ(root->shared().recentProjects().front().name, "Shop");
    EXPECT_EQ(root->shared().recentProjects().front().colorHex, "#2563eb");
    EXPECT_EQ(root->shared().recentProjectsIssue(), savePrefix + unrecognised);
    EXPECT_EQ(read(store.url()), broken);
    // Once the person removes it, the next remember works and clears the issue.
    fs::remove(store.url());
    remember(home / "shop");
    EXPECT_EQ(published(), Paths{(home / "shop").string()});
    EXPECT_EQ(root->shared().recentProjectsIssue(), std::nullopt);
}

TEST_F(RecentProjectsModel, SeedsOnceFromTheEarlierListThenTheConversations)
{
    const fs::path earlier = home / "earlier.json";
    JSONValue::Array twelve;
    for (const auto &path : numbered("/earlier/", 8))
        twelve.emplace_back(path);
    write(earlier, JSONValue::makeObject({{"recentProjects", JSONValue(twelve)}}).encode());
    auto older = listConversation(*root, "older", "/conv/active-later");
    auto newer = listConversation(*root, "newer", "/conv/created-later");
    auto tie = listConversation(*root, "tie", "/conv/tie");
    Conversation record = older->record();
    record.created = clock.now() - 10min;
    record.lastActivity = clock.now() + 5min;
    older->setRecord(record);
    record = newer->record();
    record.created = clock.now();
    newer->setRecord(record);
    record = tie->record();
    record.created = clock.now();
    tie->setRecord(record);
    load(earlier);
    Paths expected = numbered("/earlier/", 8);
    expected.insert(expected.end(), {"/conv/active-later", "/conv/created-later"});
    EXPECT_EQ(published(), expected);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(root->shared().recentProjectsIssue(), std::nullopt);

    // The file exists now: a second launch reads it and seeds nothing.
    write(earlier, R"({"recentProjects": ["/never"]})");
    auto again = makeRoot(false, false);
    again->loadRecentProjects(state, earlier);
    EXPECT_EQ(pathsOf(again->shared().recentProjects()), expected);
}

TEST_F(RecentProjectsModel, AFirstLaunchWithNothingWritesAnEmptyList)
{
    load(home / "no-such-config.json");
    EXPECT_TRUE(published().empty());
    EXPECT_EQ(read(store.url()), R"({"paths":[],"version":1})");

    const fs::path unreadable = home / "bad.json";
    write(unreadable, R"({"recentProjects": "not a list"})");
    fs::remove(store.url());
    load(unreadable);
    EXPECT_TRUE(root->shared().recentProjectsIssue()->starts_with("Recent projects could not be loaded: "
                                                                  + unreadable.string() + ": "));
    EXPECT_FALSE(fs::exists(store.url()));
}

// A first launch whose list could not be written, or whose earlier list
// could not be read, was reported as a list file that could not be read,
// to be fixed or removed: a file that was not there.
TEST_F(RecentProjectsModel, AFailedSeedingSaysWhichFileFailedAndHow)
{
    const fs::path earlier = home / "earlier.json";
    write(earlier, R"({"recentProjects": "not a list"})");
    const fs::path blocked = home / "blocked";
    write(blocked, "a file where the state folder's parent should be");
    const fs::path unwritable = blocked / "state";
    const struct {
        const char *name;
        fs::path directory;
        std::optional<fs::path> earlier;
        std::string issue;
        std::string problem;
    } cases[] = {
        {"the earlier list unreadable", state, earlier,
         "Recent projects could not be loaded: " + earlier.string() + ": ",
         "The earlier Quorl's list of recent projects " + earlier.string()
             + " could not be read, so none of its projects were brought over; Quorl tries again at the next "
               "start. Cause: "},
        {"the list unwritable", unwritable, std::nullopt, loadPrefix,
         "The recent projects list " + (unwritable / RecentProjectStore::fileName).string()
             + " could not be written, so no recent projects are kept; Quorl tries again at the next start. "
               "Cause: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = makeRoot(false, false);
        fresh->loadRecentProjects(c.directory, c.earlier);
        const auto issue = fresh->shared().recentProjectsIssue();
        ASSERT_TRUE(issue);
        EXPECT_TRUE(issue->starts_with(c.issue)) << *issue;
        ASSERT_EQ(fresh->shared().startUpProblems().size(), 1u);
        EXPECT_TRUE(fresh->shared().startUpProblems().front().starts_with(c.problem))
            << fresh->shared().startUpProblems().front();
    }
    EXPECT_FALSE(fs::exists(store.url()));
}

TEST_F(RecentProjectsModel, RewritesTheApplicationsFirstFormOnceNothingLost)
{
    write(store.url(), R"({
  "projects": [{"path": "/work/a"}, {"path": "/work/b/"}],
  "version": 1
})");
    load();
    EXPECT_EQ(published(), (Paths{"/work/a", "/work/b"}));
    EXPECT_EQ(read(store.url()), R"({"paths":["/work/a","/work/b"],"version":1})");
}

TEST_F(RecentProjectsModel, RememberingMovesAFolderFirstAndDropsTheEleventh)
{
    write(store.url(), listFile(numbered("/p", 15)));
    load();
    EXPECT_EQ(published(), numbered("/p", 10));
    // Loading never rewrites the list; the next remember does.
    EXPECT_EQ(read(store.url()), listFile(numbered("/p", 15)));
    remember("/p3");
    Paths expected{"/p3", "/p1", "/p2", "/p4", "/p5", "/p6", "/p7", "/p8", "/p9", "/p10"};
    EXPECT_EQ(published(), expected);
    remember("/p11");
    expected.insert(expected.begin(), "/p11");
    expected.pop_back();
    EXPECT_EQ(published(), expected);
    EXPECT_EQ(stored(), expected);
    // Two remembers asked at once land in the order asked.
    root->rememberProject("/x");
    root->rememberProject("/y");
    settle();
    EXPECT_EQ(stored().front(), "/y");
    EXPECT_EQ(stored()[1], "/x");

    fs::remove(store.url());
    remember("/z");
    EXPECT_EQ(published(), Paths{"/z"});
}

TEST_F(RecentProjectsModel, RefreshFollowsTheFoldersTheirNamesAndColours)
{
    const fs::path shop = projectWith("shop", R"({"name": "Shop", "quorl": {"colour": "#1e3a5f"}})");
    write(store.url(), listFile({shop.string(), "/elsewhere"}));
    load();
    auto session = root->openSession(shop);
    ASSERT_TRUE(session);
    settle();
    // The opening's knowledge refresh writes into the folder this case
    // removes later.
    ASSERT_TRUE(testing::waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    EXPECT_EQ(root->shared().recentProjects().front().name, "Shop");
    // Every window's title and trail give the session's project this name.
    EXPECT_EQ(session->projectName(), "Shop");
    EXPECT_TRUE(session->projectPalette().dark);
    EXPECT_EQ(root->projectPalette(shop.string() + "/"), ProjectPalette());
    EXPECT_EQ(root->projectPalette(std::nullopt), ProjectPalette());

    write(shop / ".quorl" / "project.json", R"({"name": "Shop floor", "quorl": {"colour": "#eeeeee"}})");
    root->shared().setRecentProjectsIssue("kept");
    root->refreshRecentProjects();
    settle();
    EXPECT_FALSE(session->projectPalette().dark);
    EXPECT_EQ(session->projectName(), "Shop floor");
    EXPECT_EQ(root->shared().recentProjectsIssue(), "kept");

    fs::remove_all(shop);
    root->refreshRecentProjects();
    settle();
    const RecentProject &gone = root->shared().recentProjects().front();
    EXPECT_FALSE(gone.available);
    EXPECT_EQ(gone.name, "shop");
    EXPECT_EQ(session->projectName(), "shop");
    EXPECT_EQ(gone.colorHex, std::nullopt);
    EXPECT_EQ(published(), (Paths{shop.string(), "/elsewhere"}));
}

} // namespace
} // namespace quorl
