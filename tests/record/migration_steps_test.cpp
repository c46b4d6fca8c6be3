#include "record/database/migration_runner.h"
#include "record/database/schema.h"
#include "record/project_store.h"
#include "record_test_support.h"
#include "schema_dump.h"
#include "support/wait_until.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace quorl {
namespace {

using testing::failureOf;

constexpr const char *seededAt = "'2025-03-01T10:00:00.000Z'";

// Seeds a record at the version before the steps under test, then runs the
// rest of the ladder.
class LadderFrom : public ::testing::Test {
protected:
    QTemporaryDir directory;
    std::unique_ptr<SQLiteDatabase> database;

    void startAt(int version) { database = testing::recordAtVersion(testing::pathIn(directory), version); }

    // Inserts a row: the common head for `id`, then the named columns.
    void insert(const std::string &table, const std::string &id, const std::string &columns,
                const std::string &values, bool deleted = false)
    {
        database->run("INSERT INTO " + table + " (id, created_at, updated_at, deleted_at, " + columns + ") VALUES ('"
                      + id + "', " + seededAt + ", " + seededAt + ", " + (deleted ? seededAt : "NULL") + ", " + values + ")");
    }

    std::string text(const std::string &sql)
    {
        const auto rows = database->query(sql, {}, "t");
        if (rows.empty())
            return "<none>";
        const SQLValue &value = rows.front().cells().front();
        return value.text() ? *value.text() : value.isNull() ? "<null>" : std::to_string(*value.integer());
    }

    // Migrates to the current step: the rows `everyRow` reads stay as they
    // were, the index has the columns named, and `read` through it finds
    // `found`.
    void expectIndexAddedKeepingRows(const std::string &everyRow, const std::string &index,
                                     const std::string &columns, const std::string &read, const std::string &found)
    {
        const std::string rowsBefore = text(everyRow);
        testing::migrateToCurrent(*database);

        EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
        EXPECT_EQ(text(everyRow), rowsBefore);
        EXPECT_EQ(text("SELECT group_concat(name) FROM pragma_index_info('" + index + "')"), columns);
        EXPECT_EQ(text(read), found);
    }

