#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/releases/release_queries.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "record_test_support.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quorl {
namespace {

// SQLite hands a new connection to registered extensions only, so the
// statements a read runs are caught by an extension that traces every
// connection opened while a test holds the catcher.
std::mutex indexUseTraceMutex;
std::vector<std::string> *indexUseTraced = nullptr;

int indexUseTraceStatement(unsigned, void *, void *statement, void *)
{
    const std::lock_guard lock(indexUseTraceMutex);
    if (indexUseTraced)
        indexUseTraced->emplace_back(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
    return 0;
}

int indexUseTraceConnection(sqlite3 *handle, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, indexUseTraceStatement, nullptr);
    return SQLITE_OK;
}

// SQLite's entry type of an extension is a function of no arguments, cast
// back to the real one when it is called.
void (*const indexUseTracing)() = reinterpret_cast<void (*)()>(indexUseTraceConnection);

class RecordReads : public ::testing::Test {
protected:
    RecordReads()
    {
        sqlite3_auto_extension(indexUseTracing);
        database = testing::recordAtVersion(testing::pathIn(directory), ProjectStore::schemaVersion);
        sqlite3_cancel_auto_extension(indexUseTracing);
        session = std::make_unique<StoreSession>(*database, clock);
    }

    ~RecordReads() override
    {
        const std::lock_guard lock(indexUseTraceMutex);
        indexUseTraced = nullptr;
    }

    // A live story of the record, with nothing of its own.
    QUuid addStory(const char *title)
    {
        return session
            ->insert(Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                          Resolution::story, clock.now(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt, false, PrototypeWish::optional))
            .id;
    }

    // The statements `read` ran.
    std::vector<std::string> statementsOf(const std::function<void()> &read)
    {
        std::vector<std::string> traced;
        {
            const std::lock_guard lock(indexUseTraceMutex);
            indexUseTraced = &traced;
        }
        read();
        const std::lock_guard lock(indexUseTraceMutex);
        indexUseTraced = nullptr;
        return traced;
    }

    // SQLite's plan of the statement, one step a line.
    std::string planOf(const std::string &statement)
    {
        std::string plan;
        for (const Row &step : database->query("EXPLAIN QUERY PLAN " + statement, {}, "plan"))
            plan += step.text("detail") + "\n";
        return plan;
    }

    struct IndexUse {
        const char *read;
        std::function<void()> run;
        const char *table;
        const char *index;
    };

    // Each read reaches its table, and every statement of it on that table
    // goes through the index.
    void expectEachReadUsesItsIndex(const std::vector<IndexUse> &uses)
    {
        for (const IndexUse &use : uses) {
            bool reached = false;
            for (const std::string &statement : statementsOf(use.run)) {
                if (statement.find(std::string("FROM ") + use.table) == std::string::npos)
                    continue;
                reached = true;
                const std::string plan = planOf(statement);
                EXPECT_NE(plan.find(std::string("INDEX ") + use.index), std::string::npos)
                    << use.read << ": " << statement << "\n" << plan;
            }
            EXPECT_TRUE(reached) << use.read;
        }
    }

