#pragma once

#include "core/time/date.h"

#include <QUuid>

#include <optional>

namespace quorl {

// The placeholder that creation and update times hold until the store
// writes the record: the Unix epoch.
inline constexpr Date unstamped{};

// A fresh random id for a record about to be written; the null id while a
// RecordDecoding is alive on this thread.
QUuid newRecordID();

// Marks the decoding of stored rows on this thread. Every decoded record
// takes its id from its row at once, so drawing a random one first only
// costs: the system's generator takes microseconds an id on some machines,
// which a read of many rows felt as most of its time.
class RecordDecoding {
public:
    RecordDecoding();
    ~RecordDecoding();
    RecordDecoding(const RecordDecoding &) = delete;
    RecordDecoding &operator=(const RecordDecoding &) = delete;
};

// The four fields every record type begins with. Record types derive from
// this and add their own fields after it.
struct StoreRecord {
    QUuid id = newRecordID();
    Date createdAt = unstamped;
    Date updatedAt = unstamped;
    std::optional<Date> deletedAt;

    bool isDeleted() const { return deletedAt.has_value(); }

    // Record types compare every field, these four first, by defaulting
    // their own equality over this one.
    bool operator==(const StoreRecord &) const = default;
};

} // namespace quorl
