#include "lifecycle/engine/snapshot/performance_chart.h"

#include "conversations/lifecycle/work_format.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/types/role_conversation.h"
#include "record/types/stretch.h"
#include "record/operations/stretch_operations.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorl {

namespace {

constexpr std::chrono::seconds chartDay(86400);

// The order in which kinds win a piece of time painted by several.
constexpr StretchKind paintOrder[] = {StretchKind::runningGate,     StretchKind::working,
                                      StretchKind::waitingToTest,   StretchKind::backgroundTask,
                                      StretchKind::waitingForInput, StretchKind::heldByLimit,
                                      StretchKind::quorlClosed,     StretchKind::idle};

double chartSeconds(Date from, Date to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

std::optional<std::string> PerformanceRow::note() const
{
    std::vector<std::string> parts;
    if (runs >= 1)
        parts.push_back(WorkFormat::count(runs, "run"));
    if (repeats >= 1)
        parts.push_back(WorkFormat::count(repeats, "repeat"));
    if (tokens >= 1)
        parts.push_back(WorkFormat::tokenCount(tokens) + " tokens");
    if (parts.empty())
        return std::nullopt;
    std::string joined = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        joined += " \u00b7 " + parts[i];
    return joined;
}

std::vector<PerformanceRow> PerformanceChart::rows() const
{
    std::vector<PerformanceRow> all;
    if (lead)
        all.push_back(*lead);
    for (const PerformanceGroup &group : groups)
        all.insert(all.end(), group.rows.begin(), group.rows.end());
    return all;
}

std::vector<PerformanceSegment> PerformanceChart::paint(const std::vector<Stretch> &stretches, Date from, Date to)
{
    std::vector<PerformanceSegment> pieces;
    std::vector<Date> bounds;
    for (const Stretch &stretch : stretches) {
        if (stretch.isDeleted() || stretch.kind == StretchKind::stopped)
            continue;
        const Date start = std::max(stretch.startedAt, from);
        const Date end = std::min(stretch.endedAt.value_or(to), to);
        if (end <= start)
            continue;
        pieces.push_back({stretch.kind, start, end});
        bounds.push_back(start);
        bounds.push_back(end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<PerformanceSegment> segments;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const Date a = bounds[i];
        const Date b = bounds[i + 1];
        std::set<StretchKind> covering;
        for (const PerformanceSegment &piece : pieces)
            if (piece.start <= a && piece.end >= b)
                covering.insert(piece.kind);
        const auto winner = std::find_if(std::begin(paintOrder), std::end(paintOrder),
                                         [&](StretchKind kind) { return covering.contains(kind); });
        if (winner == std::end(paintOrder))
            continue;
        if (!segments.empty() && segments.back().kind == *winner && segments.back().end == a)
            segments.back().end = b;
        else
            segments.push_back({*winner, a, b});
    }
    return segments;
}

std::int64_t PerformanceChart::tokens(const std::vector<Stretch> &stretches, Date from, Date to)
{
    std::int64_t sum = 0;
    for (const Stretch &stretch : stretches) {
        if (stretch.isDeleted() || stretch.startedAt >= to || stretch.endedAt.value_or(to) < from)
            continue;
        sum = saturatingAdd(sum, stretch.tokens.total());
    }
    return sum;
}

std::pair<std::int64_t, std::int64_t> PerformanceChart::runCounts(std::vector<GateRun> runs)
{
    std::stable_sort(runs.begin(), runs.end(),
                     [](const GateRun &a, const GateRun &b) { return a.startedAt < b.startedAt; });
    std::set<std::string> green;
    std::int64_t repeats = 0;
    for (const GateRun &run : runs) {
        if (run.result != GateResult::green)
            continue;
        if (!green.insert(run.commitSHA).second)
            ++repeats;
    }
    return {std::int64_t(runs.size()), repeats};
}

std::vector<PerformanceChart::Range> PerformanceChart::merged(std::vector<Range> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range &a, const Range &b) { return a.first < b.first; });
    std::vector<Range> result;
    for (const Range &range : ranges) {
        if (!result.empty() && range.first <= result.back().second)
            result.back().second = std::max(result.back().second, range.second);
        else
            result.push_back(range);
    }
    return result;
}

std::vector<GateQueuePoint> PerformanceChart::queuePoints(const std::vector<Range> &waiting,
                                                          const std::vector<Range> &running, Date from, Date to)
{
    std::int64_t waitingAtStart = 0;
    std::int64_t runningAtStart = 0;
    std::map<Date, std::pair<std::int64_t, std::int64_t>> changes;
    const auto count = [&](const std::vector<Range> &ranges, std::int64_t &atStart, bool isWaiting) {
        const auto add = [&](Date at, std::int64_t by) {
            auto &change = changes[at];
            (isWaiting ? change.first : change.second) += by;
        };
        for (const Range &range : ranges) {
            if (range.first > from)
                add(range.first, 1);
            else if (range.second > from)
                ++atStart;
            if (range.second > from && range.second < to)
                add(range.second, -1);
        }
    };
    count(waiting, waitingAtStart, true);
    count(running, runningAtStart, false);
    std::vector<GateQueuePoint> points{{from, waitingAtStart, runningAtStart}};
    std::int64_t waitingNow = waitingAtStart;
    std::int64_t runningNow = runningAtStart;
    for (const auto &[at, change] : changes) {
        if (at >= to)
            break;
        waitingNow += change.first;
        runningNow += change.second;
        points.push_back({at, waitingNow, runningNow});
    }
    return points;
}

std::optional<GateTableRow> PerformanceChart::gateRow(const QUuid &id, std::string name,
                                                      const std::vector<GateRun> &runs, Date to)
{
    if (runs.empty())
        return std::nullopt;
    GateTableRow row;
    row.id = id;
    row.name = std::move(name);
    row.runs = std::int64_t(runs.size());
    std::vector<double> finished;
    for (const GateRun &run : runs) {
        // A run that ended before it began (the clock was set back while it
        // ran) took an unknown time: it is left out of the median and adds
        // nothing to the total rather than taking from it.
        const double took = chartSeconds(run.startedAt, run.finishedAt.value_or(to));
        if (run.finishedAt && took >= 0)
            finished.push_back(took);
        row.total += std::max(took, 0.0);
        row.running = row.running || run.isRunning();
    }
    std::sort(finished.begin(), finished.end());
    const std::size_t n = finished.size();
    if (n % 2 == 1)
        row.median = finished[n / 2];
    else if (n > 0)
        row.median = (finished[n / 2 - 1] + finished[n / 2]) / 2;
    return row;
}

QCoro::Task<PerformanceRow> PerformanceChart::storyRow(StoryEntry story, std::shared_ptr<ProjectStore> store,
                                                       Date from, Date to)
{
    struct Read {
        std::vector<QUuid> subjects;
        std::vector<Stretch> stretches;
        std::vector<GateRun> runs;
    };
    auto job = store->perform([story](StoreSession &session) {
        Read read;
        read.subjects.push_back(story.id);
        for (const RoleConversation &conversation : conversationsAbout(session, story.id))
            read.subjects.push_back(conversation.id);
        if (story.developerConversationID
            && std::find(read.subjects.begin(), read.subjects.end(), *story.developerConversationID)
                   == read.subjects.end())
            read.subjects.push_back(*story.developerConversationID);
        read.stretches = stretchesOfSubjects(session, read.subjects);
        read.runs = gateRunsFor(session, story.id);
        return read;
    });
    const Read read = co_await std::move(job);
    std::vector<GateRun> inWindow;
    for (const GateRun &run : read.runs)
        if (run.kind == GateKind::story && run.startedAt >= from && run.startedAt < to)
            inWindow.push_back(run);
    const auto [runs, repeats] = runCounts(inWindow);
    PerformanceRow row;
    row.id = story.id;
    row.name = story.title;
    row.runs = runs;
    row.repeats = repeats;
    row.segments = paint(read.stretches, from, to);
    row.tokens = tokens(read.stretches, from, to);
    row.notStarted = read.stretches.empty() && read.subjects.size() == 1;
    co_return row;
}

QCoro::Task<PerformanceChart> PerformanceChart::epic(
    EpicEntry entry, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date now)
{
    const std::vector<StoryEntry> stories = snapshot->storiesOf(entry);
    const bool finished = !entry.live && (entry.column == EpicColumn::retro || entry.column == EpicColumn::history);
    std::vector<QUuid> storyIDs;
    for (const StoryEntry &story : stories)
        storyIDs.push_back(story.id);
    struct Own {
        bool found = false;
        std::vector<Stretch> stretches;
        std::optional<Date> lastActivity;
    };
    auto ownJob = store->perform([id = entry.id, storyIDs, finished, now](StoreSession &session) {
        Own own;
        const std::optional<Epic> epic = session.fetch<Epic>(id);
        if (!epic)
            return own;
        own.found = true;
        own.stretches = stretchesOfSubjects(session, epicSubjects(session, *epic));
        if (!finished)
            return own;
        const auto latest = [&](const std::vector<Stretch> &stretches) {
            for (const Stretch &stretch : stretches) {
                const Date end = stretch.endedAt.value_or(now);
                own.lastActivity = own.lastActivity ? std::max(*own.lastActivity, end) : end;
            }
        };
        latest(own.stretches);
        for (const QUuid &story : storyIDs)
            latest(stretchesFor(session, story));
        return own;
    });
    const Own own = co_await std::move(ownJob);
    if (!own.found)
        throw QuorlError("This epic is no longer in the record.");

    PerformanceChart chart;
    chart.to = own.lastActivity ? std::min(*own.lastActivity, now) : now;
    chart.from = chart.to - chartDay;
    PerformanceRow lead;
    lead.id = entry.id;
    lead.name = "Coordinator";
    lead.lead = true;
    lead.segments = paint(own.stretches, chart.from, chart.to);
    lead.tokens = tokens(own.stretches, chart.from, chart.to);
    chart.lead = std::move(lead);

    std::map<QUuid, PerformanceRow> rows;
    for (const StoryEntry &story : stories) {
        PerformanceRow row = co_await storyRow(story, store, chart.from, chart.to);
        rows[story.id] = std::move(row);
    }
    for (const PhaseEntry &phase : entry.phases) {
        PerformanceGroup group{entry.title + " \u00b7 phase " + std::to_string(positionNumber(phase.position)), {}};
        for (const QUuid &id : phase.stories)
            if (const auto found = rows.find(id); found != rows.end())
                group.rows.push_back(found->second);
        if (!group.rows.empty())
            chart.groups.push_back(std::move(group));
    }
    PerformanceGroup loose{entry.title, {}};
    for (const StoryEntry &story : stories)
        if (!story.phaseID)
            loose.rows.push_back(rows[story.id]);
    if (!loose.rows.empty())
        chart.groups.push_back(std::move(loose));

    struct Window {
        std::vector<GateRun> runs;
        std::map<QUuid, QUuid> subjectOf;
        std::vector<Stretch> stretches;
    };
    auto windowJob = store->perform([from = chart.from, to = chart.to](StoreSession &session) {
        Window window;
        for (GateRun &run : session.list<GateRun>())
            if (run.startedAt < to && run.finishedAt.value_or(to) > from)
                window.runs.push_back(std::move(run));
        for (const RoleConversation &conversation : session.list<RoleConversation>())
            window.subjectOf.emplace(conversation.id, conversation.aboutID.value_or(conversation.id));
        window.stretches = stretchesBetween(session, from, to);
        return window;
    });
    const Window window = co_await std::move(windowJob);

    std::map<QUuid, std::vector<Range>> waitingBySubject;
    for (const Stretch &stretch : window.stretches) {
        if (stretch.kind != StretchKind::waitingToTest || stretch.isDeleted())
            continue;
        const auto mapped = window.subjectOf.find(stretch.subjectID);
        const QUuid subject = mapped == window.subjectOf.end() ? stretch.subjectID : mapped->second;
        waitingBySubject[subject].push_back(
            {stretch.startedAt, std::max(stretch.endedAt.value_or(chart.to), stretch.startedAt)});
    }
    std::vector<Range> waiting;
    for (auto &[subject, ranges] : waitingBySubject) {
        const std::vector<Range> joined = merged(ranges);
        waiting.insert(waiting.end(), joined.begin(), joined.end());
    }
    std::vector<Range> running;
    for (const GateRun &run : window.runs)
        running.push_back({run.startedAt, std::max(run.finishedAt.value_or(chart.to), run.startedAt)});
    chart.queue = queuePoints(waiting, running, chart.from, chart.to);

    const auto runsOf = [&](GateKind kind, const QUuid &subject) {
        std::vector<GateRun> found;
        for (const GateRun &run : window.runs)
            if (run.kind == kind && run.subjectID == subject)
                found.push_back(run);
        return found;
    };
    for (const StoryEntry &story : stories)
        if (auto row = gateRow(story.id, "Story gate \u00b7 " + story.title, runsOf(GateKind::story, story.id),
                               chart.to))
            chart.gates.push_back(std::move(*row));
    for (const PhaseEntry &phase : entry.phases)
        if (auto row = gateRow(phase.id, "Phase " + std::to_string(positionNumber(phase.position)) + " gate",
                runsOf(GateKind::phase, phase.id), chart.to))
            chart.gates.push_back(std::move(*row));
    if (auto row = gateRow(entry.id, "Epic gate", runsOf(GateKind::epic, entry.id), chart.to))
        chart.gates.push_back(std::move(*row));
    co_return chart;
}

} // namespace quorl
