#pragma once

#include "workspace/workspace_git.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// The Git page's list of changes as rows: the ignored line, the clean
// line, and one group per file group of the application's own and
// "Other changes", each a header over its files. A change in two groups is
// listed in both; one in none only under "Other changes". Made once for a
// snapshot and a choice, so drawing a screenful reads it by index. It shares
// the model's snapshot and choice rather than copying them, and reads them
// only: it may be made on any thread.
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

    // What a list is made from.
    struct Source {
        std::shared_ptr<const WorkspaceGit::Snapshot> snapshot;
        std::shared_ptr<const std::set<std::string>> selected;
        bool busy = false;
        // The same values are the same objects, compared without reading
        // them: the model keeps an equal snapshot and choice as they were.
        friend bool operator==(const Source &, const Source &) = default;
    };

    Source source;
    std::vector<Group> groups;
    std::vector<Row> rows;

    static GitChangeList make(Source source);
    std::vector<std::string> paths(const Group &group) const;
    const WorkspaceGit::Change &change(const Row &row) const { return source.snapshot->changes[row.change]; }
    bool chosen(const WorkspaceGit::Change &change) const { return source.selected->contains(change.path); }
};

} // namespace quorl
