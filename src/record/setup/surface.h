#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// A place where the person looks at work. A show takes one of its slots
// until the person gives a verdict.
struct Surface : StoreRecord {
    std::string name;
    SurfaceKind kind;
    // A phone's or simulator's device id, or a browser or design address.
    std::string target;
    std::int64_t slots;
    std::optional<std::string> installCommand;
    std::optional<std::string> stopCommand;
    // The phone companion is on this surface, so verdicts can come from it.
    bool remote;
    std::optional<std::string> browser;
    // Needs its browser.
    std::optional<std::string> browserProfile;

    Surface(std::string name, SurfaceKind kind, std::string target, std::int64_t slots,
            std::optional<std::string> installCommand, std::optional<std::string> stopCommand, bool remote,
            std::optional<std::string> browser, std::optional<std::string> browserProfile);

    bool operator==(const Surface &) const = default;

    static const RecordSchema<Surface> schema;
};

} // namespace quorl