    void item(const std::string &id, const std::string &extraColumns = "", const std::string &extraValues = "")
    {
        insert("items", id, "title, body, type, priority, rank, source_kind, source_count, ready_tonight" + extraColumns,
               "'Item', 'Body', 'feature', 'normal', 1, 'person', 1, 0" + extraValues);
    }
    void epic(const std::string &id, const std::string &target = "none", const std::string &coordinator = "NULL",
              bool deleted = false)
    {
        insert("epics", id, "title, paragraph, leaves_out, deploy_target, ship_mode, tonight, coordinator_conversation_id",
               "'Epic', 'p', 'l', '" + target + "', 'input', 0, " + coordinator, deleted);
    }
    void conversation(const std::string &id, const std::string &role, const std::string &aboutKind,
                      const std::string &aboutID)
    {
        insert("conversations", id, "role, about_kind, about_id, provider, opened_at",
               "'" + role + "', '" + aboutKind + "', '" + aboutID + "', 'claude', " + seededAt);
    }
    void input(const std::string &id, const std::string &kind, const std::string &aboutKind, const std::string &aboutID,
               const std::string &verdict)
    {
        const bool answered = verdict != "NULL";
        insert("inputs", id, "kind, about_kind, about_id, opened_at, opened_by, answered_at, verdict",
               "'" + kind + "', '" + aboutKind + "', '" + aboutID + "', " + seededAt + ", 'person', "
                   + (answered ? std::string(seededAt) : "NULL") + ", " + (answered ? "'" + verdict + "'" : "NULL"));
    }
};

TEST_F(LadderFrom, TwelveTurnsAreasIntoScopes)
{
    startAt(12);
    item("i1");
    insert("areas", "a1", "name", "'App'");
    insert("item_areas", "ia1", "item_id, area_id", "'i1', 'a1'");
    insert("events", "v1", "at, kind, subject_kind, subject_id", std::string(seededAt) + ", 'warning', 'area', 'a1'");
    insert("housekeeping", "h1", "kind, what, why, \"where\", status, part",
           "'setup', 'Name the areas', 'why', 'here', 'open', 'areas'");
    insert("gate_runs", "g1", "kind, subject_kind, subject_id, commit_sha, requested_by, started_at",
           std::string("'release', 'epic', 'e1', 'abc', 'quorl', ") + seededAt);
    testing::migrateToCurrent(*database);

    EXPECT_EQ(text("SELECT name || '/' || kind FROM scopes WHERE id = 'a1'"), "App/app");
    EXPECT_EQ(text("SELECT scope_id FROM item_scopes WHERE id = 'ia1'"), "a1");
    EXPECT_EQ(text("SELECT subject_kind FROM events WHERE id = 'v1'"), "scope");
    EXPECT_EQ(text("SELECT part FROM housekeeping WHERE id = 'h1'"), "scopes");
    EXPECT_EQ(text("SELECT kind || '/' || subject_kind FROM gate_runs WHERE id = 'g1'"), "epic/epic");
}

TEST_F(LadderFrom, NineteenMapsRolesThenRequests)
{
    startAt(19);
    for (const char *id : {"i1", "i2", "i3", "i4"})
        item(id);
    item("i5", ", resolution, resolved_at", std::string(", 'epic', ") + seededAt);
    conversation("c1", "planner_coordinator", "item", "i1");
    conversation("c2", "planner_coordinator", "item", "i2");
    conversation("c3", "spike", "item", "i3");
    conversation("c4", "reviewer", "item", "i2");
    conversation("c5", "triage", "item", "i4");
    conversation("c6", "planner_coordinator", "epic", "e2");
    epic("e1", "none", "'c1'", true);
    input("n1", "triage", "item", "i4", "make_story");
    input("n2", "triage", "item", "i3", "plan_epic");
    testing::migrateToCurrent(*database);

    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c1'"), "coordinator");
    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c2'"), "planner");
    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c3'"), "planner");
    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c4'"), "pattern_checker");
    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c5'"), "planner");
    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c6'"), "coordinator");
    EXPECT_EQ(text("SELECT kind || '/' || verdict FROM inputs WHERE id = 'n1'"), "investigate/investigate");
    EXPECT_EQ(text("SELECT kind || '/' || verdict FROM inputs WHERE id = 'n2'"), "sign_off/signed_off");
    EXPECT_EQ(text("SELECT resolution FROM items WHERE id = 'i5'"), "planned");
    EXPECT_EQ(text("SELECT count(*) FROM items WHERE plan_item_id IS NOT NULL"), "0");
}

TEST_F(LadderFrom, TwentyOneMovesTheReleaseTestsIntoDeployments)
{
    startAt(21);
    epic("e1", "production");
    epic("e2", "development", "NULL", true);
    epic("e3", "none");
    insert("tests", "t1", "name, kind, command, proves, status, gate",
           "'Release deploy', 'deploy', 'make deploy', 'it ships', 'approved', 'release'");
    insert("tests", "t2", "name, kind, command, proves, status, gate",
           "'Release smoke', 'smoke', 'make smoke', 'it runs', 'approved', 'release'");
    insert("tests", "t3", "name, kind, command, status", "'Unit', 'unit', 'make test', 'discovered'");
    testing::migrateToCurrent(*database);

    const auto deployments = database->query("SELECT * FROM deployments ORDER BY position", {}, "deployments");
    ASSERT_EQ(deployments.size(), 2u);
    EXPECT_EQ(deployments[0].text("name"), "development");
    EXPECT_EQ(deployments[0].text("deploy_command"), "export QUORL_TARGET=development; make deploy");
    EXPECT_EQ(deployments[0].text("smoke_command"), "export QUORL_TARGET=development; make smoke");
    EXPECT_EQ(deployments[1].text("name"), "production");
    EXPECT_EQ(deployments[1].integer("position"), 2);
    const QRegularExpression version4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (const Row &deployment : deployments) {
        EXPECT_TRUE(version4.match(QString::fromStdString(deployment.text("id"))).hasMatch()) << deployment.text("id");
        EXPECT_EQ(deployment.text("created_at").size(), 24u);
        EXPECT_TRUE(deployment.value("cwd").isNull());
    }
    EXPECT_EQ(text("SELECT group_concat(id) FROM tests WHERE deleted_at IS NOT NULL ORDER BY id"), "t1,t2");
    EXPECT_EQ(text("SELECT updated_at = deleted_at FROM tests WHERE id = 't1'"), "1");
}

TEST_F(LadderFrom, TwentyOneWithoutAnApprovedDeployTestCreatesNoDeployment)
{
    startAt(21);
    epic("e1", "none");
    insert("tests", "t1", "name, kind, command, status, gate", "'Release deploy', 'deploy', 'make deploy', 'discovered', 'release'");
    testing::migrateToCurrent(*database);
    EXPECT_EQ(testing::countRows(*database, "deployments"), 0);
    EXPECT_EQ(text("SELECT deleted_at IS NOT NULL FROM tests WHERE id = 't1'"), "1");
}

TEST_F(LadderFrom, TwentyFourRetiresShippingAndRecordsEarlyReleases)
{
    startAt(24);
    epic("e1");
    epic("e2");
    const std::string completion = "subject_kind, subject_id, stage, completed_at, completed_by";
    insert("stage_completions", "s1", completion, std::string("'epic', 'e1', 'release', ") + seededAt + ", 'person'");
    insert("stage_completions", "s2", completion, std::string("'epic', 'e2', 'release', ") + seededAt + ", 'person'");
    insert("stage_completions", "s3", completion + ", voided_at",
           std::string("'epic', 'e2', 'gate', ") + seededAt + ", 'person', " + seededAt);
    insert("events", "v1", "at, kind, subject_kind, subject_id", std::string(seededAt) + ", 'shipped', 'epic', 'e2'");
    input("n1", "ship", "epic", "e1", "NULL");
    testing::migrateToCurrent(*database);

    EXPECT_EQ(text("SELECT kind FROM events WHERE id = 'v1'"), "released");
    EXPECT_EQ(text("SELECT count(*) FROM events WHERE subject_id = 'e2'"), "1");
    const auto released = database->query("SELECT * FROM events WHERE subject_id = 'e1'", {}, "events");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].text("id"), "s1");
    EXPECT_EQ(released[0].text("kind"), "released");
    EXPECT_EQ(released[0].text("subject_kind"), "epic");
    EXPECT_EQ(released[0].text("detail"), "released before releases were a page");
    EXPECT_EQ(released[0].text("at"), "2025-03-01T10:00:00.000Z");
    EXPECT_EQ(text("SELECT group_concat(id) FROM stage_completions"), "s3");
    EXPECT_EQ(testing::countRows(*database, "inputs"), 0);
}

