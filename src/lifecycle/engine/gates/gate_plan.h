#pragma once

#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// What one gate run is to do, worked out from the record before it starts
// (LifecycleEngine::gatePlan) and then trimmed to what must really run on
// the head commit (LifecycleEngine::proportionate).
struct GatePlan {
    struct Measured {
        StretchSubjectKind kind = StretchSubjectKind::story;
        QUuid id;

        bool operator==(const Measured &) const = default;
    };
    struct Warned {
        EventSubjectKind kind = EventSubjectKind::story;
        QUuid id;

        bool operator==(const Warned &) const = default;
    };
    // A test a smaller gate passed on the head's tree; `story` is that
    // gate's label as the log and the report show it.
    struct Counted {
        ProjectTest test;
        std::string story;

        bool operator==(const Counted &) const = default;
    };

    // The approved tests this run executes, in the order they run.
    std::vector<ProjectTest> tests;
    // The folder whose head commit the gate proves; relative test folders
    // are taken from it.
    std::filesystem::path checkout;
    // The environment the checkout belongs to; none in the project folder
    // without an environment record.
    std::optional<Environment> environment;
    // Whose time the gate's waiting and running is; none for one test.
    std::optional<Measured> measured;
    // Where the gate's warnings are recorded.
    Warned warned;
    // Warnings that go with the gate from its start.
    std::vector<std::string> warnings;
    // Left out because their latest result in an earlier run of this gate
    // is a pass on the head's tree.
    std::vector<ProjectTest> standing;
    std::vector<Counted> counted;
    // Tests whose latest result in this gate failed on this very commit, so
    // this run's results are reruns.
    std::set<QUuid> failedHere;

    bool operator==(const GatePlan &) const = default;
};

// The release gate's test set: the approved tests named for the release
// gate when there are any, else every approved test; by name.
struct ReleasePlan {
    std::vector<ProjectTest> tests;
    bool named = false;

    bool operator==(const ReleasePlan &) const = default;
};

} // namespace quorl
