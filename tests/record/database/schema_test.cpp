#include "record/project_store.h"
#include "record/database/schema.h"
#include "record_test_support.h"
#include "schema_dump.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorl {
namespace {

std::string golden()
{
    std::ifstream file(testing::testSourcePath("record/golden/schema.txt"));
    std::string text;
    for (std::string line; std::getline(file, line);)
        if (!line.starts_with('#'))
            text += line + "\n";
    return text;
}

class FreshRecord : public ::testing::Test {
protected:
    QTemporaryDir directory;
    std::unique_ptr<SQLiteDatabase> database = testing::recordAtVersion(testing::pathIn(directory), ProjectStore::schemaVersion);

    void insert(const std::string &sql) { database->run(sql); }
};

TEST(Ladder, FromNothingYieldsExactlyTheCurrentSchema)
{
    QTemporaryDir directory;
    const auto database = std::make_unique<SQLiteDatabase>(testing::pathIn(directory));
    testing::migrateToCurrent(*database);
    EXPECT_EQ(Schema::migrations().size(), std::size_t(ProjectStore::schemaVersion));
    EXPECT_EQ(database->queryInt("PRAGMA user_version"), ProjectStore::schemaVersion);
    const std::string expected = golden();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(testing::schemaDump(*database), expected);
    for (const Row &table : database->query("SELECT name FROM sqlite_master WHERE type = 'table'", {}, "t"))
        EXPECT_EQ(testing::countRows(*database, table.text("name")), 0) << table.text("name");
}

constexpr const char *head = "id, created_at, updated_at, deleted_at";
constexpr const char *now = "'2026-01-01T00:00:00.000Z'";

std::string row(const std::string &id, bool deleted = false)
{
    return "'" + id + "', " + now + ", " + now + ", " + (deleted ? now : "NULL");
}

TEST_F(FreshRecord, RefusesRowsTheChecksForbid)
{
    insert(std::string("INSERT INTO epics (") + head + ", title, paragraph, leaves_out, tonight) VALUES (" + row("e")
           + ", 'E', 'p', 'l', 0)");
    insert(std::string("INSERT INTO conversations (") + head + ", role, provider, opened_at) VALUES (" + row("c")
           + ", 'planner', 'codex', " + now + ")");
    struct Case {
        std::string sql;
        bool accepted;
    };
    const std::string item = std::string("INSERT INTO items (") + head
        + ", title, body, priority, rank, source_kind, source_count, ready_tonight";
    const std::string input = std::string("INSERT INTO inputs (") + head + ", kind, about_kind, about_id, opened_at, opened_by";
    const std::string stretch = std::string("INSERT INTO stretches (") + head + ", subject_kind, subject_id, kind, started_at";
    const std::string environment = std::string("INSERT INTO environments (") + head + ", \"index\", mode, path, status";
    const Case cases[] = {
        {item + ", plan_item_id) VALUES (" + row("i1") + ", 't', 'b', 'low', 1, 'person', 1, 0, 'i1')", false},
        {item + ", signed_off_at) VALUES (" + row("i2") + ", 't', 'b', 'low', 1, 'person', 1, 0, " + now + ")", false},
        {item + ", epic_id) VALUES (" + row("i3") + ", 't', 'b', 'low', 1, 'person', 1, 0, 'nothing')", false},
        {item + ", epic_id) VALUES (" + row("i4") + ", 't', 'b', 'low', 1, 'person', 1, 0, 'e')", true},
        {input + ") VALUES (" + row("n1") + ", 'answer', 'item', 'x', " + now + ", 'person')", false},
        {input + ", holds) VALUES (" + row("n2") + ", 'look', 'show', 'x', " + now + ", 'person', 'i4')", false},
        {input + ", holds) VALUES (" + row("n3") + ", 'housekeeping', 'finding', 'x', " + now + ", 'person', 'i4')", true},
        {stretch + ") VALUES (" + row("s1") + ", 'queue', 'q', 'idle', " + now + ")", false},
        {stretch + ") VALUES (" + row("s2") + ", 'epic', 'q', 'stopped', " + now + ")", false},
        {stretch + ") VALUES (" + row("s3") + ", 'epic', 'e', 'working', " + now + ")", true},
        {stretch + ") VALUES (" + row("s4") + ", 'epic', 'e', 'working', " + now + ")", false},
        {stretch + ", ended_at) VALUES (" + row("s5") + ", 'epic', 'e', 'working', " + now + ", " + now + ")", true},
        {std::string("INSERT INTO events (") + head + ", at, kind, subject_kind, subject_id, detail) VALUES (" + row("v1")
             + ", " + now + ", 'warning', 'item', 'x', 'two' || char(10) || 'lines')",
         false},
        {std::string("INSERT INTO events (") + head + ", at, kind, subject_kind, subject_id, previous_plan) VALUES ("
             + row("v2") + ", " + now + ", 'warning', 'item', 'x', 'plan')",
         false},
        {environment + ") VALUES (" + row("v3") + ", 0, 'worktree', '/p', 'up')", false},
        {environment + ") VALUES (" + row("v4") + ", 3, 'checkout', '/p', 'up')", false},
        {environment + ") VALUES (" + row("v5") + ", 3, 'worktree', '/p', 'removed')", true},
        {environment + ") VALUES (" + row("v6") + ", 3, 'worktree', '/p', 'up')", true},
        {environment + ") VALUES (" + row("v7") + ", 3, 'worktree', '/q', 'up')", false},
        {std::string("INSERT INTO releases (") + head + ", kind, deploys, version) VALUES (" + row("r1")
             + ", 'minor', 'word', '1.0')",
         false},
        {std::string("INSERT INTO gate_runs (") + head
             + ", kind, subject_kind, subject_id, commit_sha, requested_by, started_at) VALUES (" + row("g1")
             + ", 'release', 'epic', 'e', 'abc', 'quorl', " + now + ")",
         false},
        {std::string("INSERT INTO tests (") + head + ", name, kind, command, status, gate) VALUES (" + row("t1")
             + ", 'n', 'unit', 'make', 'discovered', 'story')",
         false},
    };
    for (const Case &c : cases) {
        const std::string failure = testing::failureOf([&] { insert(c.sql); });
        if (c.accepted)
            EXPECT_EQ(failure, "") << c.sql;
        else
            EXPECT_TRUE(failure.starts_with("Record write failed: ")) << c.sql << " gave '" << failure << "'";
    }
}

TEST_F(FreshRecord, LiveUniquenessIgnoresSoftDeletedRows)
{
    insert(std::string("INSERT INTO epics (") + head + ", title, paragraph, leaves_out, tonight) VALUES (" + row("e")
           + ", 'E', 'p', 'l', 0)");
    const auto phase = [&](const std::string &id) {
        insert(std::string("INSERT INTO phases (") + head + ", epic_id, position, name, proves) VALUES (" + row(id)
               + ", 'e', 1, 'n', 'p')");
    };
    phase("p1");
    EXPECT_TRUE(testing::failureOf([&] { phase("p2"); }).starts_with("Record write failed: "));
    insert("UPDATE phases SET deleted_at = " + std::string(now) + " WHERE id = 'p1'");
    EXPECT_EQ(testing::failureOf([&] { phase("p2"); }), "");

    const auto option = [&](const std::string &id, int position) {
        insert(std::string("INSERT INTO options (") + head
               + ", about_kind, about_id, position, title, detail, recommended) VALUES (" + row(id) + ", 'show', 's', "
               + std::to_string(position) + ", 't', 'd', 1)");
    };
    option("o1", 0);
    EXPECT_TRUE(testing::failureOf([&] { option("o2", 1); }).starts_with("Record write failed: "));
}

} // namespace
} // namespace quorl
