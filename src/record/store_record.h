#pragma once

#include "core/date.h"

#include <QUuid>

#include <optional>

namespace quorl {

// The placeholder that creation and update times hold until the store
// writes the record: the Unix epoch.
inline constexpr Date unstamped{};

// The four fields every record type begins with. Record types derive from
// this and add their own fields after it.
struct StoreRecord {
    QUuid id = QUuid::createUuid();
    Date createdAt = unstamped;
    Date updatedAt = unstamped;
    std::optional<Date> deletedAt;

    bool isDeleted() const { return deletedAt.has_value(); }

    // Record types compare every field, these four first, by defaulting
    // their own equality over this one.
    bool operator==(const StoreRecord &) const = default;
};

} // namespace quorl
