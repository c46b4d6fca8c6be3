#pragma once

#include "workspace/workspace_git.h"

#include <set>
#include <string>
#include <vector>

namespace quorl {

// The Git page's list of changes as rows: the ignored line, the clean
// line, and one group per file group of the application's own and
// "Other changes", each a header over its files. A change in two groups is
// listed in both; one in none only under "Other changes". Made once for a
// snapshot and a choice, so drawing a screenful reads it by index.
struct GitChangeList {
    struct Group {
        std::string title;
        // Indices into the snapshot's changes, in the snapshot's order.
        std::vector<std::size_t> changes;
        // Every file of the group is chosen.
        bool chosen = false;
    };
    struct Row {
        enum class Kind { ignored, clean, group, change };
        Kind kind;
        std::size_t group = 0;
        std::size_t change = 0;
    };

    WorkspaceGit::Snapshot snapshot;
    std::set<std::string> selected;
    bool busy = false;
    std::vector<Group> groups;
    std::vector<Row> rows;

    static GitChangeList make(WorkspaceGit::Snapshot snapshot, std::set<std::string> selected, bool busy);
    // Whether the list was made from these, without making it again.
    bool drawnFrom(const WorkspaceGit::Snapshot &now, const std::set<std::string> &chosen, bool nowBusy) const;
    std::vector<std::string> paths(const Group &group) const;
    const WorkspaceGit::Change &change(const Row &row) const { return snapshot.changes[row.change]; }
};

} // namespace quorl
