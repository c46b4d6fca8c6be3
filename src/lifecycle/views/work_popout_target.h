#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// The part of the work window an epic opens on.
struct EpicSection {
    enum class Kind { story, planner, coordinator, plan, performance, retro, settings };

    Kind kind = Kind::coordinator;
    // Set exactly for the story section.
    std::optional<QUuid> story;

    bool operator==(const EpicSection &) const = default;
};

// What a work window shows: an epic, a story or a release of a project.
struct WorkPopoutTarget {
    // The project folder's path.
    std::string project;
    std::optional<QUuid> epic;
    std::optional<QUuid> story;
    std::optional<EpicSection> section;
    std::optional<QUuid> release;

    bool operator==(const WorkPopoutTarget &) const = default;
};

QString windowIdentity(const WorkPopoutTarget &target);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::WorkPopoutTarget)
