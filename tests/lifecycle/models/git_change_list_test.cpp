#include "lifecycle/models/git_change_list.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Kind = GitChangeList::Row::Kind;

WorkspaceGit::Snapshot snapshotOf(std::vector<std::string> paths)
{
    WorkspaceGit::Snapshot snapshot;
    snapshot.root = "/repo";
    snapshot.categories = {{"principles", "Principles", "docs", true},
                           {"claude", "CLAUDE.md", "CLAUDE.md", false},
                           {"all-docs", "Documents", "docs", true}};
    for (std::string &path : paths)
        snapshot.changes.push_back({std::move(path), " M", std::nullopt});
    return snapshot;
}

// The rows as "kind title-or-path" texts, in order.
std::vector<std::string> shown(const GitChangeList &list)
{
    std::vector<std::string> texts;
    for (const GitChangeList::Row &row : list.rows)
        switch (row.kind) {
        case Kind::ignored:
            texts.push_back("ignored");
            break;
        case Kind::clean:
            texts.push_back("clean");
            break;
        case Kind::group:
            texts.push_back("group " + list.groups[row.group].title + (list.groups[row.group].chosen ? " +" : ""));
            break;
        case Kind::change:
            texts.push_back("change " + list.change(row).path);
            break;
        }
    return texts;
}

TEST(GitChangeListTest, GroupsByCategoryInTheSnapshotsOrderAndTheRestUnderOtherChanges)
{
    const GitChangeList list = GitChangeList::make(
        snapshotOf({"src/b.ts", "docs/a.md", "docsx/a.md", "CLAUDE.md", "docs/CLAUDE.md", "src/CLAUDE.md"}),
        {"docs/a.md", "docs/CLAUDE.md"}, false);
    EXPECT_EQ(shown(list), (std::vector<std::string>{"group Principles +", "change docs/a.md", "change docs/CLAUDE.md",
                                                     "group CLAUDE.md", "change CLAUDE.md", "group Documents +",
                                                     "change docs/a.md", "change docs/CLAUDE.md",
                                                     "group Other changes", "change src/b.ts", "change docsx/a.md",
                                                     "change src/CLAUDE.md"}));
    EXPECT_EQ(list.paths(list.groups[3]), (std::vector<std::string>{"src/b.ts", "docsx/a.md", "src/CLAUDE.md"}));
}

TEST(GitChangeListTest, ACleanTreeShowsTheCleanLineAfterTheIgnoredOneAndNoGroups)
{
    WorkspaceGit::Snapshot clean = snapshotOf({});
    clean.ignored = {"a", "b"};
    EXPECT_EQ(shown(GitChangeList::make(clean, {}, false)), (std::vector<std::string>{"ignored", "clean"}));
    // A group is not chosen while nothing is, nor while one file is not.
    const GitChangeList partly = GitChangeList::make(snapshotOf({"CLAUDE.md", "src/a.ts", "src/b.ts"}), {"src/a.ts"}, false);
    EXPECT_EQ(shown(partly), (std::vector<std::string>{"group CLAUDE.md", "change CLAUDE.md", "group Other changes",
                                                       "change src/a.ts", "change src/b.ts"}));
}

TEST(GitChangeListTest, KnowsWhatItWasDrawnFrom)
{
    const WorkspaceGit::Snapshot snapshot = snapshotOf({"src/a.ts"});
    const GitChangeList list = GitChangeList::make(snapshot, {"src/a.ts"}, false);
    EXPECT_TRUE(list.drawnFrom(snapshot, {"src/a.ts"}, false));
    EXPECT_FALSE(list.drawnFrom(snapshot, {}, false));
    EXPECT_FALSE(list.drawnFrom(snapshot, {"src/a.ts"}, true));
    EXPECT_FALSE(list.drawnFrom(snapshotOf({"src/a.ts", "src/b.ts"}), {"src/a.ts"}, false));
}

} // namespace
} // namespace quorl::testing