    QTemporaryDir directory;
    testing::ManualClock clock;
    std::unique_ptr<SQLiteDatabase> database;
    std::unique_ptr<StoreSession> session;
};

// A tick reads these over a record of thousands of events and items; a scan
// of either whole table costs most of the tick.
TEST_F(RecordReads, TheTicksReadsOfReleasesAndStoriesGoThroughTheirIndexes)
{
    const QUuid epic = QUuid::createUuid();
    expectEachReadUsesItsIndex({
        {"every epic's release", [&] { epicReleaseTimes(*session); }, "events", "events_released"},
        {"one epic's release", [&] { epicReleased(*session, epic); }, "events", "events_released"},
        {"the stories of running epics", [&] { storyOutlinesOfEpics(*session, {epic, QUuid::createUuid()}); },
         "items", "items_epic"},
        {"the stories of an epic", [&] { storiesOfEpic(*session, epic); }, "items", "items_epic"},
        {"the backlog of an epic", [&] { items(*session, ResolutionFilter::resolved(Resolution::story), epic); },
         "items", "items_epic"},
    });
}

// A story's or an epic's history takes in the events of its subtasks or
// phases, deleted ones too, and the pages read it of thousands of stories:
// a scan of the subtasks for each of them is most of such a page's read.
TEST_F(RecordReads, AHistoryFindsItsSubtasksAndPhasesThroughTheirIndexes)
{
    const QUuid story = QUuid::createUuid();
    const QUuid epic = QUuid::createUuid();
    expectEachReadUsesItsIndex({
        {"a story's history", [&] { eventsFor(*session, story); }, "subtasks", "subtasks_story"},
        {"an epic's history", [&] { eventsFor(*session, epic); }, "phases", "phases_epic"},
        {"many stories' warnings", [&] { latestWarningsOf(*session, {story, QUuid::createUuid()}); }, "subtasks",
         "subtasks_story"},
        {"many epics' warnings", [&] { latestWarningsOf(*session, {epic, QUuid::createUuid()}); }, "phases",
         "phases_epic"},
    });
}

// The rows of thousands of stories show their warnings, looked up for each
// story and each of its subtasks; through the index of every event each
// subject's other events were read too, only to be passed over.
TEST_F(RecordReads, ManySubjectsWarningsAreFoundThroughTheIndexOfWarnings)
{
    expectEachReadUsesItsIndex({
        {"many subjects' warnings", [&] { latestWarningsOf(*session, {QUuid::createUuid(), QUuid::createUuid()}); },
         "events", "events_warnings"},
    });
}

// The pages read whether agents work on thousands of stories' subjects; a
// record keeps every closed stretch of a subject, and a walk of them all
// for each subject is most of the read.
TEST_F(RecordReads, OpenStretchesAreFoundThroughTheIndexOfOpenOnes)
{
    const QUuid subject = QUuid::createUuid();
    const QUuid story = addStory("Sign in");
    expectEachReadUsesItsIndex({
        {"an agent working", [&] { agentWorking(*session, {subject, QUuid::createUuid()}); }, "stretches",
         "stretches_open"},
        {"work in the background", [&] { backgroundWork(*session, {subject}); }, "stretches", "stretches_open"},
        {"a story's progress", [&] { storyProgress(*session, story); }, "stretches", "stretches_open"},
        {"many stories' progress", [&] { storyProgressOf(*session, {story}, {}); }, "stretches", "stretches_open"},
    });
}

// Every read of many stories' progress looks for the questions their
// subjects asked; a record keeps every question ever asked, so a scan of
// them would be paid on each such read.
TEST_F(RecordReads, QuestionsAreFoundByTheirAskerThroughTheirIndex)
{
    const QUuid asker = QUuid::createUuid();
    const QUuid story = addStory("Sign in");
    expectEachReadUsesItsIndex({
        {"the questions a conversation asked", [&] { questionsAskedBy(*session, asker); }, "questions",
         "questions_conversation"},
        {"a story's progress", [&] { storyProgress(*session, story); }, "questions", "questions_conversation"},
        {"many stories' progress", [&] { storyProgressOf(*session, {story}, {}); }, "questions",
         "questions_conversation"},
    });
}

// A record keeps every link a story ever made to a test, selected or not;
// the Tests page asks which tests some link selects and a test's pop-out
// which stories select it, and a walk of every link's row is most of
// either read.
TEST_F(RecordReads, TheLinksThatSelectATestAreFoundThroughTheirIndex)
{
    const QUuid test = QUuid::createUuid();
    expectEachReadUsesItsIndex({
        {"the tests some link selects", [&] { testsSomeLinkSelects(*session); }, "story_tests",
         "story_tests_selected"},
        {"the stories that select a test", [&] { storiesSelectingTest(*session, test); }, "story_tests",
         "story_tests_selected"},
    });
}

// A record keeps every show ever put on a surface; the Surfaces page
// replays each surface's newest thousands, and a walk and sort of every
// show was most of its read.
TEST_F(RecordReads, TheShowsOfASurfaceAreFoundThroughTheirIndex)
{
    const QUuid surface = session
                              ->insert(Surface("web", SurfaceKind::browser, "http://localhost", 1, std::nullopt,
                                               std::nullopt, false, std::nullopt, std::nullopt))
                              .id;
    expectEachReadUsesItsIndex({
        {"the times of a surface's newest shows", [&] { showTimesOnSurface(*session, surface, 5000); }, "shows",
         "shows_surface"},
        {"the shows waiting on a surface", [&] { waitingShowsOnSurface(*session, surface); }, "shows",
         "shows_waiting"},
        {"a surface's load", [&] { surfaceLoad(*session, surface); }, "shows", "shows_waiting"},
    });
}

// A busy surface has thousands of shows waiting, of which its tiles want
// only the id and story: read from the index alone, not from each row.
TEST_F(RecordReads, TheShowsWaitingOnASurfaceAreReadFromTheirIndexAlone)
{
    const QUuid surface = session
                              ->insert(Surface("web", SurfaceKind::browser, "http://localhost", 1, std::nullopt,
                                               std::nullopt, false, std::nullopt, std::nullopt))
                              .id;
    const std::vector<std::string> statements = statementsOf([&] { waitingShowsOnSurface(*session, surface); });
    ASSERT_EQ(statements.size(), 1u);
    const std::string plan = planOf(statements.front());
    EXPECT_NE(plan.find("COVERING INDEX shows_waiting"), std::string::npos) << statements.front() << "\n" << plan;
}

// A page reads the progress of thousands of stories a few hundred at a
// time: their open inputs are found by their subjects, shows and questions
// through the index of inputs' subjects, and their subtasks and the stories
// themselves come in their indexes' order, so SQLite copies none of them
// whole into a sorter.
TEST_F(RecordReads, ManyStoriesProgressReadsThroughIndexesWithoutSorting)
{
    // Two, as SQLite needs no sorting for the rows of one.
    std::vector<QUuid> stories;
    for (const char *title : {"Sign in", "Sign out"})
        stories.push_back(addStory(title));
    const auto read = [&] { storyProgressOf(*session, stories, {}); };
    expectEachReadUsesItsIndex({{"many stories' open inputs", read, "inputs", "inputs_about"}});
    for (const std::string table : {"subtasks", "items"}) {
        bool reached = false;
        for (const std::string &statement : statementsOf(read)) {
            if (statement.find("FROM " + table) == std::string::npos)
                continue;
            reached = true;
            const std::string plan = planOf(statement);
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statement << "\n" << plan;
        }
        EXPECT_TRUE(reached) << table;
    }
}

} // namespace
} // namespace quorl
