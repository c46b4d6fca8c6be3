#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include "lifecycle/engine/snapshot/overview_gaps.h"
#include "record/database/sqlite_database.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/surface_load.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/row.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"
#include "record/types/stage.h"
#include "record/types/stretch.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace quorl {

namespace {

constexpr std::chrono::seconds warningWindow{1'209'600};

struct EpicSets {
    std::set<QUuid> released;
    std::set<QUuid> finished;
    std::set<QUuid> atGate;
};

// The subjects under each state, by id; a later name for the same subject
// replaces the earlier one.
using GoingOnTable = std::map<GoingOn::State, std::map<QUuid, std::string>>;

// Steps 5 and 6: what agents work on and which gates run. A subject that is
// gone is skipped with its sentence in `gaps`.
class GoingOnWalk {
public:
    GoingOnWalk(StoreSession &session, const std::vector<Epic> &epics, const EpicSets &sets,
                std::vector<std::string> &gaps)
        : m_session(session), m_epics(epics), m_sets(sets), m_gaps(gaps)
    {
    }

    void stretch(const Stretch &stretch)
    {
        if (!stretch.isOpen() || stretch.kind != StretchKind::working)
            return;
        switch (stretch.subjectKind) {
        case StretchSubjectKind::story:
            return itemRule(stretch.subjectID);
        case StretchSubjectKind::epic:
            return epicRule(stretch.subjectID);
        case StretchSubjectKind::conversation:
            return conversation(stretch.subjectID);
        case StretchSubjectKind::release: {
            const auto release = m_session.fetch<Release>(stretch.subjectID);
            put(GoingOn::State::releasing, stretch.subjectID,
                release && release->version ? "Release " + *release->version : "A release");
            return;
        }
        case StretchSubjectKind::queue:
            return;
        }
    }

    void gate(const GateRun &run)
    {
        switch (run.kind) {
        case GateKind::story:
            if (const auto item = fetch<Item>(run.subjectID, "A running gate names a missing story."))
                put(GoingOn::State::gate, item->id, item->title);
            return;
        case GateKind::phase: {
            const auto phase = fetch<Phase>(run.subjectID, "A running gate names a missing phase.");
            if (!phase)
                return;
            if (const Epic *epic = liveEpic(phase->epicID, "A running gate names a missing epic."))
                put(GoingOn::State::gate, phase->id,
                    epic->title + " · phase " + std::to_string(positionNumber(phase->position)));
            return;
        }
        case GateKind::epic:
            if (const Epic *epic = liveEpic(run.subjectID, "A running gate names a missing epic."))
                put(GoingOn::State::gate, epic->id, epic->title + " · epic gate");
            return;
        case GateKind::release: {
            const auto release = m_session.fetch<Release>(run.subjectID);
            put(GoingOn::State::gate, run.subjectID,
                "Release " + (release ? release->version.value_or("") : std::string()) + " · release gate");
            return;
        }
        case GateKind::test:
            if (const auto test = fetch<ProjectTest>(run.subjectID, "A running test names a missing test."))
                put(GoingOn::State::gate, test->id, test->name + " · run now");
            return;
        }
    }

    const GoingOnTable &table() const { return m_table; }

private:
    void itemRule(const QUuid &id)
    {
        const auto item = fetch<Item>(id, "A working stretch names a missing item.");
        if (!item)
            return;
        if (!item->resolution)
            put(GoingOn::State::exploring, id, item->title);
        else if (item->isStory())
            put(GoingOn::State::coding, id, item->title);
    }

    void epicRule(const QUuid &id)
    {
        const Epic *epic = liveEpic(id, "A working stretch names a missing epic.");
        if (epic && m_sets.atGate.count(id))
            put(GoingOn::State::releasing, id, epic->title);
    }

    void conversation(const QUuid &id)
    {
        const auto conversation
            = fetch<RoleConversation>(id, "A working stretch names a conversation the record does not have.");
        if (!conversation || !conversation->aboutKind || !conversation->aboutID)
            return;
        const QUuid &about = *conversation->aboutID;
        switch (*conversation->aboutKind) {
        case ConversationAboutKind::item:
        case ConversationAboutKind::story:
            return itemRule(about);
        case ConversationAboutKind::epic:
            return epicRule(about);
        case ConversationAboutKind::release: {
            const auto release = m_session.fetch<Release>(about);
            put(GoingOn::State::releasing, about, "Release " + (release ? release->version.value_or("") : std::string()));
            return;
        }
        }
    }

