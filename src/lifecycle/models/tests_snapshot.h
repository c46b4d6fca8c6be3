#pragma once

#include "core/time/date.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/scope_choice.h"
#include "record/vocabulary/run_words.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;

// One listed test of the Tests page.
struct TestRow {
    // The test's latest run within the window that says something: its
    // latest counted result (a skipped line never counts), or a newer run
    // that a stop of Quorl or a spoiled checkout stopped before it gave one.
    struct LastRun {
        TestRunOutcome outcome = TestRunOutcome::passed;
        std::string when;
        // Why a stopped run stopped, as the record's warning keeps it.
        std::optional<std::string> because;

        bool operator==(const LastRun &) const = default;
    };

    QUuid id;
    std::string name;
    std::string kind;
    // Found by an agent, not yet approved.
    bool discovered = false;
    std::optional<std::string> median;
    std::optional<double> medianSeconds;
    // How long the earliest-started gate run that covers it has run.
    std::optional<std::string> running;
    std::optional<LastRun> last;
    // What selects it: the first whole, the others named only (ids, titles
    // and epics, no bar), as the list draws one story a test and names the
    // rest; always empty for a discovered test.
    std::vector<LeanStory> stories;
    // Its app and feature scopes' names, in the record's byte order.
    std::vector<std::string> apps;
    std::vector<std::string> features;

    bool operator==(const TestRow &) const = default;
};

// The project's test catalogue as the Tests page shows it, read whole by
// one load with one `now`; a failed read fails the whole load.
struct TestsSnapshot {
    // Approved rows, then discovered ones; retired tests are left out.
    std::vector<TestRow> rows;
    std::int64_t approved = 0;
    // "<n> test(s)" and, when the approved tests have typical lengths, the
    // full set's length.
    std::string note;
    // Every row's kind once, in plain character order.
    std::vector<std::string> kinds;
    // Every live app and feature scope in natural order (case ignored,
    // digit runs by value), whether or not a test names it. The folders are
    // keyed by these scopes' ids.
    std::vector<ScopeChoice> apps;
    std::vector<ScopeChoice> features;
    // Each live scope's path patterns by its name, oldest first.
    std::map<std::string, std::vector<std::string>> paths;

    static QCoro::Task<TestsSnapshot> load(std::shared_ptr<ProjectStore> store, Date now);

    bool operator==(const TestsSnapshot &) const = default;
};

} // namespace quorl
