#include "lifecycle/models/planning_snapshot.h"

#include "conversations/conversation_time.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/planning_reads.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/needs_you.h"
#include "record/types/prototype.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>

namespace quorl {
namespace {

const char *const planningSegmentNames[] = {"Discussion", "Outcome", "Sign-off", "Write-up"};

// The calendar day of a time in one zone. The zone's rules cost
// microseconds a time, which the sightings of twenty thousand items felt:
// each day's bounds are found once, and a time within them is that day. A
// day whose offset from UTC changes within it is worked out each time, as
// its local times need not run in order.
class PlanningDays {
public:
    explicit PlanningDays(const QTimeZone &zone) : m_zone(zone) { }

    // The time's date as "d MMM", formatted once a day: the day and month
    // are all the pattern takes of the time.
    std::string dayAndMonth(Date date)
    {
        const QDate on = day(date);
        if (!on.isValid())
            return LifecycleClock::format(date, QStringLiteral("d MMM"), m_zone);
        auto found = m_dayAndMonth.find(on);
        if (found == m_dayAndMonth.end())
            found = m_dayAndMonth.emplace(on, LifecycleClock::format(date, QStringLiteral("d MMM"), m_zone)).first;
        return found->second;
    }

    QDate day(Date date)
    {
        const qint64 at = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
        if (const auto after = m_days.upper_bound(at); after != m_days.begin())
            if (const auto &[start, bounds] = *std::prev(after); at < bounds.end)
                return bounds.day;
        const QDate day = zonedDateTime(date, m_zone).date();
        if (!day.isValid())
            return day;
        const QDateTime start = day.startOfDay(m_zone);
        const QDateTime end = day.addDays(1).startOfDay(m_zone);
        if (start.isValid() && end.isValid() && start.offsetFromUtc() == end.addMSecs(-1).offsetFromUtc())
            m_days.emplace(start.toMSecsSinceEpoch(), Bounds{end.toMSecsSinceEpoch(), day});
        return day;
    }

private:
    struct Bounds {
        qint64 end;
        QDate day;
    };

