#pragma once

#include "core/time/date.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class ProjectStore;
struct EpicEntry;
struct GateRun;
struct Stretch;
struct StoryEntry;
struct WorkSnapshot;

// One stretch of a bar's time, painted in the kind that won it.
struct PerformanceSegment {
    StretchKind kind;
    Date start;
    Date end;

    bool operator==(const PerformanceSegment &) const = default;
};

// One bar of the chart: the coordinator's, or a story's.
struct PerformanceRow {
    QUuid id;
    std::string name;
    bool lead = false;
    std::int64_t runs = 0;
    std::int64_t repeats = 0;
    std::vector<PerformanceSegment> segments;
    std::int64_t tokens = 0;
    bool notStarted = false;

    bool operator==(const PerformanceRow &) const = default;

    // "2 runs · 1 repeat · 15k tokens"; none when all three are 0.
    std::optional<std::string> note() const;
};

struct PerformanceGroup {
    std::string title;
    std::vector<PerformanceRow> rows;

    bool operator==(const PerformanceGroup &) const = default;
};

// How many gate runs of the project waited and ran from `at` on.
struct GateQueuePoint {
    Date at;
    std::int64_t waiting = 0;
    std::int64_t running = 0;

    bool operator==(const GateQueuePoint &) const = default;
};

// One gate of the epic that ran in the window.
struct GateTableRow {
    QUuid id;
    std::string name;
    std::int64_t runs = 0;
    std::optional<double> median;
    double total = 0;
    bool running = false;

    bool operator==(const GateTableRow &) const = default;
};

// The chart of one epic's last day of work: the coordinator's bar, the
// story bars grouped by phase, the project's gate queue and the epic's
// gates, all over [from, to].
struct PerformanceChart {
    Date from;
    Date to;
    std::optional<PerformanceRow> lead;
    std::vector<PerformanceGroup> groups;
    std::vector<GateQueuePoint> queue;
    std::vector<GateTableRow> gates;

    bool operator==(const PerformanceChart &) const = default;

    // The lead row, then every group's rows in order.
    std::vector<PerformanceRow> rows() const;

    // The day ending now, or at the last activity of a finished epic that
    // no agent works on. Throws the store's errors, and a sentence when the
    // epic has left the record.
    static QCoro::Task<PerformanceChart> epic(
        EpicEntry epic, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date now);
    static QCoro::Task<PerformanceRow> storyRow(StoryEntry story, std::shared_ptr<ProjectStore> store, Date from,
                                                Date to);

    // Overlapping stretches made into non-overlapping segments, the kind
    // that matters most winning each piece of time; stopped ones are not
    // painted.
    static std::vector<PerformanceSegment> paint(const std::vector<Stretch> &stretches, Date from, Date to);
    // Every stretch that touches the window counts whole, stopped ones too.
    static std::int64_t tokens(const std::vector<Stretch> &stretches, Date from, Date to);
    // (runs, repeats): a repeat is a green run on a commit already proven
    // green by an earlier run.
    static std::pair<std::int64_t, std::int64_t> runCounts(std::vector<GateRun> runs);

    using Range = std::pair<Date, Date>;
    static std::vector<GateQueuePoint> queuePoints(const std::vector<Range> &waiting, const std::vector<Range> &running,
                                                   Date from, Date to);
    static std::vector<Range> merged(std::vector<Range> ranges);
    static std::optional<GateTableRow> gateRow(const QUuid &id, std::string name, const std::vector<GateRun> &runs,
                                               Date to);
};

} // namespace quorl