TEST_F(LadderFrom, TwentySevenSettlesItemsAndRetiresTriage)
{
    startAt(27);
    item("i1", ", prototype, signed_off_at, person_edited_at", std::string(", 'essential', ") + seededAt + ", " + seededAt);
    item("i2", ", resolution, resolved_at, signed_off_at", std::string(", 'story', ") + seededAt + ", " + seededAt);
    conversation("c1", "triage", "item", "i1");
    input("n1", "triage", "item", "i1", "dig_deeper");
    input("n2", "sign_off", "item", "i2", "dig_deeper");
    input("n3", "sign_off", "item", "i2", "NULL");
    input("n4", "triage", "item", "i1", "wont_do");
    testing::migrateToCurrent(*database);

    EXPECT_EQ(text("SELECT prototype FROM items WHERE id = 'i1'"), "required");
    EXPECT_EQ(text("SELECT signed_off_at FROM items WHERE id = 'i1'"), "<null>");
    EXPECT_EQ(text("SELECT signed_off_at FROM items WHERE id = 'i2'"), "2025-03-01T10:00:00.000Z");
    EXPECT_EQ(text("SELECT role FROM conversations WHERE id = 'c1'"), "planner");
    EXPECT_EQ(text("SELECT kind || '/' || verdict FROM inputs WHERE id = 'n1'"), "investigate/investigate");
    EXPECT_EQ(text("SELECT kind || '/' || verdict FROM inputs WHERE id = 'n2'"), "sign_off/sent_back");
    EXPECT_EQ(text("SELECT count(*) FROM inputs WHERE id = 'n3'"), "0");
    EXPECT_EQ(text("SELECT kind || '/' || verdict FROM inputs WHERE id = 'n4'"), "investigate/wont_do");
}

