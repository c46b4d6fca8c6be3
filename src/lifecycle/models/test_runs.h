#pragma once

#include "core/time/date.h"
#include "lifecycle/models/lean_story.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/item.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class RecordReadBeside;
class StoreSession;

// The read rules by which the test views turn the record's gate runs into
// what they show of one test. Each rule reads the record afresh within the
// caller's store job and keeps nothing; a reference to a missing record
// fails with a sentence that names what is missing.
struct TestRuns {
    // One result of a test with the gate run it belongs to.
    struct Run {
        GateRunTest line;
        GateRun gate;

        bool operator==(const Run &) const = default;
    };
    // A gate run that runs now and the tests it covers; the set may be
    // empty.
    struct Running {
        GateRun gate;
        std::set<QUuid> tests;

        bool operator==(const Running &) const = default;
    };

    static constexpr std::int64_t runLimit = 5000;
    // The window of a test's recent runs: 30 days.
    static constexpr std::int64_t recentSeconds = 2'592'000;

    // A gate run a stop of Quorl cut short, the tests it covers and the
    // warning the record keeps of it. A run cut short may have left no
    // result of any test, so without it the test reads as never run.
    struct CutShort {
        GateRun gate;
        std::set<QUuid> tests;
        std::string warning;

        bool operator==(const CutShort &) const = default;
    };

    // Every live running gate run, in creation order.
    static std::vector<Running> running(StoreSession &session);
    // Every live gate run a stop of Quorl cut short that started at or after
    // `since`, newest first.
    static std::vector<CutShort> cutShort(StoreSession &session, Date since);
    // The test's newest result rows, each with its live gate run, kept when
    // the gate started at or after `since`, stably newest gate first. A row
    // naming a missing gate run fails the call even when `since` drops it.
    static std::vector<Run> runs(StoreSession &session, const QUuid &test, const std::optional<Date> &since);
    // The median duration in seconds of the runs not skipped that have one.
    static std::optional<double> median(const std::vector<Run> &runs);
    // The stories that select the test now, or, when no story selects it at
    // all, the started releases that will run it.
    static std::vector<LeanStory> selecting(StoreSession &session, const QUuid &test, Date now);
    // What `selecting` gives, for many tests within one store job: a story
    // selects several tests, and a whole catalogue asks of thousands of
    // stories, so each story is judged and read once and the releases' rows
    // are read once, however many tests ask for them. Kept only for the job
    // that made it: it holds what it read.
    class Selections {
    public:
        // For a few tests, each test's stories are read when it is asked
        // of; for every test, the links and their stories are read once,
        // with the first question, and parted in memory.
        enum class Asking { fewTests, everyTest };

        // With `beside`, every test's links are walked on one of its
        // connections while the session reads their stories.
        Selections(StoreSession &session, Date now, Asking asking = Asking::fewTests,
                   RecordReadBeside *beside = nullptr);
        std::vector<LeanStory> of(const QUuid &test);
        // What `of` gives each of the tests, with only each test's first
        // story read whole and the others named: their ids, titles and
        // epics, no bar. A list that draws one story a test and names the
        // rest reads only the stories it draws, a few dozen of thousands.
        std::map<QUuid, std::vector<LeanStory>> firstOfEach(const std::vector<QUuid> &tests);

    private:
        // The test's selecting stories, in the backlog's order; `asked`
        // holds them when they are read for this call alone.
        const std::vector<Item> &storiesOf(const QUuid &test, std::vector<Item> &asked);
        // Which of `candidates` not judged yet qualify, found with one
        // statement for their merged stages.
        void judge(const std::vector<const Item *> &candidates);
        bool qualifies(const Item &story) const { return m_qualifies.at(story.id); }
        // The rows of those of the stories not read yet, read together, so
        // the stories' histories are looked at once for all of them.
        void readRows(const std::vector<QUuid> &stories);
        // A test no qualifying story selects: none when some link selects
        // it, else the started releases.
        std::vector<LeanStory> unselected(const QUuid &test);

        StoreSession &m_session;
        Date m_now;
        Asking m_asking;
        RecordReadBeside *m_beside;
        // With every test asked: each test's selecting stories, in the
        // backlog's order.
        std::optional<std::map<QUuid, std::vector<Item>>> m_storiesOfTest;
        // Whether a judged story qualifies, and the rows read of those that
        // do.
        std::map<QUuid, bool> m_qualifies;
        std::map<QUuid, LeanStory> m_rows;
        std::optional<std::set<QUuid>> m_selectedTests;
        std::optional<std::vector<LeanStory>> m_releases;
    };

    // What the gate run was about.
    static std::string subject(StoreSession &session, const GateRun &gate);
    // Who or what started it.
    static std::string trigger(const GateRun &gate);
};

} // namespace quorl
