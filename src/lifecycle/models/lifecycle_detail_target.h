#pragma once

#include "core/json/json_value.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quorl {

// What a lifecycle detail window shows: an item, a test or a surface of a
// project, and for a test the story it is seen from. The story takes no
// part in equality, so asking again from another story fronts the window
// already open.
struct LifecycleDetailTarget {
    enum class Kind { item, test, surface };

    // The project folder's path.
    std::string project;
    Kind kind = Kind::item;
    QUuid id;
    std::optional<QUuid> story;

    // The window group's stored form: "project", "kind", "id", and "story"
    // only when there is one.
    JSONValue encoded() const;
    // Throws DecodingError for a missing or mistyped member or a kind other
    // than "item", "test" and "surface"; a missing or null story is none.
    static LifecycleDetailTarget decoded(const JSONValue &value);

    friend bool operator==(const LifecycleDetailTarget &lhs, const LifecycleDetailTarget &rhs)
    {
        return lhs.project == rhs.project && lhs.kind == rhs.kind && lhs.id == rhs.id;
    }
};

// The window identity: project, kind and id.
QString windowIdentity(const LifecycleDetailTarget &target);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::LifecycleDetailTarget)

template<>
struct std::hash<quorl::LifecycleDetailTarget> {
    std::size_t operator()(const quorl::LifecycleDetailTarget &target) const noexcept;
};