// The step indexes the subtasks by story and the phases by epic, deleted
// ones with them, and keeps every row as it was.
TEST_F(LadderFrom, ThirtyTwoIndexesSubtasksAndPhasesByParentAndKeepsTheirRows)
{
    startAt(32);
    insert("items", "i1", "title, body, priority, rank, source_kind, source_count, ready_tonight",
           "'Story', 'Body', 'normal', 1, 'person', 1, 0");
    insert("epics", "e1", "title, paragraph, leaves_out, tonight", "'Epic', 'p', 'l', 0");
    insert("subtasks", "s1", "story_id, position, what, judge, not_judge, prototype", "'i1', 0, 'w', 'j', 'n', 0");
    insert("subtasks", "s2", "story_id, position, what, judge, not_judge, prototype", "'i1', 0, 'w', 'j', 'n', 0",
           true);
    insert("phases", "p1", "epic_id, position, name, proves", "'e1', 0, 'First', 'it starts'");
    insert("phases", "p2", "epic_id, position, name, proves", "'e1', 0, 'Gone', 'nothing'", true);
    const std::string rowsBefore = text("SELECT group_concat(id || '/' || story_id || '/' || ifnull(deleted_at, '-'))"
                                        " FROM (SELECT * FROM subtasks ORDER BY id)")
                                   + text("SELECT group_concat(id || '/' || epic_id || '/' || ifnull(deleted_at, '-'))"
                                          " FROM (SELECT * FROM phases ORDER BY id)");
    testing::migrateToCurrent(*database);

    EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
    EXPECT_EQ(text("SELECT group_concat(id || '/' || story_id || '/' || ifnull(deleted_at, '-'))"
                   " FROM (SELECT * FROM subtasks ORDER BY id)")
                  + text("SELECT group_concat(id || '/' || epic_id || '/' || ifnull(deleted_at, '-'))"
                         " FROM (SELECT * FROM phases ORDER BY id)"),
              rowsBefore);
    EXPECT_EQ(text("SELECT group_concat(name) FROM pragma_index_info('subtasks_story')"), "story_id");
    EXPECT_EQ(text("SELECT group_concat(name) FROM pragma_index_info('phases_epic')"), "epic_id");
    // The deleted subtask is found through the index as the live one is.
    EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM subtasks INDEXED BY subtasks_story"
                   " WHERE story_id = 'i1' ORDER BY id)"),
              "s1,s2");
}

// The step indexes the questions by the conversation that asked them,
// deleted ones with them, and keeps every question as it was.
TEST_F(LadderFrom, ThirtyThreeIndexesQuestionsByTheirAskerAndKeepsThem)
{
    startAt(33);
    conversation("c1", "developer", "item", "i1");
    conversation("c2", "developer", "item", "i1");
    const std::string asked = "conversation_id, text, route, asked_at";
    insert("questions", "q1", asked, "'c1', 'Which one?', 'person', " + std::string(seededAt));
    insert("questions", "q2", asked, "'c2', 'Why?', 'coordinator', " + std::string(seededAt));
    insert("questions", "q3", asked, "'c1', 'Gone?', 'person', " + std::string(seededAt), true);
    const std::string everyQuestion = "SELECT group_concat(id || '/' || conversation_id || '/' || text || '/'"
                                      " || ifnull(deleted_at, '-')) FROM (SELECT * FROM questions ORDER BY id)";
    const std::string rowsBefore = text(everyQuestion);
    testing::migrateToCurrent(*database);

    EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
    EXPECT_EQ(text(everyQuestion), rowsBefore);
    EXPECT_EQ(text("SELECT group_concat(name) FROM pragma_index_info('questions_conversation')"), "conversation_id");
    EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM questions INDEXED BY questions_conversation"
                   " WHERE conversation_id = 'c1' ORDER BY id)"),
              "q1,q3");
}

