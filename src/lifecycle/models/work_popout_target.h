#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class JSONValue;
class OrderedJSON;

// The part of an epic a view shows: one of its panes, or one of its
// stories. The case order is the stored form's: it fixes the hash.
struct EpicSection {
    enum class Kind { planner, coordinator, plan, performance, retro, settings, story };

    Kind kind = Kind::coordinator;
    // Set exactly for the story section.
    std::optional<QUuid> story;

    static EpicSection storySection(const QUuid &id) { return {Kind::story, id}; }

    bool operator==(const EpicSection &) const = default;

    // {"<case>": {}}, and {"story": {"_0": "<UUID>"}} for a story.
    OrderedJSON encoded() const;
    // Keys other than the seven case names are ignored; throws
    // DecodingError for none or several case keys, a case value that is no
    // object, or a story without a readable "_0".
    static EpicSection decoded(const JSONValue &value, const std::string &path = {});
};

// What a work window shows: an epic, a story or a release of a project.
// The section only says where an epic opens: two targets for the same
// epic at different sections are one window.
struct WorkPopoutTarget {
    // The project folder's path.
    std::string project;
    std::optional<QUuid> epic;
    std::optional<QUuid> story;
    std::optional<EpicSection> section;
    std::optional<QUuid> release;

    friend bool operator==(const WorkPopoutTarget &lhs, const WorkPopoutTarget &rhs)
    {
        return lhs.project == rhs.project && lhs.epic == rhs.epic && lhs.story == rhs.story
            && lhs.release == rhs.release;
    }

    // "project" always, then "epic", "story", "section" and "release" when
    // present, in that order.
    OrderedJSON encoded() const;
    // A present member that does not decode fails the whole target.
    static WorkPopoutTarget decoded(const JSONValue &value);
};

QString windowIdentity(const WorkPopoutTarget &target);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::WorkPopoutTarget)

template<>
struct std::hash<quorl::EpicSection> {
    std::size_t operator()(const quorl::EpicSection &section) const noexcept;
};

template<>
struct std::hash<quorl::WorkPopoutTarget> {
    std::size_t operator()(const quorl::WorkPopoutTarget &target) const noexcept;
};
