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

std::shared_ptr<const WorkspaceGit::Grouping> groupingOf(const WorkspaceGit::Snapshot &snapshot)
{
    return std::make_shared<const WorkspaceGit::Grouping>(WorkspaceGit::Grouping::of(snapshot));
}

GitChangeList listOf(WorkspaceGit::Snapshot snapshot, std::set<std::string> selected)
{
    auto grouping = groupingOf(snapshot);
    return GitChangeList::make({std::make_shared<const WorkspaceGit::Snapshot>(std::move(snapshot)),
                                std::move(grouping),
                                std::make_shared<const std::set<std::string>>(std::move(selected)), false});
}

// The rows as "kind title-or-path" texts, in order.
std::vector<std::string> shown(const GitChangeList &list)
{
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < list.count(); ++index)
        switch (const GitChangeList::Row row = list.row(index); row.kind) {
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
    const GitChangeList list = listOf(
        snapshotOf({"src/b.ts", "docs/a.md", "docsx/a.md", "CLAUDE.md", "docs/CLAUDE.md", "src/CLAUDE.md"}),
        {"docs/a.md", "docs/CLAUDE.md"});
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
    EXPECT_EQ(shown(listOf(clean, {})), (std::vector<std::string>{"ignored", "clean"}));
    // A group is not chosen while nothing is, nor while one file is not.
    const GitChangeList partly = listOf(snapshotOf({"CLAUDE.md", "src/a.ts", "src/b.ts"}), {"src/a.ts"});
    EXPECT_EQ(shown(partly), (std::vector<std::string>{"group CLAUDE.md", "change CLAUDE.md", "group Other changes",
                                                       "change src/a.ts", "change src/b.ts"}));
}

// A list shares what it is made from and tells it by the objects: the
// model keeps an unchanged snapshot and choice as they were.
TEST(GitChangeListTest, KnowsWhatItWasDrawnFrom)
{
    const auto snapshot = std::make_shared<const WorkspaceGit::Snapshot>(snapshotOf({"src/a.ts"}));
    const auto chosen = std::make_shared<const std::set<std::string>>(std::set<std::string>{"src/a.ts"});
    const auto grouping = groupingOf(*snapshot);
    const GitChangeList list = GitChangeList::make({snapshot, grouping, chosen, false});
    EXPECT_EQ(&list.change(list.row(1)), &snapshot->changes[0]) << "no copy of the snapshot";
    EXPECT_TRUE(list.source == (GitChangeList::Source{snapshot, grouping, chosen, false}));
    EXPECT_FALSE(list.source
                 == (GitChangeList::Source{snapshot, grouping, std::make_shared<const std::set<std::string>>(), false}));
    EXPECT_FALSE(list.source == (GitChangeList::Source{snapshot, grouping, chosen, true}));
    EXPECT_FALSE(list.source == (GitChangeList::Source{std::make_shared<const WorkspaceGit::Snapshot>(*snapshot),
                                                       grouping, chosen, false}));
}

} // namespace
} // namespace quorl::testing