// The step indexes the links that select a test by the test, and keeps
// every link as it was.
TEST_F(LadderFrom, ThirtyFourIndexesTheSelectingLinksByTheirTestAndKeepsThem)
{
    startAt(34);
    insert("items", "i1", "title, body, priority, rank, source_kind, source_count, ready_tonight",
           "'Story', 'Body', 'normal', 1, 'person', 1, 0");
    insert("items", "i2", "title, body, priority, rank, source_kind, source_count, ready_tonight",
           "'Other', 'Body', 'normal', 2, 'person', 1, 0");
    for (const char *test : {"t1", "t2"})
        insert("tests", test, "name, kind, command, status", "'Unit', 'unit', 'make test', 'discovered'");
    const std::string link = "item_id, test_id, selected";
    insert("story_tests", "l1", link, "'i1', 't1', 1");
    insert("story_tests", "l2", link, "'i2', 't1', 0");
    insert("story_tests", "l3", link, "'i2', 't2', 1");
    insert("story_tests", "l4", link, "'i2', 't1', 1", true);
    const std::string everyLink = "SELECT group_concat(id || '/' || item_id || '/' || test_id || '/' || selected || '/'"
                                  " || ifnull(deleted_at, '-')) FROM (SELECT * FROM story_tests ORDER BY id)";
    const std::string rowsBefore = text(everyLink);
    testing::migrateToCurrent(*database);

    EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
    EXPECT_EQ(text(everyLink), rowsBefore);
    EXPECT_EQ(text("SELECT group_concat(name) FROM pragma_index_info('story_tests_selected')"), "test_id,item_id");
    EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM story_tests INDEXED BY story_tests_selected"
                   " WHERE test_id = 't1' AND selected = 1 AND deleted_at IS NULL ORDER BY id)"),
              "l1");
}

// The step indexes the live shows by their surface and time, and keeps
// every show as it was.
TEST_F(LadderFrom, ThirtyFiveIndexesTheLiveShowsByTheirSurfaceAndKeepsThem)
{
    startAt(35);
    insert("items", "i1", "title, body, priority, rank, source_kind, source_count, ready_tonight",
           "'Story', 'Body', 'normal', 1, 'person', 1, 0");
    for (const char *surface : {"f1", "f2"})
        insert("surfaces", surface, "name, kind, target, slots, remote",
               "'" + std::string(surface) + "', 'browser', 'http://localhost', 1, 0");
    conversation("c1", "developer", "story", "i1");
    const std::string show = "story_id, surface_id, conversation_id, commit_sha, what_to_check, shown_at";
    insert("shows", "s1", show, "'i1', 'f1', 'c1', 'abc', 'look', '2025-03-01T10:00:00.000Z'");
    insert("shows", "s2", show, "'i1', 'f1', 'c1', 'abc', 'look', '2025-03-01T11:00:00.000Z'");
    insert("shows", "s3", show, "'i1', 'f2', 'c1', 'abc', 'look', '2025-03-01T12:00:00.000Z'");
    insert("shows", "s4", show, "'i1', 'f1', 'c1', 'abc', 'look', '2025-03-01T12:00:00.000Z'", true);
    const std::string everyShow = "SELECT group_concat(id || '/' || surface_id || '/' || shown_at || '/'"
                                  " || ifnull(deleted_at, '-')) FROM (SELECT * FROM shows ORDER BY id)";
    const std::string rowsBefore = text(everyShow);
    testing::migrateToCurrent(*database);

    EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
    EXPECT_EQ(text(everyShow), rowsBefore);
    EXPECT_EQ(text("SELECT group_concat(name) FROM pragma_index_info('shows_surface')"), "surface_id,shown_at");
    EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM shows INDEXED BY shows_surface"
                   " WHERE surface_id = 'f1' AND deleted_at IS NULL ORDER BY shown_at DESC)"),
              "s2,s1");
}

