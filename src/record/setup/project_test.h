#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// One command in the project's catalogue of tests. Gates run only
// approved tests, and an approved test says what it proves.
struct ProjectTest : StoreRecord {
    std::string name;
    // Free text, not a word list.
    std::string kind;
    std::string command;
    std::optional<std::string> proves;
    TestStatus status;
    std::optional<std::int64_t> expectedMs;
    std::optional<std::string> cwd;
    // Only the release gate names its tests.
    std::optional<GateKind> gate;
    std::optional<std::string> addedBy;
    // How many runs may go at the same time.
    std::optional<std::int64_t> atOnce;

    ProjectTest(std::string name, std::string kind, std::string command, std::optional<std::string> proves,
                TestStatus status, std::optional<std::int64_t> expectedMs, std::optional<std::string> cwd,
                std::optional<GateKind> gate, std::optional<std::string> addedBy, std::optional<std::int64_t> atOnce);

    bool operator==(const ProjectTest &) const = default;

    static const RecordSchema<ProjectTest> schema;
};

} // namespace quorl
