#pragma once

#include "record/record_schema.h"
#include "record/store_enum.h"
#include "record/store_record.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// Small record types over real tables, for testing the generic reads and
// writes without the application's own record types.
enum class SampleAboutKind { item, epic, release };
QUORL_DECLARE_STORE_ENUM(SampleAboutKind);

// A row of `notes`; refuses a blank text.
struct SampleNote : StoreRecord {
    SampleAboutKind aboutKind = SampleAboutKind::item;
    std::string aboutID = "item-1";
    std::optional<QUuid> conversationID;
    std::string text = "A note.";
    std::optional<Date> readAt;

    static const RecordSchema<SampleNote> schema;
};

// A row of `scopes`, whose names are unique among live rows.
struct SampleScope : StoreRecord {
    std::string name;

    static const RecordSchema<SampleScope> schema;
};

// A row of `scope_paths`, which references its scope.
struct SampleScopePath : StoreRecord {
    QUuid scopeID;
    std::string pattern = "src/**";

    static const RecordSchema<SampleScopePath> schema;
};

// A row of `housekeeping`, whose "where" column is an SQL key word.
struct SampleFinding : StoreRecord {
    std::string what = "Tidy";
    std::string where = "src/";

    static const RecordSchema<SampleFinding> schema;
};

} // namespace quorl