// The step indexes the live warnings by their subject and time, and keeps
// every event as it was.
TEST_F(LadderFrom, ThirtySixIndexesTheLiveWarningsByTheirSubjectAndKeepsThem)
{
    startAt(36);
    insert("items", "i1", "title, body, priority, rank, source_kind, source_count, ready_tonight",
           "'Story', 'Body', 'normal', 1, 'person', 1, 0");
    struct Made {
        const char *id;
        const char *hour;
        const char *kind;
        bool deleted;
    };
    for (const Made &made : {Made{"e1", "11", "warning", false}, Made{"e2", "10", "warning", false},
                             Made{"e3", "12", "verdict", false}, Made{"e4", "13", "warning", true}})
        insert("events", made.id, "at, kind, subject_kind, subject_id, detail",
               "'2025-03-01T" + std::string(made.hour) + ":00:00.000Z', '" + made.kind + "', 'story', 'i1', '"
                   + made.id + "'",
               made.deleted);
    const std::string everyEvent = "SELECT group_concat(id || '/' || kind || '/' || subject_id || '/' || at || '/'"
                                   " || ifnull(detail, '-') || '/' || ifnull(deleted_at, '-'))"
                                   " FROM (SELECT * FROM events ORDER BY id)";
    expectIndexAddedKeepingRows(everyEvent, "events_warnings", "subject_id,at",
                                "SELECT group_concat(id) FROM (SELECT id FROM events INDEXED BY events_warnings"
                                " WHERE subject_id = 'i1' AND kind = 'warning' AND deleted_at IS NULL ORDER BY at)",
                                "e2,e1");
}

// The step makes the index of waiting shows hold each one's id and story,
// and keeps every show as it was.
TEST_F(LadderFrom, ThirtySevenHoldsTheWaitingShowsStoriesInTheirIndexAndKeepsThem)
{
    startAt(37);
    for (const char *story : {"i1", "i2"})
        insert("items", story, "title, body, priority, rank, source_kind, source_count, ready_tonight",
               "'" + std::string(story) + "', 'Body', 'normal', 1, 'person', 1, 0");
    insert("surfaces", "f1", "name, kind, target, slots, remote", "'f1', 'browser', 'http://localhost', 1, 0");
    conversation("c1", "developer", "story", "i1");
    const std::string show = "story_id, surface_id, conversation_id, commit_sha, what_to_check, shown_at";
    insert("shows", "s1", show, "'i2', 'f1', 'c1', 'abc', 'look', '2025-03-01T11:00:00.000Z'");
    insert("shows", "s2", show, "'i1', 'f1', 'c1', 'abc', 'look', '2025-03-01T10:00:00.000Z'");
    insert("shows", "s3", show + ", verdict, verdict_at",
           "'i1', 'f1', 'c1', 'abc', 'look', '2025-03-01T09:00:00.000Z', 'approved', '2025-03-01T09:30:00.000Z'");
    insert("shows", "s4", show, "'i1', 'f1', 'c1', 'abc', 'look', '2025-03-01T08:00:00.000Z'", true);
    const std::string everyShow = "SELECT group_concat(id || '/' || story_id || '/' || surface_id || '/' || shown_at"
                                  " || '/' || ifnull(verdict, '-') || '/' || ifnull(deleted_at, '-'))"
                                  " FROM (SELECT * FROM shows ORDER BY id)";
    expectIndexAddedKeepingRows(everyShow, "shows_waiting",
                                "surface_id,shown_at,created_at,id,story_id,verdict,deleted_at",
                                "SELECT group_concat(id || '/' || story_id) FROM (SELECT id, story_id FROM shows"
                                " INDEXED BY shows_waiting WHERE surface_id = 'f1' AND verdict IS NULL"
                                " AND deleted_at IS NULL ORDER BY shown_at, created_at, rowid)",
                                "s2/i1,s1/i2");
}