    const Epic *liveEpic(const QUuid &id, const char *gap)
    {
        const auto found = std::find_if(m_epics.begin(), m_epics.end(), [&](const Epic &epic) { return epic.id == id; });
        if (found != m_epics.end())
            return &*found;
        m_gaps.emplace_back(gap);
        return nullptr;
    }

    template<RecordType T>
    std::optional<T> fetch(const QUuid &id, const char *gap)
    {
        return fetchOrGap<T>(m_session, id, gap, m_gaps);
    }

    void put(GoingOn::State state, const QUuid &id, std::string name) { m_table[state][id] = std::move(name); }

    StoreSession &m_session;
    const std::vector<Epic> &m_epics;
    const EpicSets &m_sets;
    std::vector<std::string> &m_gaps;
    GoingOnTable m_table;
};

std::vector<std::string> recentWarnings(StoreSession &session, const QUuid &projectID, Date now)
{
    std::vector<std::string> texts;
    for (const Event &event : latestWarnings(session, projectID))
        if (event.detail && now - event.at < warningWindow)
            texts.push_back(*event.detail);
    return texts;
}

std::vector<QUuid> epicIDs(const std::vector<Epic> &epics)
{
    std::vector<QUuid> ids;
    for (const Epic &epic : epics)
        ids.push_back(epic.id);
    return ids;
}

EpicSets epicSets(StoreSession &session, const std::vector<Epic> &epics)
{
    // Two statements for all epics give what the per-epic reads would.
    const auto done = liveStagesOfEach(session, StageSubjectKind::epic, epicIDs(epics));
    const std::map<QUuid, Date> released = epicReleaseTimes(session);
    EpicSets sets;
    for (const Epic &epic : epics) {
        const auto own = done.find(epic.id);
        const std::optional<Stage> current
            = Stage::firstNotDone(StageSubjectKind::epic, own == done.end() ? std::vector<Stage>{} : own->second);
        if (!current)
            sets.finished.insert(epic.id);
        else if (*current == Stage::epic(EpicStage::gate))
            sets.atGate.insert(epic.id);
        if (released.count(epic.id))
            sets.released.insert(epic.id);
    }
    return sets;
}

std::vector<GoingOn> goingOnLines(const GoingOnTable &table)
{
    std::vector<GoingOn> lines;
    for (GoingOn::State state : GoingOn::states()) {
        const auto subjects = table.find(state);
        if (subjects == table.end() || subjects->second.empty())
            continue;
        GoingOn line{state, {}};
        for (const auto &[id, name] : subjects->second)
            line.names.push_back(name);
        // Byte order of UTF-8 is the order of its Unicode scalars.
        std::sort(line.names.begin(), line.names.end());
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string countText(std::size_t n)
{
    return std::to_string(n);
}

TabCount homeTab(std::size_t rows)
{
    return {int(rows), std::nullopt, rows == 1 ? "1 needs you" : countText(rows) + " need you"};
}

TabCount planningTab(const std::vector<Input> &open, const GoingOnTable &table, std::int64_t unresolved)
{
    std::set<QUuid> exploring;
    if (const auto found = table.find(GoingOn::State::exploring); found != table.end())
        for (const auto &[id, name] : found->second)
            exploring.insert(id);
    std::set<QUuid> waiting;
    for (const Input &input : open)
        if (input.kind == InputKind::investigate)
            waiting.insert(input.aboutID);
    std::set<QUuid> either = exploring;
    either.insert(waiting.begin(), waiting.end());
    return {int(either.size()), int(unresolved),
            LifecycleOverview::count(unresolved, "item") + " · " + countText(exploring.size())
                + " being explored, " + countText(waiting.size()) + " waiting on you"};
}

// The badges count items and never show them, so only the columns they
// test are read: the load runs every few seconds over every item.
std::int64_t unresolvedItems(StoreSession &session)
{
    std::int64_t count = 0;
    session.database().forEachRow(
        "SELECT COUNT(*) AS count FROM items WHERE deleted_at IS NULL AND resolution IS NULL", {}, "items",
        [&](const Row &row) { count = row.integer("count"); });
    return count;
}

// The stories outside every epic that no developer has taken.
std::vector<QUuid> untakenStories(StoreSession &session)
{
    std::vector<QUuid> ids;
    session.database().forEachRow("SELECT id FROM items WHERE deleted_at IS NULL AND resolution = 'story' AND "
                                  "epic_id IS NULL AND developer_conversation_id IS NULL",
                                  {}, "items", [&](const Row &row) { ids.push_back(row.uuid("id")); });
    return ids;
}

TabCount storiesTab(StoreSession &session)
{
    const std::vector<QUuid> candidates = untakenStories(session);
    const auto done = liveStagesOfEach(session, StageSubjectKind::story, candidates);
    const Stage merged = Stage::story(StoryStage::merged);
    const auto ready = std::count_if(candidates.begin(), candidates.end(), [&](const QUuid &id) {
        const auto stages = done.find(id);
        return stages == done.end() || std::find(stages->second.begin(), stages->second.end(), merged)
                                           == stages->second.end();
    });
    return {int(ready), int(ready), LifecycleOverview::count(ready, "story", "stories") + " ready to build"};
}

TabCount epicsTab(const std::vector<Epic> &epics, const EpicSets &sets)
{
    int live = 0;
    int total = 0;
    for (const Epic &epic : epics) {
        if (sets.finished.count(epic.id))
            continue;
        ++total;
        if (epic.pickedUpAt)
            ++live;
    }
    return {live, total, LifecycleOverview::count(total, "epic") + " · " + countText(std::size_t(live)) + " in progress"};
}

TabCount releasesTab(StoreSession &session, const std::vector<Epic> &epics, const EpicSets &sets)
{
    const std::set<QUuid> ready = readyEpics(session);
    std::size_t inNoRelease = 0;
    for (const Epic &epic : epics)
        if (!sets.released.count(epic.id) && ready.count(epic.id) && !releaseHolding(session, epic.id))
            ++inNoRelease;
    const std::vector<Release> releases = releasesInOrder(session);
    const auto underWay
        = std::size_t(std::count_if(releases.begin(), releases.end(), [](const Release &release) { return release.isUnderWay(); }));
    return {int(underWay + inNoRelease), int(releases.size()),
            LifecycleOverview::count(std::int64_t(releases.size()), "release") + " not yet out · " + countText(underWay)
                + " under way · " + countText(inNoRelease) + " ready " + (inNoRelease == 1 ? "epic" : "epics")
                + " in no release"};
}

TabCount testsTab(StoreSession &session, std::size_t running)
{
    const std::size_t approved = tests(session, TestStatus::approved).size();
    return {int(running), int(approved),
            LifecycleOverview::count(std::int64_t(approved), "test") + " · " + countText(running) + " running"};
}

TabCount surfacesTab(StoreSession &session)
{
    const std::vector<SurfaceLoad> loads = surfaceLoads(session);
    const auto showing = std::size_t(
        std::count_if(loads.begin(), loads.end(), [](const SurfaceLoad &load) { return load.slotsInUse() > 0; }));
    return {int(showing), int(loads.size()),
            LifecycleOverview::count(std::int64_t(loads.size()), "surface") + " · " + countText(showing) + " showing"};
}

} // namespace

LifecycleOverview LifecycleOverview::build(StoreSession &session, const QUuid &projectID, Date now,
                                           std::vector<std::string> &gaps)
{
    LifecycleOverview overview;
    const std::vector<Input> open = quorl::needsYou(session);
    overview.needsYou = buildNeedsYou(session, open, gaps);
    overview.warnings = recentWarnings(session, projectID, now);

    const std::int64_t unresolved = unresolvedItems(session);
    const std::vector<Epic> epics = session.list<Epic>();
    const EpicSets sets = epicSets(session, epics);

    GoingOnWalk walk(session, epics, sets, gaps);
    for (const Stretch &stretch : stretchesBetween(session, now, now + std::chrono::seconds(1)))
        walk.stretch(stretch);
    std::size_t running = 0;
    for (const GateRun &run : session.list<GateRun>()) {
        if (!run.isRunning())
            continue;
        ++running;
        walk.gate(run);
    }
    overview.goingOn = goingOnLines(walk.table());

    overview.tabs[WorkspaceSection::home] = homeTab(overview.needsYou.size());
    overview.tabs[WorkspaceSection::planning] = planningTab(open, walk.table(), unresolved);
    overview.tabs[WorkspaceSection::stories] = storiesTab(session);
    overview.tabs[WorkspaceSection::epics] = epicsTab(epics, sets);
    overview.tabs[WorkspaceSection::releases] = releasesTab(session, epics, sets);
    overview.tabs[WorkspaceSection::tests] = testsTab(session, running);
    overview.tabs[WorkspaceSection::surfaces] = surfacesTab(session);

    buildHousekeeping(session, now, overview, gaps);

    for (const Environment &environment : liveEnvironments(session)) {
        if (environment.index <= 0)
            continue;
        ++overview.environments;
        overview.environmentDiskKB += environment.diskKB.value_or(0);
    }
    return overview;
}

} // namespace quorl
