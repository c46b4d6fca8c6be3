#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "git_in_folder.h"
#include "housekeeping_fixture.h"
#include "lifecycle/engine/environments/prototype_burn.h"
#include "lifecycle/engine/environments/prototype_roots.h"
#include "lifecycle/engine/tools/tool_arguments.h"
#include "record/setup/surface.h"
#include "record/types/role_conversation.h"
#include "record_builders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class PrototypeBurnTest : public HousekeepingTest {
protected:
    std::optional<std::string> reason(const Item &subject)
    {
        return runTask(burnReason(engine().held(), subject, runTask(store().list<Epic>())));
    }
    // What the burn was refused with; empty when it burnt.
    std::string burn(const Prototype &prototype)
    {
        try {
            runTask(quorl::burn(engine().held(), prototype));
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }
    // An environment whose worktree is at the path, in use by the user.
    void environmentAt(const fs::path &path, EnvironmentUserKind kind, const QUuid &user)
    {
        Environment made = environmentRecord(++m_environments, path.string());
        made.inUseByKind = kind;
        made.inUseByID = user;
        runTask(store().insert(made));
    }

private:
    std::int64_t m_environments = 0;
};

TEST_F(PrototypeBurnTest, TheReasonFollowsTheItemsResolutionAndWhatIsOnMain)
{
    const Item open = item("Still open", std::nullopt);
    const Item dropped = item("Dropped", Resolution::wontDo);
    const Item loose = item("Merged alone", Resolution::story);
    merged(loose.id);
    const Item voided = item("Merge undone", Resolution::story);
    merged(voided.id, true);
    const Epic held = epic("Held back", std::nullopt);
    const Item inHeld = item("In an unreleased epic", Resolution::story, held.id);
    merged(inHeld.id);
    const Epic out = epic("Out", std::nullopt);
    const Item inOut = item("In a released epic", Resolution::story, out.id);
    merged(inOut.id);
    released(out.id);

    const Item emptyPlan = item("A plan that wrote nothing", Resolution::planned);
    const Item idlePlan = item("A plan of dropped stories", Resolution::planned);
    item("Dropped from the plan", Resolution::wontDo, std::nullopt, idlePlan.id);
    item("Never resolved", std::nullopt, std::nullopt, idlePlan.id);
    const Item waitingPlan = item("A plan whose epic waits", Resolution::planned);
    epic("Its own epic", waitingPlan.id);
    const Item shippedOutside = item("Shipped outside", Resolution::story, std::nullopt, waitingPlan.id);
    merged(shippedOutside.id);
    const Item donePlan = item("A plan all on main", Resolution::planned);
    const Epic doneEpic = epic("Released epic", donePlan.id);
    released(doneEpic.id);
    const Item doneStory = item("Its loose story", Resolution::story, std::nullopt, donePlan.id);
    merged(doneStory.id);
    const Item halfPlan = item("A plan with a story in review", Resolution::planned);
    item("In review", Resolution::story, std::nullopt, halfPlan.id);

    const std::string planned = "Everything its plan wrote is on main.";
    const std::vector<std::pair<Item, std::optional<std::string>>> cases{
        {open, std::nullopt},
        {dropped, "Its item was dropped."},
        {loose, "Its story is on main."},
        {voided, std::nullopt},
        {inHeld, std::nullopt},
        {inOut, "Its story is on main."},
        {emptyPlan, planned},
        {idlePlan, planned},
        {waitingPlan, std::nullopt},
        {donePlan, planned},
        {halfPlan, std::nullopt},
    };
    for (const auto &[subject, expected] : cases)
        EXPECT_EQ(reason(subject), expected) << subject.title;
}