    QTimeZone m_zone;
    // By the first millisecond of each day.
    std::map<qint64, Bounds> m_days;
    std::map<QDate, std::string> m_dayAndMonth;
};

std::optional<std::string> planningSeenWindow(const Item &item, Date now, PlanningDays &days)
{
    if (!item.firstSeenAt || !item.lastSeenAt)
        return std::nullopt;
    const QDate first = days.day(*item.firstSeenAt);
    const QDate last = days.day(*item.lastSeenAt);
    const qint64 daysSeen = first.isValid() && last.isValid() ? first.daysTo(last) : 0;
    const qint64 n = daysSeen + 1;
    if (n > 1)
        return n <= 13 ? "in " + std::to_string(n) + " days" : "in " + std::to_string(n / 7) + " weeks";
    if (last == days.day(now))
        return "today";
    return "on " + days.dayAndMonth(*item.lastSeenAt);
}

std::string planningCounted(const char *label, const Item &item)
{
    return std::string(label) + " · " + std::to_string(item.sourceCount) + "×";
}

ItemSourceText planningSourceText(const Item &item, const std::optional<std::string> &deferredFrom, Date now,
                                  PlanningDays &days)
{
    const char *label = nullptr;
    std::string symbol;
    switch (item.sourceKind) {
    case ItemSourceKind::errors:
        label = "Errors";
        symbol = "exclamationmark.triangle";
        break;
    case ItemSourceKind::logs:
        label = "Logs";
        symbol = "doc.text";
        break;
    case ItemSourceKind::feedback:
        label = "Feedback";
        symbol = "bubble.left";
        break;
    case ItemSourceKind::person:
        return {"person", "You", "Added by you · " + days.dayAndMonth(item.createdAt)};
    case ItemSourceKind::story: {
        const std::string name = deferredFrom.value_or("a story");
        return {"doc.text", "Story · " + name, "Deferred by the story " + name};
    }
    }
    const std::string list = planningCounted(label, item);
    std::string help = list;
    if (const std::optional<std::string> seen = planningSeenWindow(item, now, days))
        help += " " + *seen;
    return {symbol, list, help};
}

std::string planningWaitingHelp(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return "Waiting for your look";
    case InputKind::direction:
        return "A prototype waiting for your direction";
    case InputKind::answer:
        return "Questions waiting on you";
    case InputKind::investigate:
        return "Waiting for you to start it";
    case InputKind::signOff:
        return "An outcome waiting for your sign-off";
    case InputKind::greenLight:
    case InputKind::housekeeping:
        break;
    }
    return "Waiting on you";
}

bool planningScanned(ItemSourceKind kind)
{
    return kind == ItemSourceKind::errors || kind == ItemSourceKind::logs || kind == ItemSourceKind::feedback;
}

std::optional<std::string> liveSurfaceName(StoreSession &session, const std::optional<QUuid> &id)
{
    if (!id)
        return std::nullopt;
    if (std::optional<Surface> surface = session.fetch<Surface>(*id))
        return surface->name;
    return std::nullopt;
}

std::optional<ItemLocation> planningLocation(StoreSession &session, const std::vector<Prototype> &prototypes)
{
    for (auto it = prototypes.rbegin(); it != prototypes.rend(); ++it)
        if (it->mode == PrototypeMode::worktree)
            return ItemLocation{ItemLocation::ProofOfConcept{"Proof of concept · " + it->settled.value_or(it->path)}};
    for (auto it = prototypes.rbegin(); it != prototypes.rend(); ++it) {
        if (!it->surfaceID)
            continue;
        const std::optional<Surface> surface = session.fetch<Surface>(*it->surfaceID);
        if (!surface)
            return std::nullopt;
        return ItemLocation{ItemLocation::OnSurface{surface->name, surface->kind, "Prototype on " + surface->name}};
    }
    return std::nullopt;
}

template <typename T>
const std::vector<T> &listed(const IdMap<std::vector<T>> &lists, const QUuid &id)
{
    static const std::vector<T> none;
    const auto found = lists.find(id);
    return found == lists.end() ? none : found->second;
}

PlanningRow planningRow(StoreSession &session, const Item &item, const PlanningReads &reads, Date now,
                        PlanningDays &days)
{
    const std::vector<Input> &openInputs = listed(reads.openInputs, item.id);
    const std::vector<PlanningReads::Conversation> &conversations = listed(reads.conversations, item.id);
    const std::vector<Prototype> &prototypes = listed(reads.prototypes, item.id);
    const bool agentWorking = reads.working.contains(item.id);

    PlanningRow row{item.id, item.title, item.priority, item.rank, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, {}, item.sourceKind, {}, std::nullopt, std::nullopt};
    const std::vector<Input> ordered = NeedsYou::order(openInputs);
    if (!ordered.empty()) {
        const Input &first = ordered.front();
        row.waiting = InputChipModel{first.kind, liveSurfaceName(session, first.surfaceID), std::nullopt, false,
                                     std::nullopt};
        row.waitingHelp = planningWaitingHelp(first.kind);
    }
    if (agentWorking) {
        row.mark = StatusMark::run;
        const bool proofOfConcept = std::any_of(prototypes.begin(), prototypes.end(),
                                                [](const Prototype &p) { return p.mode == PrototypeMode::worktree; });
        row.markHelp = proofOfConcept       ? "Planner running a proof of concept"
                       : item.signedOffAt ? "Planner writing it up"
                                          : "Planner at work";
    }
    row.location = planningLocation(session, prototypes);
    std::optional<std::string> deferred;
    if (item.sourceKind == ItemSourceKind::story)
        if (auto found = reads.deferredFrom.find(item.id); found != reads.deferredFrom.end())
            deferred = found->second;
    row.source = planningSourceText(item, deferred, now, days);
    const bool hasPlanner
        = std::any_of(conversations.begin(), conversations.end(), [](const PlanningReads::Conversation &c) {
              return c.role == ConversationRole::planner;
          });
    row.stage = PlanningStages::segments(PlanningStages::of(item, hasPlanner), PlanningStages::owed(openInputs),
                                         agentWorking);
    if (item.outcome) {
        const auto stories = reads.outcomeStories.find(item.id);
        row.outcome = OutcomeText::line(item.outcome, stories == reads.outcomeStories.end() ? 0 : stories->second);
    }
    return row;
}

} // namespace

PlanningStage PlanningStages::of(const Item &item, bool hasPlanner)
{
    if (item.resolution)
        return PlanningStage::written;
    if (item.signedOffAt)
        return PlanningStage::writeUp;
    if (item.outcome)
        return PlanningStage::signOff;
    return hasPlanner ? PlanningStage::discussion : PlanningStage::notStarted;
}

std::optional<std::string> PlanningStages::owed(const std::vector<Input> &inputs)
{
    const auto answers = std::count_if(inputs.begin(), inputs.end(),
                                       [](const Input &input) { return input.kind == InputKind::answer; });
    if (answers == 1)
        return "1 question";
    if (answers > 1)
        return std::to_string(answers) + " questions";
    if (std::any_of(inputs.begin(), inputs.end(), [](const Input &input) { return input.kind == InputKind::direction; }))
        return "direction";
    return std::nullopt;
}

