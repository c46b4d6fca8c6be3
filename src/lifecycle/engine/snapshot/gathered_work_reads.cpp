#include "lifecycle/engine/snapshot/work_reads.h"

#include "lifecycle/engine/snapshot/gathered_tables.h"
#include "lifecycle/engine/snapshot/id_map.h"

#include "core/quorl_error.h"
#include "record/types/gate_run.h"
#include "record/queries/history_queries.h"
#include "record/types/input.h"
#include "record/types/needs_you.h"
#include "record/queries/read_order.h"
#include "record/queries/work_queries.h"
#include "record/types/phase.h"
#include "record/row.h"
#include "record/database/sqlite_database.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/queries/stage_completion.h"
#include "record/store_record.h"
#include "record/store_session.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorl {

namespace {

// Rows kept by key in the order of the whole table's read, each with its
// place in that read so that the rows of several keys merge back into it.
template<typename T>
class Buckets {
public:
    // Holds no rows.
    Buckets() : Buckets(std::vector<T>(), [](const T &) { return std::optional<QUuid>(); }) {}

    template<typename Key>
    Buckets(std::vector<T> rows, Key key) : m_rows(std::move(rows))
    {
        std::size_t size = 16;
        m_shift = 60;
        while (size < 2 * m_rows.size()) {
            size *= 2;
            --m_shift;
        }
        m_slots.assign(size, Slot{});
        std::vector<std::pair<std::size_t, std::size_t>> keyed;
        keyed.reserve(m_rows.size());
        for (std::size_t index = 0; index < m_rows.size(); ++index) {
            if (const std::optional<QUuid> found = key(m_rows[index])) {
                const std::size_t slot = claim(*found);
                ++m_slots[slot].count;
                keyed.emplace_back(slot, index);
            }
        }
        std::uint32_t begin = 0;
        for (Slot &slot : m_slots) {
            slot.begin = begin;
            begin += slot.count;
        }
        m_places.resize(begin);
        for (const auto &[slot, index] : keyed)
            m_places[m_slots[slot].begin++] = index;
        for (Slot &slot : m_slots)
            slot.begin -= slot.count;
    }

    std::vector<T> of(const QUuid &key) const
    {
        const std::span<const std::size_t> places = placesOf(key);
        std::vector<T> rows;
        rows.reserve(places.size());
        for (const std::size_t place : places)
            rows.push_back(m_rows[place]);
        return rows;
    }

    // The rows of any of the keys, in the table's order, each once.
    std::vector<T> ofAny(const std::vector<QUuid> &keys) const
    {
        return ofAny(keys, [](const T &) { return true; });
    }

    // Those of them that meet `test`, the others never copied.
    template<typename Test>
    std::vector<T> ofAny(const std::vector<QUuid> &keys, Test test) const
    {
        std::vector<T> kept;
        eachOfAny(keys, [&](const T &row) {
            if (test(row))
                kept.push_back(row);
        });
        return kept;
    }

    // Each row of any of the keys in turn, in the table's order, each once
    // and none copied.
    template<typename Visit>
    void eachOfAny(const std::vector<QUuid> &keys, Visit visit) const
    {
        std::vector<std::size_t> places;
        for (const QUuid &key : keys) {
            const std::span<const std::size_t> found = placesOf(key);
            places.insert(places.end(), found.begin(), found.end());
        }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (std::size_t index : places)
            visit(m_rows[index]);
    }

    // Each row of the key in turn, none copied.
    template<typename Visit>
    void each(const QUuid &key, Visit visit) const
    {
        for (const std::size_t place : placesOf(key))
            visit(m_rows[place]);
    }

    // The places of the key's rows in rows(), in their order, found with
    // one probe where a count and a walk took two.
    std::span<const std::size_t> placesOf(const QUuid &key) const
    {
        const Slot *slot = find(key);
        return slot ? std::span(m_places).subspan(slot->begin, slot->count) : std::span<const std::size_t>();
    }

    const std::vector<T> &rows() const { return m_rows; }

private:
    // A key with the run of its rows' places in m_places, in the rows'
    // order; no rows means a free slot. The loads ask the buckets some
    // hundred thousand times, and one probe of this open-addressed table
    // touches one line of memory where a node-based map touched three.
    struct Slot {
        QUuid key;
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };

