#include "lifecycle/engine/snapshot/work_reads.h"

#include "core/quorl_error.h"
#include "record/types/gate_run.h"
#include "record/queries/history_queries.h"
#include "record/types/input.h"
#include "record/types/needs_you.h"
#include "record/queries/backlog_order.h"
#include "record/queries/work_queries.h"
#include "record/database/live_select.h"
#include "record/queries/read_order.h"
#include "record/types/phase.h"
#include "record/row.h"
#include "record/database/sqlite_database.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/queries/stage_completion.h"
#include "record/store_session.h"
#include "record/types/story_test.h"
#include "record/types/item_scope.h"
#include "record/types/subtask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace quorl {

namespace {

// Ordered maps of ids compare whole ids at every step, which the reads of a
// large record felt; a hash finds the bucket in one step. The hash folds
// the id's two halves with a multiply: the map hashes a key again for
// every entry it passes in a bucket, and Qt's hash of an id cost more
// than the lookups around it.
struct IdHash {
    std::size_t operator()(const QUuid &id) const noexcept
    {
        static_assert(sizeof(QUuid) == 16);
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::memcpy(&high, &id, sizeof high);
        std::memcpy(&low, reinterpret_cast<const char *>(&id) + sizeof high, sizeof low);
        return std::size_t((high ^ (low * 0x9E3779B97F4A7C15ull)) * 0x9E3779B97F4A7C15ull);
    }
};

template<typename V>
using IdMap = std::unordered_map<QUuid, V, IdHash>;

// The rows at the places, in the rows' order, each once.
template<typename T>
std::vector<T> rowsAt(const std::vector<T> &rows, std::vector<std::size_t> places)
{
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<T> kept;
    for (std::size_t index : places)
        kept.push_back(rows[index]);
    return kept;
}

// Rows kept by key in the order of the whole table's read, each with its
// place in that read so that the rows of several keys merge back into it.
template<typename T>
class Buckets {
public:
    template<typename Key>
    Buckets(std::vector<T> rows, Key key) : m_rows(std::move(rows))
    {
        for (std::size_t index = 0; index < m_rows.size(); ++index)
            if (const std::optional<QUuid> found = key(m_rows[index]))
                m_places[*found].push_back(index);
    }

    std::vector<T> of(const QUuid &key) const
    {
        std::vector<T> rows;
        if (const auto found = m_places.find(key); found != m_places.end()) {
            rows.reserve(found->second.size());
            for (std::size_t index : found->second)
                rows.push_back(m_rows[index]);
        }
        return rows;
    }

    // The rows of any of the keys, in the table's order, each once.
    std::vector<T> ofAny(const std::vector<QUuid> &keys) const
    {
        std::vector<std::size_t> places;
        for (const QUuid &key : keys)
            if (const auto found = m_places.find(key); found != m_places.end())
                places.insert(places.end(), found->second.begin(), found->second.end());
        return rowsAt(m_rows, std::move(places));
    }

    // Each row of the key in turn, none copied.
    template<typename Visit>
    void each(const QUuid &key, Visit visit) const
    {
        if (const auto found = m_places.find(key); found != m_places.end())
            for (std::size_t index : found->second)
                visit(m_rows[index]);
    }

    // Whether a row of any of the keys meets `test`, with no row copied:
    // asked of every story and epic.
    template<typename Test>
    bool anyOf(const std::vector<QUuid> &keys, Test test) const
    {
        for (const QUuid &key : keys)
            if (const auto found = m_places.find(key); found != m_places.end())
                for (std::size_t index : found->second)
                    if (test(m_rows[index]))
                        return true;
        return false;
    }

