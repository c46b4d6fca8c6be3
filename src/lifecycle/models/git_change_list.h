#pragma once

#include "workspace/workspace_git.h"

#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorl {

// The Git page's list of changes as rows: the ignored line, the clean
// line, and one group per file group of the application's own and
// "Other changes", each a header over its files. A change in two groups is
// listed in both; one in none only under "Other changes". Made once for a
// snapshot and a choice, so drawing a screenful reads it by index. It shares
// the model's snapshot, grouping and choice rather than copying them, and
// reads them only: it may be made on any thread. A row is worked out from
// where each group starts, so a tree of a million changes is listed without
// a row of its own for each.
struct GitChangeList {
    struct Group {
        std::string title;
        // Indices into the snapshot's changes, in the snapshot's order: a
        // view of the grouping's.
        std::span<const std::size_t> changes;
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
        // The snapshot's.
        std::shared_ptr<const WorkspaceGit::Grouping> grouping;
        std::shared_ptr<const std::set<std::string>> selected;
        bool busy = false;
        // The same values are the same objects, compared without reading
        // them: the model keeps an equal snapshot and choice as they were.
        friend bool operator==(const Source &, const Source &) = default;
    };

    Source source;
    std::vector<Group> groups;

    static GitChangeList make(Source source);
    std::size_t count() const;
    Row row(std::size_t index) const;
    // The row of the group's header; its files' rows follow it.
    std::size_t start(std::size_t group) const { return m_lines.size() + m_starts[group]; }
    std::vector<std::string> paths(const Group &group) const;
    const WorkspaceGit::Change &change(const Row &row) const { return source.snapshot->changes[row.change]; }
    bool chosen(const WorkspaceGit::Change &change) const { return source.selected->contains(change.path); }

private:
    // The ignored and clean lines above the groups.
    std::vector<Row::Kind> m_lines;
    // Where each group's header stands, counted from the first group's.
    std::vector<std::size_t> m_starts;
};

} // namespace quorl
