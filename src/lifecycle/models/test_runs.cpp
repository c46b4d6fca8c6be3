#include "lifecycle/models/test_runs.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "record/database/live_select.h"
#include "record/database/row_cells.h"
#include "record/database/sqlite_database.h"
#include "record/queries/backlog_order.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_stage.h"
#include "record/row.h"
#include "record/setup/project_test.h"
#include "record/store_enum.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/stage.h"
#include "record/types/story_test.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>

namespace quorl {

namespace {

void addSelectedTests(StoreSession &session, const QUuid &story, std::set<QUuid> &tests)
{
    for (const ProjectTest &test : selectedTestsOfStory(session, story))
        tests.insert(test.id);
}

std::set<QUuid> testsCovered(StoreSession &session, const GateRun &gate)
{
    std::set<QUuid> tests;
    switch (gate.kind) {
    case GateKind::story:
        addSelectedTests(session, gate.subjectID, tests);
        break;
    case GateKind::phase:
        for (const Item &story : storiesOfPhase(session, gate.subjectID))
            addSelectedTests(session, story.id, tests);
        break;
    case GateKind::epic:
        for (const Item &story : storiesOfEpic(session, gate.subjectID))
            addSelectedTests(session, story.id, tests);
        break;
    case GateKind::release:
        for (const ProjectTest &test : quorl::tests(session, TestStatus::approved))
            tests.insert(test.id);
        break;
    case GateKind::test:
        tests.insert(gate.subjectID);
        break;
    }
    return tests;
}

// Of each test some live link selects, what storiesSelectingTest gives for
// it, from two statements in place of one scan of the links for each
// test, read at once on two connections where `beside` has one. What
// testsSomeLinkSelects gives goes into `selected`.
std::map<QUuid, std::vector<Item>> storiesSelectingEachTest(StoreSession &session, RecordReadBeside *beside,
                                                            std::set<QUuid> &selected)
{
    // The backlog's order is a whole order, so each test's share of the
    // listing keeps the order of its own listing. Only the stories that can
    // give a row are read whole: one with nobody on it or merged gives
    // none, and on a long-lived record those are most of them. Each story
    // left is asked once whether it was merged, by the stage's index, as it
    // is met in the one pass over the stories; whether a link selects it is
    // left to the links' walk, since nearly every story being worked on
    // selects some test, and listing first every story some link selects
    // would look up each of them among the stories, merged or not.
    const Stage merged = Stage::story(StoryStage::merged);
    std::vector<Item> stories;
    // Every selected link as (test, story), in one walk of the index of
    // selected links by their test, which holds both ids, without reading a
    // link's row: the walk meets each test's links together.
    std::vector<std::pair<QUuid, QUuid>> links;
    RecordReadBeside::readParts(session, beside, 2, [&](StoreSession &reading, std::size_t part) {
        if (part == 0) {
            stories = selectLive<Item>(
                reading,
                "resolution = ? AND developer_conversation_id IS NOT NULL"
                " AND NOT EXISTS (SELECT 1 FROM stage_completions WHERE subject_kind = ? AND subject_id = items.id"
                " AND stage = ? AND voided_at IS NULL AND deleted_at IS NULL)",
                backlogOrder,
                {sql(Resolution::story), sql(merged.subjectKind()), SQLValue(std::string(merged.rawValue()))});
            return;
        }
        reading.database().forEachCells(
            "SELECT test_id, item_id FROM story_tests WHERE selected = 1 AND deleted_at IS NULL", {}, "story_tests",
            [&links](const RowCells &row) { links.emplace_back(row.uuidAt(0), row.uuidAt(1)); });
    });
    // Found by hash: a story is looked up for every link of the record,
    // and ordered ids compare whole at every step.
    IdMap<std::vector<QUuid>> testsOfStory;
    testsOfStory.reserve(stories.size());
    for (const Item &story : stories)
        testsOfStory.emplace(story.id, std::vector<QUuid>{});
    // The links name the tests some link selects, and the tests each of
    // those stories selects; each test goes into the set once, and a
    // story's tests come each once.
    selected.clear();
    std::optional<QUuid> lastTest;
    for (const auto &[test, story] : links) {
        if (test != lastTest) {
            selected.insert(test);
            lastTest = test;
        }
        if (const auto found = testsOfStory.find(story); found != testsOfStory.end())
            found->second.push_back(test);
    }
    std::map<QUuid, std::vector<Item>> storiesOfTest;
    for (const Item &story : stories)
        for (const QUuid &test : testsOfStory[story.id])
            storiesOfTest[test].push_back(story);
    return storiesOfTest;
}

std::vector<LeanStory> releaseRows(StoreSession &session, Date now)
{
    std::vector<LeanStory> rows;
    for (const Release &release : releasesInOrder(session)) {
        if (!release.isStarted())
            continue;
        const std::optional<GateRun> gate = releaseGateRun(session, release.id);
        const bool running = gate && gate->isRunning() && release.isUnderWay();
        const Date reference = running ? gate->startedAt : *release.startedAt;
        LeanStory row;
        row.id = release.id;
        row.subject = release.id;
        row.title = "Release " + release.version.value_or("not built yet");
        row.bar = LeanStory::Label{"Tests", running ? SegmentState::running : SegmentState::next};
        row.time = LifecycleClock::span(LifecycleClock::seconds(reference, now), running);
        row.timeHelp = running ? "Release gate running for " + row.time
                               : "Started " + row.time + " ago \u00b7 runs at its release gate";
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::vector<TestRuns::Running> TestRuns::running(StoreSession &session)
{
    std::vector<Running> found;
    for (GateRun &gate : session.list<GateRun>()) {
        if (!gate.isRunning())
            continue;
        std::set<QUuid> tests = testsCovered(session, gate);
        found.push_back({std::move(gate), std::move(tests)});
    }
    return found;
}

std::vector<TestRuns::CutShort> TestRuns::cutShort(StoreSession &session, Date since)
{
    std::vector<CutShort> found;
    for (GateRun &gate : selectLive<GateRun>(session, "result = ? AND started_at >= ?",
                                             "started_at DESC, created_at DESC",
                                             {sql(GateResult::aborted), sqlDate(since)})) {
        if (!gate.finishedAt)
            continue;
        // Its warning is written with its end, in the one transaction; a run
        // the person stopped has none, and counts nothing.
        std::string warning;
        session.database().forEachRow(
            "SELECT detail FROM events WHERE deleted_at IS NULL AND kind = 'warning' AND subject_id = ? AND at >= ? "
            "AND at <= ? ORDER BY at LIMIT 1",
            {sqlUUID(gate.subjectID), sqlDate(*gate.finishedAt), sqlDate(*gate.finishedAt + std::chrono::seconds(1))},
            "events", [&warning](const Row &row) { warning = row.optionalText("detail").value_or(""); });
        if (warning.empty())
            continue;
        std::set<QUuid> tests = testsCovered(session, gate);
        found.push_back({std::move(gate), std::move(tests), std::move(warning)});
    }
    return found;
}

std::vector<TestRuns::Run> TestRuns::runs(StoreSession &session, const QUuid &test, const std::optional<Date> &since)
{
    std::vector<Run> found;
    for (GateRunTest &line : runsOfTest(session, test, runLimit)) {
        std::optional<GateRun> gate = session.fetch<GateRun>(line.gateRunID);
        if (!gate)
            throw QuorlError("A test's run names a gate run the record does not have.");
        if (since && gate->startedAt < *since)
            continue;
        found.push_back({std::move(line), std::move(*gate)});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Run &a, const Run &b) { return a.gate.startedAt > b.gate.startedAt; });
    return found;
}

std::optional<double> TestRuns::median(const std::vector<Run> &runs)
{
    std::vector<std::int64_t> durations;
    for (const Run &run : runs)
        if (run.line.result != TestResult::skipped && run.line.durationMs)
            durations.push_back(*run.line.durationMs);
    if (durations.empty())
        return std::nullopt;
    std::sort(durations.begin(), durations.end());
    const std::size_t middle = durations.size() / 2;
    const double milliseconds = durations.size() % 2 == 1
                                    ? static_cast<double>(durations[middle])
                                    : static_cast<double>(durations[middle - 1] + durations[middle]) / 2.0;
    return milliseconds / 1000.0;
}

std::vector<LeanStory> TestRuns::selecting(StoreSession &session, const QUuid &test, Date now)
{
    return Selections(session, now).of(test);
}

TestRuns::Selections::Selections(StoreSession &session, Date now, Asking asking, RecordReadBeside *beside)
    : m_session(session), m_now(now), m_asking(asking), m_beside(beside)
{
}

void TestRuns::Selections::judge(const std::vector<const Item *> &candidates)
{
    std::vector<QUuid> fresh;
    for (const Item *story : candidates) {
        if (m_qualifies.count(story->id))
            continue;
        const bool worked = story->isStory() && story->developerConversationID;
        m_qualifies.emplace(story->id, worked);
        if (worked)
            fresh.push_back(story->id);
    }
    // Few enough ids per statement to stay inside SQLite's bound on a
    // statement's values.
    constexpr std::size_t perStatement = 500;
    for (std::size_t begin = 0; begin < fresh.size(); begin += perStatement) {
        const std::vector<QUuid> part(fresh.begin() + std::ptrdiff_t(begin),
                                      fresh.begin() + std::ptrdiff_t(std::min(fresh.size(), begin + perStatement)));
        for (const QUuid &merged : subjectsWithLiveStage(m_session, Stage::story(StoryStage::merged), part))
            m_qualifies[merged] = false;
    }
}

void TestRuns::Selections::readRows(const std::vector<QUuid> &stories)
{
    std::vector<LeanStories::Wanted> wanted;
    std::set<QUuid> asked;
    for (const QUuid &id : stories)
        if (!m_rows.count(id) && asked.insert(id).second)
            wanted.push_back({id, std::nullopt, std::nullopt});
    std::vector<LeanStory> rows = LeanStories::readAll(m_session, wanted, m_now);
    for (std::size_t index = 0; index < wanted.size(); ++index)
        m_rows.emplace(wanted[index].subject, std::move(rows[index]));
}

const std::vector<Item> &TestRuns::Selections::storiesOf(const QUuid &test, std::vector<Item> &asked)
{
    static const std::vector<Item> none;
    if (m_asking == Asking::fewTests) {
        asked = storiesSelectingTest(m_session, test);
        return asked;
    }
    if (!m_storiesOfTest) {
        m_selectedTests.emplace();
        m_storiesOfTest = storiesSelectingEachTest(m_session, m_beside, *m_selectedTests);
        // Read as the stories that qualify, so none is judged again.
        for (const auto &[selecting, stories] : *m_storiesOfTest)
            for (const Item &story : stories)
                m_qualifies.emplace(story.id, true);
    }
    const auto found = m_storiesOfTest->find(test);
    return found == m_storiesOfTest->end() ? none : found->second;
}

std::vector<LeanStory> TestRuns::Selections::unselected(const QUuid &test)
{
    if (!m_selectedTests)
        m_selectedTests = testsSomeLinkSelects(m_session);
    if (m_selectedTests->count(test))
        return {};
    if (!m_releases)
        m_releases = releaseRows(m_session, m_now);
    return *m_releases;
}

std::vector<LeanStory> TestRuns::Selections::of(const QUuid &test)
{
    std::vector<Item> asked;
    const std::vector<Item> &stories = storiesOf(test, asked);
    std::vector<const Item *> candidates;
    for (const Item &story : stories)
        candidates.push_back(&story);
    judge(candidates);
    std::vector<QUuid> worked;
    for (const Item &story : stories)
        if (qualifies(story))
            worked.push_back(story.id);
    readRows(worked);
    std::vector<LeanStory> rows;
    for (const QUuid &id : worked)
        rows.push_back(m_rows.at(id));
    return rows.empty() ? unselected(test) : rows;
}

std::map<QUuid, std::vector<LeanStory>> TestRuns::Selections::firstOfEach(const std::vector<QUuid> &tests)
{
    std::vector<std::vector<Item>> asked(tests.size());
    std::vector<const std::vector<Item> *> storiesOfEach;
    std::vector<const Item *> candidates;
    for (std::size_t index = 0; index < tests.size(); ++index) {
        storiesOfEach.push_back(&storiesOf(tests[index], asked[index]));
        for (const Item &story : *storiesOfEach.back())
            candidates.push_back(&story);
    }
    judge(candidates);
    std::vector<QUuid> firsts;
    for (const std::vector<Item> *stories : storiesOfEach) {
        const auto first = std::find_if(stories->begin(), stories->end(),
                                        [this](const Item &story) { return qualifies(story); });
        if (first != stories->end())
            firsts.push_back(first->id);
    }
    readRows(firsts);
    std::map<QUuid, std::vector<LeanStory>> rows;
    for (std::size_t index = 0; index < tests.size(); ++index) {
        std::vector<LeanStory> &ofTest = rows[tests[index]];
        for (const Item &story : *storiesOfEach[index]) {
            if (!qualifies(story))
                continue;
            if (ofTest.empty()) {
                ofTest.push_back(m_rows.at(story.id));
                continue;
            }
            LeanStory named;
            named.id = story.id;
            named.subject = story.id;
            named.title = story.title;
            named.isStory = story.isStory();
            named.epicID = story.epicID;
            ofTest.push_back(std::move(named));
        }
        if (ofTest.empty())
            ofTest = unselected(tests[index]);
    }
    return rows;
}

std::string TestRuns::subject(StoreSession &session, const GateRun &gate)
{
    switch (gate.kind) {
    case GateKind::story:
        if (const std::optional<Item> story = session.fetch<Item>(gate.subjectID))
            return story->title;
        throw QuorlError("A gate run names a missing story.");
    case GateKind::phase:
        if (const std::optional<Phase> phase = session.fetch<Phase>(gate.subjectID))
            if (const std::optional<Epic> epic = session.fetch<Epic>(phase->epicID))
                return epic->title + " \u00b7 phase " + std::to_string(positionNumber(phase->position));
        throw QuorlError("A gate run names a missing phase.");
    case GateKind::epic:
        if (const std::optional<Epic> epic = session.fetch<Epic>(gate.subjectID))
            return epic->title;
        throw QuorlError("A gate run names a missing epic.");
    case GateKind::release:
        if (const std::optional<Release> release = session.fetch<Release>(gate.subjectID))
            return "Release " + release->version.value_or("not built");
        throw QuorlError("A gate run names a missing release.");
    case GateKind::test:
        if (const std::optional<ProjectTest> test = session.fetch<ProjectTest>(gate.subjectID))
            return test->name;
        throw QuorlError("A run names a missing test.");
    }
    throw QuorlError("A gate run names a subject of no known kind.");
}

std::string TestRuns::trigger(const GateRun &gate)
{
    if (gate.kind == GateKind::test)
        return "run now";
    if (gate.requestedBy == GateRequester::person)
        return "asked";
    return std::string(rawValue(gate.kind)) + " gate";
}

} // namespace quorl