    std::size_t slotOf(const QUuid &key) const { return IdHash()(key) >> m_shift; }

    std::size_t claim(const QUuid &key)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = slotOf(key);
        while (m_slots[slot].count && m_slots[slot].key != key)
            slot = (slot + 1) & mask;
        m_slots[slot].key = key;
        return slot;
    }

    const Slot *find(const QUuid &key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = slotOf(key); m_slots[slot].count; slot = (slot + 1) & mask)
            if (m_slots[slot].key == key)
                return &m_slots[slot];
        return nullptr;
    }

    std::vector<T> m_rows;
    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_places;
    // The slot of a hash is its top bits: 64 less the table's size in bits.
    int m_shift = 0;
};

Buckets<GatheredLink> linksByKey(std::vector<GatheredLink> links)
{
    return Buckets<GatheredLink>(std::move(links), [](const GatheredLink &link) { return std::optional(link.key); });
}

Buckets<GatheredPiece> piecesByParent(std::vector<GatheredPiece> pieces)
{
    return Buckets<GatheredPiece>(std::move(pieces), [](const GatheredPiece &piece) { return std::optional(piece.parent); });
}

// Ids in the order of their stored lower-case text, which is the order of
// their bytes; QUuid's own order looks at the variant first.
bool beforeInTextOrder(const QUuid &a, const QUuid &b)
{
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

void addOnce(std::vector<QUuid> &ids, const QUuid &id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// Work on the gathered tables, each step run on the thread that brings in
// the last of the tables it is made of: the buckets of the tables read
// first are built while the others are still read.
class StepsAsTablesLand {
public:
    struct Step {
        std::vector<GatheredTable> tables;
        std::function<void(GatheredTables &)> run;
    };

    explicit StepsAsTablesLand(std::vector<Step> steps) : m_steps(std::move(steps)), m_waiting(m_steps.size())
    {
        for (std::size_t index = 0; index < m_steps.size(); ++index) {
            m_waiting[index] = m_steps[index].tables.size();
            for (const GatheredTable table : m_steps[index].tables)
                m_stepsOf[std::size_t(table)].push_back(index);
        }
    }

    void landed(GatheredTable table, GatheredTables &tables)
    {
        for (const std::size_t step : m_stepsOf[std::size_t(table)])
            if (--m_waiting[step] == 0)
                m_steps[step].run(tables);
    }

private:
    std::vector<Step> m_steps;
    // Of each step the tables it still waits on.
    std::vector<std::atomic<std::size_t>> m_waiting;
    std::array<std::vector<std::size_t>, gatheredTableCount> m_stepsOf;
};

class GatheredWorkReads final : public WorkReads {
public:
    // The tables are kept apart from each other, so each is put in its
    // buckets on its own, as soon as it is in: on the threads that read
    // the tables, while the others still read.
    explicit GatheredWorkReads(StoreSession &session) : m_session(session)
    {
        StepsAsTablesLand steps(bucketSteps());
        GatheredTables tables = gatheredTables(
            session, [&steps](GatheredTable table, GatheredTables &landing) { steps.landed(table, landing); });
        m_stories = std::move(tables.items.stories);
        m_epics = std::move(tables.epics);
        m_surfaces = std::move(tables.surfaces);
        m_released = std::move(tables.released);
    }

    StoreSession &session() override { return m_session; }
    // Every answer comes from the tables read in the constructor.
    bool answersConcurrently() const override { return true; }

    StoryProgress storyProgress(const Item &story) override
    {
        const std::vector<QUuid> subjects = subjectsOf(story.id, story.developerConversationID);
        return StoryProgress(story, completions(StageSubjectKind::story, story.id), m_subtasks.of(story.id),
                             m_shows.of(story.id), openInputs(subjects, {story.id}),
                             latestRun(GateKind::story, story.id), anyOpen(subjects, {StretchKind::working}),
                             anyOpen(subjects, {StretchKind::backgroundTask, StretchKind::runningGate}),
                             latestWarnings(story.id));
    }

    EpicProgress epicProgress(const Epic &epic) override
    {
        std::vector<Phase> phases = m_phases.of(epic.id);
        std::vector<QUuid> working = subjectsOf(epic.id, epic.coordinatorConversationID);
        std::vector<QUuid> storyIDs;
        // The epic's items are looked at in place, never copied.
        m_epicItems.each(epic.id, [&](const PlannedItem &story) {
            const std::vector<QUuid> subjects = subjectsOf(story.id, story.developerConversationID);
            working.insert(working.end(), subjects.begin(), subjects.end());
            storyIDs.push_back(story.id);
        });
        std::map<QUuid, GateRun> phaseRuns;
        for (const Phase &phase : phases)
            if (std::optional<GateRun> run = latestRun(GateKind::phase, phase.id))
                phaseRuns.emplace(phase.id, std::move(*run));
        return EpicProgress(epic, completions(StageSubjectKind::epic, epic.id), std::move(phases), std::move(phaseRuns),
                            latestRun(GateKind::epic, epic.id), openInputs(working, storyIDs),
                            anyOpen(working, {StretchKind::working}), latestWarnings(epic.id));
    }

    const std::vector<Epic> &epics() override { return m_epics; }
    const std::vector<Surface> &surfaces() override { return m_surfaces; }
    const std::map<QUuid, Date> &epicReleaseTimes() override { return m_released; }

    const std::vector<Item> &stories() override
    {
        if (!m_stories)
            m_stories = items(m_session, ResolutionFilter::resolved(Resolution::story));
        return *m_stories;
    }

    const std::vector<Input> &needsYou() override { return m_needsYou; }

    // Made as the items and the epics landed, while the other tables were
    // still read; the stories read later, where a row kept them from the
    // gathered read, have theirs made here.
    std::vector<StoryEntry> storyEntryRoom() override
    {
        if (!m_storyEntryRoom)
            return WorkReads::storyEntryRoom();
        return std::move(*std::exchange(m_storyEntryRoom, std::nullopt));
    }
    WorkSnapshotIndex::Places placesByID() override
    {
        WorkSnapshotIndex::Places places;
        places.epics
            = m_epicPlaces ? std::move(*std::exchange(m_epicPlaces, std::nullopt)) : quorl::placesByID(m_epics);
        places.stories
            = m_storyPlaces ? std::move(*std::exchange(m_storyPlaces, std::nullopt)) : quorl::placesByID(stories());
        return places;
    }

    std::vector<QUuid> storyIDsOfEpic(const QUuid &epicID) override { return storyIDsIn(m_epicItems, epicID); }
    std::vector<QUuid> storyIDsOfPhase(const QUuid &phaseID) override
    {
        std::vector<QUuid> ids;
        m_phaseStories.each(phaseID, [&ids](const GatheredPiece &story) { ids.push_back(story.id); });
        return ids;
    }

    std::vector<TestEntry> selectedTests(const QUuid &storyID) override
    {
        const std::vector<std::size_t> places = linkedPlaces(m_selected, storyID);
        std::vector<TestEntry> entries;
        entries.reserve(places.size());
        for (const std::size_t place : places) {
            const ProjectTest &test = m_tests.rows()[place];
            entries.push_back({test.id, test.name, test.expectedMs});
        }
        return entries;
    }

    std::vector<std::string> scopeNames(const QUuid &itemID) override
    {
        const std::vector<std::size_t> places = linkedPlaces(m_linkedScopes, itemID);
        std::vector<std::string> names;
        names.reserve(places.size());
        for (const std::size_t place : places)
            names.push_back(m_scopes.rows()[place].name);
        return names;
    }

    std::vector<RoleConversation> conversationsAbout(const QUuid &subjectID) override
    {
        return m_conversations.of(subjectID);
    }

    std::optional<Date> conversationOpenedAt(const QUuid &id) override
    {
        const auto found = m_conversationByID.find(id);
        return found == m_conversationByID.end() ? std::nullopt : std::optional(found->second->openedAt);
    }

    std::vector<Stretch> stretchesFor(const QUuid &subjectID) override
    {
        const std::span<const std::size_t> places = m_stretches.placesOf(subjectID);
        std::vector<Stretch> stretches;
        stretches.reserve(places.size());
        // The ids and stamps are not kept; no id is drawn for them either.
        const RecordDecoding decoding;
        for (const std::size_t place : places) {
            const StretchSpan &span = m_stretches.rows()[place];
            stretches.emplace_back(span.subjectKind, span.subjectID, span.kind, span.startedAt, span.endedAt, span.tokens);
        }
        return stretches;
    }

    // Each story's stretches are summed on their own and then added, as
    // the store's operation adds them, so that the sums come out the same
    // to the last bit; the stretches are summed where they lie.
    StretchTotals stretchTotalsOfEpic(const Epic &epic, Date asOf) override
    {
        StretchTotals totals = stretchTotalsOf(subjectsOf(epic.id, epic.coordinatorConversationID), asOf);
        m_epicItems.each(epic.id, [&](const PlannedItem &story) {
            totals += stretchTotalsOf(subjectsOf(story.id, story.developerConversationID), asOf);
        });
        return totals;
    }

    std::optional<Finding> finding(const QUuid &id) override
    {
        const auto found = m_findings.find(id);
        return found == m_findings.end() ? std::nullopt : std::optional(found->second);
    }

    std::vector<Event> eventsFor(const QUuid &subjectID) override { return m_events.ofAny(withPieces(subjectID)); }

private:
    std::vector<StepsAsTablesLand::Step> bucketSteps()
    {
        using Table = GatheredTable;
        return {
            {{Table::phases}, [this](GatheredTables &tables) {
                 m_phases = Buckets<Phase>(std::move(tables.phases),
                                           [](const Phase &phase) { return std::optional(phase.epicID); });
             }},
            {{Table::subtasks}, [this](GatheredTables &tables) {
                 m_subtasks = Buckets<Subtask>(std::move(tables.subtasks),
                                               [](const Subtask &subtask) { return std::optional(subtask.storyID); });
             }},
            {{Table::deletedPieces}, [this](GatheredTables &tables) {
                 m_deletedPieces = piecesByParent(std::move(tables.deletedPieces));
             }},
            {{Table::items}, [this](GatheredTables &tables) {
                 m_epicItems = Buckets<PlannedItem>(std::move(tables.items.planned),
                                                    [](const PlannedItem &item) { return item.epicID; });
                 // Of a phase's items the load asks only the stories' ids.
                 std::vector<GatheredPiece> phaseStories;
                 for (const PlannedItem &item : m_epicItems.rows())
                     if (item.phaseID && item.story)
                         phaseStories.push_back({*item.phaseID, item.id});
                 m_phaseStories = piecesByParent(std::move(phaseStories));
             }},
            {{Table::items}, [this](GatheredTables &tables) {
                 if (!tables.items.stories)
                     return;
                 m_storyEntryRoom = std::vector<StoryEntry>(tables.items.stories->size());
                 m_storyPlaces = quorl::placesByID(*tables.items.stories);
             }},
            {{Table::epics}, [this](GatheredTables &tables) { m_epicPlaces = quorl::placesByID(tables.epics); }},
            {{Table::shows}, [this](GatheredTables &tables) {
                 m_shows = Buckets<Show>(std::move(tables.shows),
                                         [](const Show &show) { return std::optional(show.storyID); });
             }},
            {{Table::completions}, [this](GatheredTables &tables) {
                 m_completions = Buckets<StageCompletion>(
                     std::move(tables.completions),
                     [](const StageCompletion &completion) { return std::optional(completion.subjectID); });
             }},
            {{Table::stretches}, [this](GatheredTables &tables) {
                 m_stretches = Buckets<StretchSpan>(std::move(tables.stretches), [](const StretchSpan &stretch) {
                     return std::optional(stretch.subjectID);
                 });
                 for (const StretchSpan &stretch : m_stretches.rows())
                     if (stretch.isOpen())
                         m_openKinds[stretch.subjectID] |= kindBit(stretch.kind);
             }},
            {{Table::conversations}, [this](GatheredTables &tables) {
                 m_conversations = Buckets<RoleConversation>(
                     std::move(tables.conversations),
                     [](const RoleConversation &conversation) { return conversation.aboutID; });
                 for (const RoleConversation &conversation : m_conversations.rows())
                     m_conversationByID.emplace(conversation.id, &conversation);
             }},
            {{Table::openInputs}, [this](GatheredTables &tables) {
                 m_openInputs = Buckets<Input>(std::move(tables.openInputs),
                                               [](const Input &input) { return std::optional(input.aboutID); });
                 m_needsYou = inNeedsYouOrder(m_openInputs.rows());
             }},
            {{Table::events}, [this](GatheredTables &tables) {
                 m_events = Buckets<Event>(std::move(tables.events),
                                           [](const Event &event) { return std::optional(event.subjectID); });
             }},
            {{Table::tests, Table::selected}, [this](GatheredTables &tables) {
                 m_tests = Buckets<ProjectTest>(std::move(tables.tests),
                                                [](const ProjectTest &) { return std::optional<QUuid>(); });
                 m_selected = linksByKey(std::move(tables.selected));
             }},
            {{Table::scopes, Table::linkedScopes}, [this](GatheredTables &tables) {
                 m_scopes = Buckets<Scope>(std::move(tables.scopes), [](const Scope &) { return std::optional<QUuid>(); });
                 m_linkedScopes = linksByKey(std::move(tables.linkedScopes));
             }},
            {{Table::questions}, [this](GatheredTables &tables) {
                 m_questions = piecesByParent(std::move(tables.questions));
             }},
            {{Table::findings, Table::runs}, [this](GatheredTables &tables) {
                 for (Finding &finding : tables.findings)
                     m_findings.emplace(finding.id, std::move(finding));
                 for (const GateRun &run : tables.runs)
                     m_latestRuns[run.kind].try_emplace(run.subjectID, run);
             }},
        };
    }

    // The open inputs as the store's needsYou gives them, put in order
    // beside the other buckets rather than on the load's own thread.
    static std::vector<Input> inNeedsYouOrder(const std::vector<Input> &inputs)
    {
        std::vector<const Input *> open;
        open.reserve(inputs.size());
        for (const Input &input : inputs)
            open.push_back(&input);
        // The store's order of needsYou: by creation time, then by id.
        std::sort(open.begin(), open.end(), [](const Input *a, const Input *b) {
            if (a->createdAt != b->createdAt)
                return a->createdAt < b->createdAt;
            return beforeInTextOrder(a->id, b->id);
        });
        std::vector<Input> inStoreOrder;
        inStoreOrder.reserve(open.size());
        for (const Input *input : open)
            inStoreOrder.push_back(*input);
        return NeedsYou::order(inStoreOrder);
    }

    std::vector<QUuid> subjectsOf(const QUuid &ownID, const std::optional<QUuid> &lead) const
    {
        std::vector<QUuid> ids{ownID};
        m_conversations.each(ownID, [&ids](const RoleConversation &conversation) { addOnce(ids, conversation.id); });
        if (lead)
            addOnce(ids, *lead);
        return ids;
    }

    // Only those of the subject's kind are copied, rather than all of them
    // and the others then taken out again: every story and epic asks.
    std::vector<StageCompletion> completions(StageSubjectKind kind, const QUuid &subjectID) const
    {
        const std::span<const std::size_t> places = m_completions.placesOf(subjectID);
        std::vector<StageCompletion> found;
        found.reserve(places.size());
        for (const std::size_t place : places)
            if (const StageCompletion &completion = m_completions.rows()[place]; completion.stage.subjectKind() == kind)
                found.push_back(completion);
        return found;
    }

    static std::vector<QUuid> storyIDsIn(const Buckets<PlannedItem> &items, const QUuid &key)
    {
        std::vector<QUuid> ids;
        items.each(key, [&ids](const PlannedItem &item) {
            if (item.story)
                ids.push_back(item.id);
        });
        return ids;
    }

    StretchTotals stretchTotalsOf(const std::vector<QUuid> &subjects, Date asOf) const
    {
        StretchTotals totals({}, {});
        m_stretches.eachOfAny(subjects, [&](const StretchSpan &stretch) {
            totals.add(stretch.kind, secondsInWindow(stretch.startedAt, stretch.endedAt, std::nullopt, asOf),
                       stretch.tokens);
        });
        return totals;
    }

    std::optional<GateRun> latestRun(GateKind kind, const QUuid &subjectID) const
    {
        const auto runs = m_latestRuns.find(kind);
        if (runs == m_latestRuns.end())
            return std::nullopt;
        const auto found = runs->second.find(subjectID);
        return found == runs->second.end() ? std::nullopt : std::optional(found->second);
    }

    static std::uint32_t kindBit(StretchKind kind) { return std::uint32_t(1) << unsigned(kind); }

    bool anyOpen(const std::vector<QUuid> &subjects, std::initializer_list<StretchKind> kinds) const
    {
        std::uint32_t wanted = 0;
        for (const StretchKind kind : kinds)
            wanted |= kindBit(kind);
        return std::any_of(subjects.begin(), subjects.end(), [&](const QUuid &subject) {
            const auto found = m_openKinds.find(subject);
            return found != m_openKinds.end() && (found->second & wanted) != 0;
        });
    }

    // The open inputs about the subjects, about the stories' live shows or
    // about live questions the subjects asked.
    std::vector<Input> openInputs(const std::vector<QUuid> &subjects, const std::vector<QUuid> &stories) const
    {
        std::vector<QUuid> about = subjects;
        for (const QUuid &story : stories)
            m_shows.each(story, [&about](const Show &show) { about.push_back(show.id); });
        for (const QUuid &subject : subjects)
            m_questions.each(subject, [&about](const GatheredPiece &question) { about.push_back(question.id); });
        return m_openInputs.ofAny(about);
    }

    // Of the events eventsFor gives, only the warnings are copied: every
    // story and epic asks.
    std::vector<Event> latestWarnings(const QUuid &subjectID) const
    {
        return quorl::latestWarnings(
            m_events.ofAny(withPieces(subjectID), [](const Event &event) { return event.kind == EventKind::warning; }));
    }

    // The subject with its subtasks or phases, deleted ones too, whose
    // history is its own. The live ones are found in their own buckets.
    std::vector<QUuid> withPieces(const QUuid &subjectID) const
    {
        std::vector<QUuid> subjects{subjectID};
        m_deletedPieces.each(subjectID, [&subjects](const GatheredPiece &piece) { subjects.push_back(piece.id); });
        m_subtasks.each(subjectID, [&subjects](const Subtask &subtask) { subjects.push_back(subtask.id); });
        m_phases.each(subjectID, [&subjects](const Phase &phase) { subjects.push_back(phase.id); });
        return subjects;
    }

    // The places of the rows the key's links lead to, in the rows' order,
    // each once.
    static std::vector<std::size_t> linkedPlaces(const Buckets<GatheredLink> &links, const QUuid &key)
    {
        const std::span<const std::size_t> found = links.placesOf(key);
        std::vector<std::size_t> places;
        places.reserve(found.size());
        for (const std::size_t link : found)
            places.push_back(links.rows()[link].place);
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }

    StoreSession &m_session;
    Buckets<PlannedItem> m_epicItems;
    // The stories among each phase's items, in the plan's order.
    Buckets<GatheredPiece> m_phaseStories;
    std::optional<std::vector<Item>> m_stories;
    std::vector<Epic> m_epics;
    std::vector<Surface> m_surfaces;
    std::map<QUuid, Date> m_released;
    Buckets<Phase> m_phases;
    Buckets<Subtask> m_subtasks;
    Buckets<Show> m_shows;
    Buckets<StageCompletion> m_completions;
    Buckets<RoleConversation> m_conversations;
    Buckets<StretchSpan> m_stretches;
    // Of each subject with a stretch open, the kinds open, a bit each: every
    // story and epic asks, while few of the many stretches are open.
    IdMap<std::uint32_t> m_openKinds;
    Buckets<Input> m_openInputs;
    std::vector<Input> m_needsYou;
    Buckets<Event> m_events;
    Buckets<ProjectTest> m_tests;
    Buckets<Scope> m_scopes;
    Buckets<GatheredLink> m_selected;
    Buckets<GatheredLink> m_linkedScopes;
    // Of each conversation the live questions it asked, and of each story
    // and epic its deleted subtasks or phases.
    Buckets<GatheredPiece> m_questions;
    Buckets<GatheredPiece> m_deletedPieces;
    std::optional<std::vector<StoryEntry>> m_storyEntryRoom;
    std::optional<IdMap<std::size_t>> m_storyPlaces;
    std::optional<IdMap<std::size_t>> m_epicPlaces;
    IdMap<const RoleConversation *> m_conversationByID;
    IdMap<Finding> m_findings;
    std::map<GateKind, IdMap<GateRun>> m_latestRuns;
};

} // namespace

std::unique_ptr<WorkReads> gatheredWorkReads(StoreSession &session)
{
    return std::make_unique<GatheredWorkReads>(session);
}

} // namespace quorl