std::vector<PlanningStageSegment> PlanningStages::segments(PlanningStage stage,
                                                                const std::optional<std::string> &owed, bool working)
{
    std::vector<PlanningStageSegment> segments;
    if (stage == PlanningStage::written) {
        for (const char *name : planningSegmentNames)
            segments.push_back({name, SegmentState::done, std::nullopt, false});
        segments.back().label = "Written up";
        segments.back().isCurrent = true;
        return segments;
    }
    const std::size_t current = stage == PlanningStage::signOff ? 2 : stage == PlanningStage::writeUp ? 3 : 0;
    for (std::size_t index = 0; index < 4; ++index) {
        const std::string name = planningSegmentNames[index];
        if (index != current) {
            segments.push_back({name, index < current ? SegmentState::done : SegmentState::todo, std::nullopt, false});
            continue;
        }
        PlanningStageSegment segment{name, SegmentState::current, std::nullopt, true};
        switch (stage) {
        case PlanningStage::notStarted:
            segment.state = SegmentState::next;
            segment.label = "Not started";
            break;
        case PlanningStage::discussion:
            if (owed)
                segment.label = name + " · " + *owed;
            else
                segment.state = working ? SegmentState::running : SegmentState::next;
            break;
        case PlanningStage::writeUp:
            segment.state = SegmentState::running;
            break;
        case PlanningStage::signOff:
        case PlanningStage::written:
            break;
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

ItemSourceText ItemSourceText::make(const Item &item, const std::optional<std::string> &deferredFrom, Date now,
                                    const QTimeZone &zone)
{
    PlanningDays days(zone);
    return planningSourceText(item, deferredFrom, now, days);
}

std::optional<std::string> ItemSourceText::window(const Item &item, Date now, const QTimeZone &zone)
{
    PlanningDays days(zone);
    return planningSeenWindow(item, now, days);
}

std::optional<std::string> OutcomeText::line(const std::optional<ItemShape> &outcome, std::size_t stories)
{
    if (!outcome)
        return std::nullopt;
    if (*outcome == ItemShape::story)
        return "Story";
    return "Epic · " + std::to_string(stories) + (stories == 1 ? " story" : " stories");
}

std::string PlanningBoard::title(ItemPriority priority)
{
    std::string word(rawValue(priority));
    word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

std::optional<std::string> PlanningSnapshot::deferredFrom(StoreSession &session, const QUuid &id)
{
    for (const Event &event : eventsFor(session, id))
        if (event.kind == EventKind::itemDeferred)
            return PlanningReads::deferralName(event);
    return std::nullopt;
}

PlanningSnapshot PlanningSnapshot::read(StoreSession &session, Date now, const QTimeZone &zone,
                                        RecordReadBeside *beside)
{
    PlanningSnapshot snapshot;
    const PlanningReads reads = PlanningReads::read(session, beside);
    const std::vector<Item> &open = reads.open;
    snapshot.rows.reserve(open.size());
    PlanningDays days(zone);
    for (const Item &item : open)
        snapshot.rows.push_back(planningRow(session, item, reads, now, days));
    const QDate today = days.day(now);
    int fresh = 0;
    std::optional<Date> last;
    for (const Item &item : open) {
        if (!planningScanned(item.sourceKind))
            continue;
        if (days.day(item.createdAt) == today)
            ++fresh;
        if (item.lastSeenAt && (!last || *item.lastSeenAt > *last))
            last = item.lastSeenAt;
    }
    if (!last) {
        snapshot.scanNote = "No scans yet";
        snapshot.scanHelp = "Errors, logs and feedback arrive here from the scheduled scans";
        return snapshot;
    }
    snapshot.scanNote = "Seen " + LifecycleClock::when(*last, now, zone) + " · " + std::to_string(fresh) + " new";
    snapshot.scanHelp = "Errors, logs and feedback: the last sighting, and the items new today";
    return snapshot;
}

QCoro::Task<PlanningSnapshot> PlanningSnapshot::load(std::shared_ptr<ProjectStore> store, Date now, QTimeZone zone)
{
    auto reading = store->perform([now, zone](StoreSession &session) {
        const std::unique_ptr<RecordReadBeside> beside
            = RecordReadBeside::open(session, RecordReadBeside::sharedConnections() - 1);
        return read(session, now, zone, beside.get());
    });
    co_return co_await std::move(reading);
}

} // namespace quorl
