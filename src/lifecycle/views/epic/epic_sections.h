#pragma once

#include "lifecycle/models/work_popout_target.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

struct EpicEntry;

// One entry of an epic window's section list, drawn from the epic's entry
// alone.
struct EpicNavEntry {
    EpicSection section;
    QString symbol;
    QString label;
    bool live = false;
    bool working = false;
    std::optional<QString> badge = {};
    // The badge in full weight and colour: the person is asked to act.
    bool attention = false;

    bool operator==(const EpicNavEntry &) const = default;
};

// What an epic window shows for the section the person picked, and the
// entries that let them pick one. Before pick-up the sections of the build
// have nothing to show yet and fall back to the plan; after it the planner
// is done and its place is the coordinator's.
struct EpicSections {
    static EpicSection shown(const EpicEntry &epic, const EpicSection &picked);
    // The planning entries before pick-up, the build entries after.
    static std::vector<EpicNavEntry> entries(const EpicEntry &epic);
    // The badge of the "Plan" entry before pick-up.
    static QString planBadge(const EpicEntry &epic);

    // The notes of the role panes whose conversation cannot be shown.
    static QString plannerNote(const EpicEntry &epic);
    static QString coordinatorNote(const EpicEntry &epic);
};

} // namespace quorl
