#pragma once

#include "record/operations/gate_run_operations.h"
#include "record/setup/project_test.h"
#include "record/types/gate_run.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A finished gate run as the engine reports it to the agents.
struct GateOutcome {
    // One test of the run: counted from a smaller gate, run, or skipped.
    struct Test {
        ProjectTest test;
        GateTestOutcome outcome;
        // The log of the counting run (the retry when there was one); none
        // for counted and skipped tests.
        std::optional<std::filesystem::path> log;
        // The label of the smaller gate that passed it on the same tree.
        std::optional<std::string> countedFrom;

        bool operator==(const Test &) const = default;
    };

    // As recorded when it finished.
    GateRun run;
    // The counted tests first, then the planned ones in plan order.
    std::vector<Test> tests;
    // Passed in an earlier run of this gate and not run again.
    std::vector<ProjectTest> standing;
    // The plan's warnings, then those added when the run finished.
    std::vector<std::string> warnings;

    bool operator==(const GateOutcome &) const = default;
};

} // namespace quorl