    const std::vector<T> &rows() const { return m_rows; }

private:
    std::vector<T> m_rows;
    IdMap<std::vector<std::size_t>> m_places;
};

// The live stretches with only the columns the load reads, in `order`: a
// large record holds more stretches than all else the load reads together.
std::vector<Stretch> spans(StoreSession &session, std::string_view order)
{
    std::vector<Stretch> stretches;
    // The ids are not read; none is drawn for each stretch either.
    const RecordDecoding decoding;
    session.database().forEachRow(
        "SELECT subject_kind, subject_id, kind, started_at, ended_at, input_tokens, output_tokens, cache_read_tokens,"
        " cache_write_tokens FROM stretches WHERE deleted_at IS NULL ORDER BY " + std::string(order),
        {}, "stretches", [&stretches](const Row &row) {
            // By the places of the statement's columns.
            const TokenCount tokens{row.integerAt(5), row.integerAt(6), row.integerAt(7), row.integerAt(8)};
            stretches.emplace_back(row.requiredEnumAt<StretchSubjectKind>(0), row.uuidAt(1),
                                   row.requiredEnumAt<StretchKind>(2), row.dateAt(3), row.optionalDateAt(4), tokens);
        });
    return stretches;
}

// In the order of "started_at, rowid", read as selectLiveInOrder reads.
std::vector<Stretch> spans(StoreSession &session)
{
    try {
        std::vector<Stretch> stretches = spans(session, "rowid");
        putInKeyOrder(stretches, [](const Stretch &stretch) { return stretch.startedAt; });
        return stretches;
    } catch (const QuorlError &) {
        return spans(session, "started_at, rowid");
    }
}

// Every warning, and the verdicts on epics' plans, which are about the
// epic or one of its phases: with only the columns the load reads, in
// `order`.
std::vector<Event> warningsAndVerdicts(StoreSession &session, std::string_view order)
{
    std::vector<Event> events;
    session.database().forEachRow(
        "SELECT at, kind, subject_kind, subject_id, detail, created_at FROM events WHERE deleted_at IS NULL AND "
        "(kind = 'warning' OR (kind = 'verdict' AND (subject_id IN (SELECT id FROM epics) OR subject_id IN "
        "(SELECT id FROM phases)))) ORDER BY "
            + std::string(order),
        {}, "events", [&events](const Row &row) {
            // By the places of the statement's columns.
            Event event(row.dateAt(0), row.requiredEnumAt<EventKind>(1), row.requiredEnumAt<EventSubjectKind>(2),
                        row.uuidAt(3), std::nullopt, std::nullopt, row.optionalTextAt(4));
            event.createdAt = row.dateAt(5);
            events.push_back(std::move(event));
        });
    return events;
}

// In the order of "at, created_at, rowid", read as selectLiveInOrder reads.
std::vector<Event> warningsAndVerdicts(StoreSession &session)
{
    try {
        std::vector<Event> events = warningsAndVerdicts(session, "rowid");
        putInKeyOrder(events, [](const Event &event) { return std::pair(event.at, event.createdAt); });
        return events;
    } catch (const QuorlError &) {
        return warningsAndVerdicts(session, "at, created_at, rowid");
    }
}

// The items of epics and phases in the plan's order, and the stories in
// the backlog's order. Unread stories are read when asked for.
struct GatheredItems {
    std::vector<Item> planned;
    std::optional<std::vector<Item>> stories;
};

constexpr const char *plannedItems = "epic_id IS NOT NULL OR phase_id IS NOT NULL";
// The items of one phase share its position, so in the epics' order they
// stand in the phases' order.
constexpr const char *plannedOrder
    = "(SELECT position FROM phases WHERE phases.id = items.phase_id), plan_order, created_at, rowid";

// Both sets in one read, each put in its order in memory: the items are the
// widest rows the load reads, and the plan's order made SQLite sort them
// after looking up each one's phase.
GatheredItems itemsInBothOrders(StoreSession &session)
{
    // Deleted phases too, as the order's lookup finds them.
    IdMap<std::int64_t> positions;
    session.database().forEachRow("SELECT id, position FROM phases", {}, "phases", [&positions](const Row &row) {
        positions.emplace(row.uuidAt(0), row.integerAt(1));
    });
    GatheredItems items;
    items.stories.emplace();
    for (Item &item : selectLive<Item>(session, std::string(plannedItems) + " OR resolution = ?", "rowid",
                                       {sql(Resolution::story)})) {
        if (item.resolution == Resolution::story)
            items.stories->push_back(item);
        if (item.epicID || item.phaseID)
            items.planned.push_back(std::move(item));
    }
    putInKeyOrder(items.planned, [&positions](const Item &item) {
        std::optional<std::int64_t> position;
        if (item.phaseID)
            if (const auto found = positions.find(*item.phaseID); found != positions.end())
                position = found->second;
        return std::tuple(position, item.planOrder, item.createdAt);
    });
    putInKeyOrder(*items.stories, backlogKey);
    return items;
}

GatheredItems gatheredItems(StoreSession &session)
{
    try {
        return itemsInBothOrders(session);
    } catch (const QuorlError &) {
        // A row that cannot be read fails the load as the two reads in
        // their own orders fail on it, each where the load makes it.
        return {selectLive<Item>(session, plannedItems, plannedOrder), std::nullopt};
    }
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

class GatheredWorkReads final : public WorkReads {
public:
    explicit GatheredWorkReads(StoreSession &session) : GatheredWorkReads(session, gatheredItems(session)) {}

    GatheredWorkReads(StoreSession &session, GatheredItems items)
        : m_session(session),
          m_epicItems(std::move(items.planned), [](const Item &item) { return item.epicID; }),
          m_phaseItems(m_epicItems.rows(), [](const Item &item) { return item.phaseID; }),
          m_stories(std::move(items.stories)),
          // Live positions are unique within an epic and a story, and only the
          // rows of one epic or story are ever taken together.
          m_phases(selectLiveInOrder<Phase>(session, "1", "position", [](const Phase &phase) { return phase.position; }),
                   [](const Phase &phase) { return std::optional(phase.epicID); }),
          m_subtasks(selectLiveInOrder<Subtask>(session, "1", "position",
                                                [](const Subtask &subtask) { return subtask.position; }),
                     [](const Subtask &subtask) { return std::optional(subtask.storyID); }),
          m_shows(selectLiveInOrder<Show>(session, "1", "shown_at, created_at, rowid",
                                         [](const Show &show) { return std::pair(show.shownAt, show.createdAt); }),
                  [](const Show &show) { return std::optional(show.storyID); }),
          m_completions(selectLiveInOrder<StageCompletion>(session, "voided_at IS NULL", "completed_at, created_at, rowid",
                                                         [](const StageCompletion &completion) {
                                                             return std::pair(completion.completedAt,
                                                                              completion.createdAt);
                                                         }),
                        [](const StageCompletion &completion) { return std::optional(completion.subjectID); }),
          m_conversations(selectLiveInOrder<RoleConversation>(
                              session, "1", "opened_at, rowid",
                              [](const RoleConversation &conversation) { return conversation.openedAt; }),
                          [](const RoleConversation &conversation) { return conversation.aboutID; }),
          m_stretches(spans(session), [](const Stretch &stretch) { return std::optional(stretch.subjectID); }),
          m_openInputs(selectLiveInOrder<Input>(session, "answered_at IS NULL", "opened_at, rowid",
                                               [](const Input &input) { return input.openedAt; }),
                       [](const Input &input) { return std::optional(input.aboutID); }),
          m_events(warningsAndVerdicts(session), [](const Event &event) { return std::optional(event.subjectID); }),
          m_tests(selectLive<ProjectTest>(session, "1", "name, rowid"), [](const ProjectTest &) {
              return std::optional<QUuid>();
          }),
          m_scopes(selectLive<Scope>(session, "1", "name, rowid"), [](const Scope &) { return std::optional<QUuid>(); })
    {
        for (const RoleConversation &conversation : m_conversations.rows())
            m_conversationByID.emplace(conversation.id, &conversation);
        for (Finding &finding : selectLive<Finding>(session,
                                                    "id IN (SELECT about_id FROM inputs WHERE kind = 'housekeeping' "
                                                    "AND answered_at IS NULL AND deleted_at IS NULL)",
                                                    "rowid"))
            m_findings.emplace(finding.id, std::move(finding));
        for (const Question &question : selectLive<Question>(session, "1", "rowid"))
            m_questions[question.conversationID].push_back(question.id);
        // The history of a story takes in its subtasks and that of an epic
        // its phases, deleted ones too.
        for (const char *pieces : {"SELECT id, story_id AS parent FROM subtasks", "SELECT id, epic_id AS parent FROM phases"})
            session.database().forEachRow(pieces, {}, "pieces", [this](const Row &row) {
                m_pieces[row.uuid("parent")].push_back(row.uuid("id"));
            });
        for (const GateRun &run :
             selectLive<GateRun>(session, "1", "started_at DESC, created_at DESC, rowid DESC"))
            m_latestRuns[run.kind].try_emplace(run.subjectID, run);
        for (std::size_t index = 0; index < m_tests.rows().size(); ++index)
            m_testPlaces[m_tests.rows()[index].id] = index;
        for (const StoryTest &link : selectLive<StoryTest>(session, "selected = 1", "rowid"))
            if (const auto place = m_testPlaces.find(link.testID); place != m_testPlaces.end())
                m_selected[link.itemID].push_back(place->second);
        for (std::size_t index = 0; index < m_scopes.rows().size(); ++index)
            m_scopePlaces[m_scopes.rows()[index].id] = index;
        for (const ItemScope &link : selectLive<ItemScope>(session, "1", "rowid"))
            if (const auto place = m_scopePlaces.find(link.scopeID); place != m_scopePlaces.end())
                m_linkedScopes[link.itemID].push_back(place->second);
    }

    StoreSession &session() override { return m_session; }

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
        for (const Item &story : m_epicItems.of(epic.id)) {
            const std::vector<QUuid> subjects = subjectsOf(story.id, story.developerConversationID);
            working.insert(working.end(), subjects.begin(), subjects.end());
            storyIDs.push_back(story.id);
        }
        std::map<QUuid, GateRun> phaseRuns;
        for (const Phase &phase : phases)
            if (std::optional<GateRun> run = latestRun(GateKind::phase, phase.id))
                phaseRuns.emplace(phase.id, std::move(*run));
        return EpicProgress(epic, completions(StageSubjectKind::epic, epic.id), std::move(phases), std::move(phaseRuns),
                            latestRun(GateKind::epic, epic.id), openInputs(working, storyIDs),
                            anyOpen(working, {StretchKind::working}), latestWarnings(epic.id));
    }

    std::vector<Item> stories() override
    {
        if (!m_stories)
            return items(m_session, ResolutionFilter::resolved(Resolution::story));
        return *m_stories;
    }

    std::vector<Input> needsYou() override
    {
        std::vector<const Input *> open;
        open.reserve(m_openInputs.rows().size());
        for (const Input &input : m_openInputs.rows())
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

    std::vector<Item> storiesOfEpic(const QUuid &epicID) override { return m_epicItems.of(epicID); }
    std::vector<Item> storiesOfPhase(const QUuid &phaseID) override { return m_phaseItems.of(phaseID); }

    std::vector<ProjectTest> selectedTests(const QUuid &storyID) override
    {
        return linked(m_tests.rows(), m_selected, storyID);
    }

    std::vector<Scope> scopes(const QUuid &itemID) override { return linked(m_scopes.rows(), m_linkedScopes, itemID); }

    std::vector<RoleConversation> conversationsAbout(const QUuid &subjectID) override
    {
        return m_conversations.of(subjectID);
    }

    std::optional<RoleConversation> conversation(const QUuid &id) override
    {
        const auto found = m_conversationByID.find(id);
        return found == m_conversationByID.end() ? std::nullopt : std::optional(*found->second);
    }

    std::vector<Stretch> stretchesFor(const QUuid &subjectID) override { return m_stretches.of(subjectID); }

    StretchTotals stretchTotalsOfEpic(const Epic &epic, Date asOf) override
    {
        StretchTotals totals(m_stretches.ofAny(subjectsOf(epic.id, epic.coordinatorConversationID)), std::nullopt,
                             asOf);
        for (const Item &story : m_epicItems.of(epic.id))
            totals = totals
                     + StretchTotals(m_stretches.ofAny(subjectsOf(story.id, story.developerConversationID)),
                                     std::nullopt, asOf);
        return totals;
    }

    std::optional<Finding> finding(const QUuid &id) override
    {
        const auto found = m_findings.find(id);
        return found == m_findings.end() ? std::nullopt : std::optional(found->second);
    }

    std::vector<Event> eventsFor(const QUuid &subjectID) override
    {
        std::vector<QUuid> subjects{subjectID};
        if (const auto pieces = m_pieces.find(subjectID); pieces != m_pieces.end())
            subjects.insert(subjects.end(), pieces->second.begin(), pieces->second.end());
        return m_events.ofAny(subjects);
    }

private:
    std::vector<QUuid> subjectsOf(const QUuid &ownID, const std::optional<QUuid> &lead) const
    {
        std::vector<QUuid> ids{ownID};
        m_conversations.each(ownID, [&ids](const RoleConversation &conversation) { addOnce(ids, conversation.id); });
        if (lead)
            addOnce(ids, *lead);
        return ids;
    }

    std::vector<StageCompletion> completions(StageSubjectKind kind, const QUuid &subjectID) const
    {
        std::vector<StageCompletion> found = m_completions.of(subjectID);
        std::erase_if(found, [kind](const StageCompletion &completion) { return completion.stage.subjectKind() != kind; });
        return found;
    }

    std::optional<GateRun> latestRun(GateKind kind, const QUuid &subjectID) const
    {
        const auto runs = m_latestRuns.find(kind);
        if (runs == m_latestRuns.end())
            return std::nullopt;
        const auto found = runs->second.find(subjectID);
        return found == runs->second.end() ? std::nullopt : std::optional(found->second);
    }

    bool anyOpen(const std::vector<QUuid> &subjects, std::initializer_list<StretchKind> kinds) const
    {
        return m_stretches.anyOf(subjects, [kinds](const Stretch &stretch) {
            return stretch.isOpen() && std::find(kinds.begin(), kinds.end(), stretch.kind) != kinds.end();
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
            if (const auto asked = m_questions.find(subject); asked != m_questions.end())
                about.insert(about.end(), asked->second.begin(), asked->second.end());
        return m_openInputs.ofAny(about);
    }

    std::vector<Event> latestWarnings(const QUuid &subjectID) { return quorl::latestWarnings(eventsFor(subjectID)); }

    template<typename T>
    static std::vector<T> linked(const std::vector<T> &rows, const IdMap<std::vector<std::size_t>> &links,
                                 const QUuid &key)
    {
        const auto found = links.find(key);
        return found == links.end() ? std::vector<T>() : rowsAt(rows, found->second);
    }

    StoreSession &m_session;
    Buckets<Item> m_epicItems;
    Buckets<Item> m_phaseItems;
    std::optional<std::vector<Item>> m_stories;
    Buckets<Phase> m_phases;
    Buckets<Subtask> m_subtasks;
    Buckets<Show> m_shows;
    Buckets<StageCompletion> m_completions;
    Buckets<RoleConversation> m_conversations;
    Buckets<Stretch> m_stretches;
    Buckets<Input> m_openInputs;
    Buckets<Event> m_events;
    Buckets<ProjectTest> m_tests;
    Buckets<Scope> m_scopes;
    IdMap<const RoleConversation *> m_conversationByID;
    IdMap<Finding> m_findings;
    IdMap<std::vector<QUuid>> m_questions;
    IdMap<std::vector<QUuid>> m_pieces;
    std::map<GateKind, IdMap<GateRun>> m_latestRuns;
    IdMap<std::size_t> m_testPlaces;
    IdMap<std::vector<std::size_t>> m_selected;
    IdMap<std::size_t> m_scopePlaces;
    IdMap<std::vector<std::size_t>> m_linkedScopes;
};

} // namespace

std::unique_ptr<WorkReads> gatheredWorkReads(StoreSession &session)
{
    return std::make_unique<GatheredWorkReads>(session);
}

} // namespace quorl