TEST_F(PrototypeBurnTest, OnlyWhatQuorlMadeIsDeletedAndMarkedBurnt)
{
    const fs::path elsewhere = home / "elsewhere";
    folderWith(elsewhere);
    const fs::path prototypes = state / "prototypes";
    worktree(home / "shop-wt", "proto/wt");
    worktree(home / "shop-stray", "proto/stray");
    gitIn(project, {"branch", "proto/kept"});
    fs::create_directory_symlink(elsewhere, home / "shop-link");

    const std::string holds = ": it holds the project.";
    const std::string outside = ": it lies outside the folders where Quorl keeps prototypes.";
    const std::string unmade = ": it is not the worktree of the prototype\u2019s own environment.";
    struct Case {
        const char *name;
        PrototypeMode mode;
        fs::path path;
        std::function<void()> prepare;
        // Empty when the burn goes through.
        std::string refusal;
        std::optional<std::string> settings = std::nullopt;
        // The worktree of the prototype's own environment.
        std::optional<fs::path> own = std::nullopt;
    };
    const std::vector<Case> cases{
        {"the project", PrototypeMode::scratch, project, {}, "Quorl will not burn " + project.string() + holds},
        {"an ancestor", PrototypeMode::scratch, home, {}, "Quorl will not burn " + home.string() + holds},
        {"the root", PrototypeMode::worktree, "/", {}, "Quorl will not burn /" + holds},
        {"a folder under the root", PrototypeMode::scratch, "/quorl-burn-test-folder", {},
         "Quorl will not burn /quorl-burn-test-folder" + holds},
        {"a folder outside the roots", PrototypeMode::scratch, elsewhere, {},
         "Quorl will not burn " + elsewhere.string() + outside},
        {"a link beside the project into the home folder", PrototypeMode::scratch, home / "shop-link", {},
         "Quorl will not burn " + (home / "shop-link").string() + outside},
        {"a path that climbs out with ..", PrototypeMode::scratch, home / "shop-x" / ".." / "elsewhere", {},
         "Quorl will not burn " + elsewhere.string() + outside},
        {"a relative path beside the project", PrototypeMode::scratch, "../shop-backup",
         [&] { folderWith(home / "shop-backup"); }, "Quorl will not burn " + (home / "shop-backup").string() + outside},
        {"a folder inside the project", PrototypeMode::scratch, project / "proto",
         [&] { folderWith(project / "proto"); }, "Quorl will not burn " + (project / "proto").string() + outside},
        {"a scratch folder beside the project", PrototypeMode::scratch, home / "shop-scratch",
         [&] { folderWith(home / "shop-scratch"); },
         "Quorl will not burn " + (home / "shop-scratch").string() + outside},
        {"a folder in the worktree directory", PrototypeMode::scratch, project / ".worktrees" / "idea",
         [&] { folderWith(project / ".worktrees" / "idea"); },
         "Quorl will not burn " + (project / ".worktrees" / "idea").string() + outside,
         R"({"worktreeDirectory": ".worktrees"})"},
        {"a folder of a worktree directory set to the person's documents", PrototypeMode::scratch,
         home / "Documents" / "letters", [&] { folderWith(home / "Documents" / "letters"); },
         "Quorl will not burn " + (home / "Documents" / "letters").string() + outside,
         R"({"worktreeDirectory": "../Documents"})"},
        {"a worktree Quorl made for no environment", PrototypeMode::worktree, home / "shop-stray", {},
         "Quorl will not burn " + (home / "shop-stray").string() + unmade},
        {"a folder git does not list as a worktree", PrototypeMode::worktree, home / "shop-plain",
         [&] { folderWith(home / "shop-plain"); },
         "Quorl will not burn " + (home / "shop-plain").string()
             + ": its uncommitted work cannot be read (Git status: fatal: not a git repository (or any of the parent "
               "directories): .git).",
         std::nullopt, home / "shop-plain"},
        {"a link out of its environment's worktree", PrototypeMode::worktree, home / "shop-wt" / "out",
         [&] { fs::create_directory_symlink(elsewhere, home / "shop-wt" / "out"); },
         "Quorl will not burn " + (home / "shop-wt" / "out").string() + unmade, std::nullopt, home / "shop-wt"},
        {"a link out of the prototypes folder", PrototypeMode::scratch, prototypes / "out",
         [&] {
             fs::create_directories(prototypes);
             fs::create_directory_symlink(elsewhere, prototypes / "out");
         },
         "Quorl will not burn " + (prototypes / "out").string() + outside},
        {"a scratch folder in the state directory", PrototypeMode::scratch, prototypes / "idea",
         [&] {
             folderWith(prototypes / "idea");
             fs::create_directory_symlink(elsewhere, prototypes / "idea" / "to-elsewhere");
         },
         ""},
        {"its environment's listed worktree", PrototypeMode::worktree, home / "shop-wt",
         [&] { fs::remove(home / "shop-wt" / "out"); }, "", std::nullopt, home / "shop-wt"},
        {"a folder already gone", PrototypeMode::scratch, prototypes / "gone", {}, ""},
    };
    const Item dropped = item("Dropped", Resolution::wontDo);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        settings(test.settings);
        if (test.prepare)
            test.prepare();
        const fs::path at = standardizedPath(test.path, project);
        const bool existed = fs::exists(fs::symlink_status(at));
        const Prototype made = prototype(dropped.id, test.mode, test.path);
        if (test.own)
            environmentAt(*test.own, EnvironmentUserKind::prototype, made.id);
        EXPECT_EQ(burn(made), test.refusal);
        EXPECT_EQ(stored(made.id)->burntAt.has_value(), test.refusal.empty());
        EXPECT_EQ(fs::exists(fs::symlink_status(at)), existed && !test.refusal.empty());
    }
    // Nothing a refusal or a burn touched reached beyond its folder.
    EXPECT_TRUE(fs::exists(project / "README.md"));
    EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));
    EXPECT_TRUE(fs::is_symlink(home / "shop-link"));
    EXPECT_TRUE(fs::exists(home / "shop-stray"));
    const std::string listed = gitIn(project, {"worktree", "list", "--porcelain"});
    EXPECT_EQ(listed.find("shop-wt"), std::string::npos);
    EXPECT_NE(listed.find("shop-stray"), std::string::npos);
    EXPECT_EQ(gitIn(project, {"branch", "--list", "proto/wt"}), "proto/wt");
}

