#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <string>

namespace quorl {

// A named part of the project: an app, or a feature that runs across apps.
// Live names are unique; a deleted scope frees its name.
struct Scope : StoreRecord {
    std::string name;
    ScopeKind kind;

    Scope(std::string name, ScopeKind kind);

    bool operator==(const Scope &) const = default;

    static const RecordSchema<Scope> schema;
};

} // namespace quorl