TEST_F(LadderFrom, NineteenStopsAtADanglingReferenceWithForeignKeysOnAndResumesLater)
{
    startAt(19);
    database->execute("PRAGMA foreign_keys=OFF;");
    insert("subtasks", "s1", "story_id, position, what, judge, not_judge, prototype", "'missing', 1, 'w', 'j', 'n', 0");
    database->execute("PRAGMA foreign_keys=ON;");
    EXPECT_EQ(failureOf([&] { testing::migrateToCurrent(*database); }),
              "Migrating the record to schema 20 left 1 row pointing at nothing.");
    EXPECT_EQ(database->queryInt("PRAGMA user_version"), 19);
    EXPECT_EQ(database->queryInt("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(database->transactionDepth(), 0);
    EXPECT_EQ(text("SELECT count(*) FROM sqlite_master WHERE name LIKE '%_v20'"), "0");

    database->run("DELETE FROM subtasks");
    database.reset();
    SQLiteDatabase reopened(testing::pathIn(directory));
    testing::migrateToCurrent(reopened);
    EXPECT_EQ(reopened.queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
}

TEST_F(LadderFrom, TwentyFourRollsBackAStepThatARowRefuses)
{
    startAt(24);
    input("n1", "look", "show", "s1", "hold");
    const std::string failure = failureOf([&] { testing::migrateToCurrent(*database); });
    EXPECT_EQ(failure.rfind("Record statement failed: CHECK constraint failed", 0), 0u) << failure;
    EXPECT_EQ(database->queryInt("PRAGMA user_version"), 24);
    EXPECT_EQ(database->queryInt("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(text("SELECT count(*) FROM pragma_table_info('epics') WHERE name = 'deploy_target'"), "1");
}

TEST(LadderRunner, RefusesARecordNewerThanItsSteps)
{
    QTemporaryDir directory;
    SQLiteDatabase database(testing::pathIn(directory));
    database.execute("PRAGMA user_version=39;");
    EXPECT_EQ(failureOf([&] { testing::migrateToCurrent(database); }),
              "This project's record was written by a newer Quorl (schema 39; this build knows 38).");
    EXPECT_EQ(database.queryInt("PRAGMA user_version"), 39);
    EXPECT_EQ(database.queryInt("SELECT count(*) FROM sqlite_master"), 0);
}

// A build one step behind leaves a record of this build's schema alone.
TEST(LadderRunner, AnEarlierLadderRefusesTheRecordThisLadderBuilt)
{
    QTemporaryDir directory;
    const auto database = testing::recordAtVersion(testing::pathIn(directory), ProjectStore::schemaVersion);
    const std::vector<std::string> earlier(Schema::migrations().begin(), Schema::migrations().end() - 1);
    const std::string before = testing::schemaDump(*database);
    EXPECT_EQ(failureOf([&] { runMigrations(*database, earlier, Schema::rebuildsReferencedTables); }),
              "This project's record was written by a newer Quorl (schema 38; this build knows 37).");
    EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
    EXPECT_EQ(testing::schemaDump(*database), before);
}

// Tells when a connection opened while it is armed begins its first
// "BEGIN IMMEDIATE;": by then the ladder on it has read the record's version.
class BeginWatch {
public:
    BeginWatch() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&BeginWatch::watch)); }
    ~BeginWatch() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&BeginWatch::watch)); }
    BeginWatch(const BeginWatch &) = delete;
    BeginWatch &operator=(const BeginWatch &) = delete;

    static bool begun() { return began.load(); }

private:
    static int watch(sqlite3 *handle, const char **, const void *)
    {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &BeginWatch::traced, nullptr);
        return SQLITE_OK;
    }
    static int traced(unsigned, void *, void *statement, void *)
    {
        if (std::string_view(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))) == "BEGIN IMMEDIATE;")
            began = true;
        return 0;
    }
    static inline std::atomic<bool> began{false};
};

// Two opens of one record: the second read the version before the first
// climbed, and waited for the write lock meanwhile. It must not run the
// steps a second time on the record they already built.
TEST(LadderRunner, ARecordClimbedByAnotherConnectionMeanwhileIsNotClimbedAgain)
{
    QTemporaryDir directory;
    const std::vector<std::string> steps{"CREATE TABLE first_step (x);", "CREATE TABLE second_step (x);"};
    SQLiteDatabase other(testing::pathIn(directory));
    other.execute("BEGIN IMMEDIATE;");
    std::unique_ptr<SQLiteDatabase> waiting;
    {
        const BeginWatch watch;
        waiting = std::make_unique<SQLiteDatabase>(testing::pathIn(directory));
    }
    std::string failure;
    std::thread climbing([&] { failure = failureOf([&] { runMigrations(*waiting, steps, {}); }); });
    EXPECT_TRUE(testing::waitUntil(&BeginWatch::begun, std::chrono::seconds(10)));
    for (const std::string &step : steps)
        other.execute(step);
    other.execute("PRAGMA user_version=2;");
    other.execute("COMMIT;");
    climbing.join();

    EXPECT_EQ(failure, "");
    EXPECT_EQ(waiting->queryInt("PRAGMA user_version"), 2);
    EXPECT_EQ(waiting->queryInt("SELECT count(*) FROM sqlite_master"), 2);
}

} // namespace
} // namespace quorl