TEST_F(PrototypeBurnTest, AWorktreeIsBurntOnlyAsItsOwnEnvironmentAndWithoutUncommittedWork)
{
    const Item dropped = item("Dropped", Resolution::wontDo);
    const Item story = item("Sign in", Resolution::story);
    worktree(home / "shop-story", "story/sign-in");
    environmentAt(home / "shop-story", EnvironmentUserKind::item, story.id);
    const Prototype onAStory = prototype(dropped.id, PrototypeMode::worktree, home / "shop-story");
    EXPECT_EQ(burn(onAStory), "Quorl will not burn " + (home / "shop-story").string()
                                  + ": it is not the worktree of the prototype\u2019s own environment.");

    worktree(home / "shop-proto", "proto/dirty");
    const Prototype dirty = prototype(dropped.id, PrototypeMode::worktree, home / "shop-proto");
    environmentAt(home / "shop-proto", EnvironmentUserKind::prototype, dirty.id);
    writeFileAtomically(home / "shop-proto" / "README.md", "changed by hand");
    EXPECT_EQ(burn(dirty), "Quorl will not burn " + (home / "shop-proto").string()
                               + ": it holds uncommitted work. Commit or discard the changes there, and the next "
                                 "housekeeping burns it.");
    EXPECT_FALSE(stored(dirty.id)->burntAt);
    EXPECT_EQ(readWholeFile(home / "shop-proto" / "README.md"), "changed by hand");

    gitIn(home / "shop-proto", {"checkout", "--", "README.md"});
    EXPECT_EQ(burn(dirty), "");
    EXPECT_TRUE(stored(dirty.id)->burntAt);
    EXPECT_FALSE(fs::exists(home / "shop-proto"));
    EXPECT_TRUE(fs::exists(home / "shop-story" / "README.md"));
    EXPECT_FALSE(stored(onAStory.id)->burntAt);
}

TEST_F(PrototypeBurnTest, AScratchPrototypeIsRecordedOnlyInsideThePrototypesFolder)
{
    const Item planned = item("Try a darker theme", std::nullopt);
    runTask(store().insert(surfaceRecord("Web")));
    const RoleConversation planner = runTask(store().insert(conversationRecord()));
    const LifecycleCaller caller{planner.id, ConversationRole::planner,
                                 ConversationAbout{ConversationAboutKind::item, planned.id}, std::nullopt};
    const fs::path prototypes = state / "prototypes";
    fs::create_directories(prototypes);
    fs::create_directory_symlink(home, prototypes / "home");
    const std::string livesIn = "Scratch prototypes live in " + fs::weakly_canonical(prototypes).string() + ", and ";
    const std::string buildThere = " lies outside it: build the prototype in a folder there and record that path.";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"../app-backup", livesIn + (home / "app-backup").string() + buildThere},
        {(home / "Documents").string(), livesIn + (home / "Documents").string() + buildThere},
        {(prototypes / "home" / "shop").string(), livesIn + (prototypes / "home" / "shop").string() + buildThere},
        {prototypes.string(), livesIn + prototypes.string() + buildThere},
        {(prototypes / "dark").string(), ""},
    };
    for (const auto &[path, refusal] : cases) {
        SCOPED_TRACE(path);
        const std::size_t before = runTask(store().list<Prototype>()).size();
        JSONValue arguments = JSONValue::decode(R"({"surface": "Web", "mode": "scratch", "settled": "Dark reads."})");
        arguments.set("path", JSONValue(path));
        std::string refused;
        try {
            runTask(engine().perform("record_prototype", caller, ToolArguments("record_prototype", arguments)));
        } catch (const QuorlError &error) {
            refused = error.message();
        }
        EXPECT_EQ(refused, refusal);
        EXPECT_EQ(runTask(store().list<Prototype>()).size(), before + (refusal.empty() ? 1 : 0));
    }
}

TEST_F(PrototypeBurnTest, TheRootsResolveLinksAndKnowTheProjectsAncestors)
{
    fs::create_directories(home / "real-area");
    fs::create_directory_symlink(home / "real-area", home / "linked-area");
    settings(R"({"worktreeDirectory": "../linked-area"})");
    const PrototypeRoots roots = PrototypeRoots::load(project, state);
    EXPECT_EQ(roots.worktreeDirectory, fs::weakly_canonical(home / "real-area"));
    const fs::path area = *roots.worktreeDirectory;
    const std::vector<std::pair<fs::path, bool>> holdsProject{
        {"/", true}, {"/tmp", true}, {roots.project, true}, {roots.project.parent_path(), true},
        {roots.project / "sub", false}, {area / "idea", false},
    };
    for (const auto &[path, expected] : holdsProject)
        EXPECT_EQ(roots.holdsProject(path), expected) << path;
    // The worktree area is where orphans are looked for, never what a burn
    // may delete.
    const std::vector<std::pair<fs::path, bool>> holds{
        {area, false}, {area / "idea", false}, {area / "idea" / "deep", false},
        {roots.project.parent_path() / "shop-x", false}, {*roots.stateFolder / "idea", true},
        {*roots.stateFolder, false},
    };
    for (const auto &[path, expected] : holds)
        EXPECT_EQ(roots.holds(path), expected) << path;
}

} // namespace
} // namespace quorl::testing
