#include "core/conversations/conversation_repository.h"
#include "core/quorl_error.h"
#include "record/database/row_cells.h"
#include "record/database/sqlite_database.h"
#include "record/types/stretch.h"
#include "record_test_support.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace quorl {
namespace {

using testing::failureOf;

class Connection : public ::testing::Test {
protected:
    QTemporaryDir directory;
    std::filesystem::path url = testing::pathIn(directory, "nested/folder/record.sqlite");
    SQLiteDatabase database{url};
    int commits = 0;

    void SetUp() override
    {
        database.execute("CREATE TABLE parent (id TEXT PRIMARY KEY);"
                         "CREATE TABLE child (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES parent(id)"
                         " DEFERRABLE INITIALLY DEFERRED);"
                         "CREATE TABLE t (a, b);");
        database.setCommitted([this] { ++commits; });
    }

    std::int64_t count(const std::string &table) { return testing::countRows(database, table); }
};

TEST_F(Connection, OpensWithItsFixedSettingsAndReopensTheSameFile)
{
    EXPECT_TRUE(std::filesystem::exists(url));
    EXPECT_EQ(database.queryText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(database.queryInt("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(database.queryInt("PRAGMA busy_timeout"), 3000);
    database.run("INSERT INTO t VALUES (1, 2)");
    SQLiteDatabase again(url);
    EXPECT_EQ(testing::countRows(again, "t"), 1);
    EXPECT_EQ(again.queryText("PRAGMA journal_mode"), "wal");
}

// Whichever of the program's connections opens first sets the library up:
// then no connection counts its allocations under the lock they all share,
// and the library's count stays at nothing however much they allocate. Each
// case runs in a process of its own, whose library has not started.
TEST(SQLiteLibrary, WhicheverConnectionOpensFirstLeavesAllocationsUncounted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<const char *, std::function<std::shared_ptr<void>(const std::filesystem::path &)>> openers[] = {
        {"the record", [](const std::filesystem::path &folder) -> std::shared_ptr<void> {
             return std::make_shared<SQLiteDatabase>(folder / "record.sqlite");
         }},
        {"the conversation list", [](const std::filesystem::path &folder) -> std::shared_ptr<void> {
             return std::make_shared<ConversationRepository>(folder / "conversations.sqlite");
         }},
    };
    for (const auto &[name, open] : openers) {
        SCOPED_TRACE(name);
        const auto openAndCount = [&open = open] {
            QTemporaryDir folder;
            const std::shared_ptr<void> first = open(folder.path().toStdString());
            SQLiteDatabase other(std::filesystem::path(folder.path().toStdString()) / "other.sqlite");
            other.execute("CREATE TABLE t (a); INSERT INTO t VALUES (randomblob(100000));");
            ::_exit(sqlite3_memory_used() == 0 ? 0 : 1);
        };
        EXPECT_EXIT(openAndCount(), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Connection, ReportsWhatItCannotOpen)
{
    const std::filesystem::path blocker = testing::pathIn(directory, "file");
    std::ofstream(blocker) << "x";
    EXPECT_THROW(SQLiteDatabase(blocker / "record.sqlite"), std::filesystem::filesystem_error);
    // SQLite says only "unable to open database file" of a folder, which
    // leaves the person guessing what is wrong with the record.
    const std::filesystem::path folder = testing::pathIn(directory, "folder.sqlite");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(failureOf([&] { SQLiteDatabase{folder}; }),
        "Cannot open the record at " + folder.string()
            + ": it is a folder, not a file. Quit Quorl and move the folder away to start a new, empty record, "
              "or put a copy of the record in its place.");
}

TEST_F(Connection, ExecuteRunsEveryStatementButRunAndQueryOnlyTheFirst)
{
    database.execute("INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 2);");
    EXPECT_EQ(count("t"), 2);
    database.run("INSERT INTO t VALUES (3, 3); INSERT INTO t VALUES (4, 4);");
    EXPECT_EQ(count("t"), 3);
    EXPECT_EQ(database.query("SELECT a FROM t; SELECT b FROM t", {}, "t").size(), 3u);
    EXPECT_EQ(database.run("UPDATE t SET b = 0 WHERE a = 99"), 0);
    EXPECT_EQ(database.run("UPDATE t SET b = 0 WHERE a < ?", {SQLValue(3)}), 2);
    EXPECT_EQ(failureOf([&] { database.run("SELECT a FROM t"); }).rfind("Record write failed: ", 0), 0u);
    EXPECT_EQ(failureOf([&] { database.execute("INSERT INTO t VALUES (5, 5); BOGUS;"); }),
              "Record statement failed: near \"BOGUS\": syntax error");
    EXPECT_EQ(count("t"), 4);
    EXPECT_EQ(failureOf([&] { database.query("SELEC 1", {}, "t"); }), "Cannot prepare SELEC 1: near \"SELEC\": syntax error");
}

TEST_F(Connection, AFullDiskOrAnUnwritableFileIsSaidAsWhatToDoWithSQLitesWordsKept)
{
    const std::string big = "INSERT INTO t VALUES (randomblob(100000), 0)";
    struct Case {
        const char *name;
        const char *setting;
        std::string expected;
    };
    const Case cases[] = {
        // A cap on the file's pages fills it as a full disk would.
        {"full", "PRAGMA max_page_count = 8",
         "The project record could not be saved because the disk is full (database or disk is full). Free space on "
         "the disk, then try again."},
        {"unwritable", "PRAGMA query_only = 1",
         "The project record could not be saved because its file cannot be written (attempt to write a readonly "
         "database). Make " + url.parent_path().string() + " writable, then try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteDatabase limited(url);
        limited.execute(c.setting);
        EXPECT_EQ(failureOf([&] { limited.run(big); }), c.expected);
        EXPECT_EQ(failureOf([&] { limited.execute(big + "; " + big); }), c.expected);
    }
}

// A disk that is really full, not a cap SQLite keeps: the change fails with
// the sentence, the connection stays usable, and once there is room again
// the record holds all it held before and takes the change.
TEST(RecordOnAFullDisk, FailsTheChangeWithItsSentenceAndIsWholeWhenSpaceComesBack)
{
    QTemporaryDir directory;
    testing::SmallDisk disk(testing::pathIn(directory, "disk"), 2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "A full disk is made as a small tmpfs, which only root can mount.";
    const std::filesystem::path url = testing::pathIn(directory, "disk/record.sqlite");
    const std::string big = "INSERT INTO t VALUES (randomblob(100000), 0)";
    {
        SQLiteDatabase database(url);
        database.execute("CREATE TABLE t (a, b)");
        for (int row = 0; row < 3; ++row)
            database.run(big);
        disk.fill();
        const std::string full = "The project record could not be saved because the disk is full (database or disk "
                                 "is full). Free space on the disk, then try again.";
        EXPECT_EQ(failureOf([&] { database.run(big); }), full);
        EXPECT_EQ(failureOf([&] {
                      database.transaction([&] {
                          database.run(big);
                          database.run(big);
                      });
                  }),
                  full);
        EXPECT_EQ(database.transactionDepth(), 0);
        EXPECT_EQ(testing::countRows(database, "t"), 3);
        disk.free();
        database.run(big);
    }
    // Opening it again needs room for its journals, which the system
    // refuses as a full disk, not as a disk that failed.
    disk.fill();
    EXPECT_EQ(failureOf([&] { SQLiteDatabase(url).queryText("PRAGMA integrity_check"); }),
              "The project record could not be read because the disk is full (disk I/O error). Free space on the "
              "disk, then try again.");
    disk.free();
    SQLiteDatabase reopened(url);
    EXPECT_EQ(reopened.queryText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(testing::countRows(reopened, "t"), 4);
}

// The record lives in the state folder: a damaged one sent the person to
// the project's .quorl folder, where there is no record to restore.
TEST_F(Connection, ADamagedRecordNamesItsFileAndTheFolderItLivesIn)
{
    for (int row = 0; row < 200; ++row)
        database.run("INSERT INTO t VALUES (randomblob(100), ?)", {SQLValue(row)});
    database.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    {
        // Every page but the first, where the schema is, turned to junk.
        std::fstream file(url, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        file << std::string(std::filesystem::file_size(url) - 4096, '\x5a');
    }
    SQLiteDatabase damaged(url);
    EXPECT_EQ(failureOf([&] { damaged.run("UPDATE t SET b = b + 1"); }),
              "The project record could not be saved because its file is damaged (database disk image is malformed). "
              "Quit Quorl and put a copy of record.sqlite back into "
                  + url.parent_path().string() + ".");
}

// Damage in the schema is met when the first statement is compiled, which
// is the opening of the record itself.
TEST_F(Connection, ARecordWhoseSchemaIsDamagedSaysSoWhenItOpens)
{
    for (int table = 0; table < 200; ++table)
        database.execute("CREATE TABLE wide_" + std::to_string(table) + " (a TEXT, b TEXT, c TEXT, d TEXT)");
    database.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    {
        std::fstream file(url, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        file << std::string(std::filesystem::file_size(url) - 4096, '\x5a');
    }
    EXPECT_EQ(failureOf([&] { SQLiteDatabase{url}; }),
              "The project record could not be read because its file is damaged (database disk image is malformed). "
              "Quit Quorl and put a copy of record.sqlite back into "
                  + url.parent_path().string() + ".");
}

TEST_F(Connection, ReadsIntegersTextsAndNullsAndRefusesEverythingElse)
{
    const auto rows = database.query("SELECT ? AS i, ? AS t, NULL AS n, 1 AS d, 2 AS d", {SQLValue(7), SQLValue("x")}, "t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("i"), SQLValue(7));
    EXPECT_EQ(rows[0].value("t"), SQLValue("x"));
    EXPECT_TRUE(rows[0].value("n").isNull());
    EXPECT_EQ(rows[0].value("d"), SQLValue(2));
    EXPECT_EQ(failureOf([&] { database.query("SELECT 1 AS fine, 1.5 AS ratio", {}, "items"); }),
              "items.ratio holds a value type the record does not use.");
    EXPECT_EQ(failureOf([&] { database.query("SELECT x'00' AS raw", {}, "items"); }),
              "items.raw holds a value type the record does not use.");
}

TEST_F(Connection, FindsEveryColumnOfAWideResultByName)
{
    // Names alike in length and letters, as a record table's are.
    std::string sql = "SELECT ";
    for (int column = 0; column < 40; ++column)
        sql += (column ? ", " : "") + std::to_string(column) + " AS c" + std::to_string(column) + "_at";
    sql += ", 99 AS c7_at";
    const auto rows = database.query(sql, {}, "wide");
    ASSERT_EQ(rows.size(), 1u);
    for (int column = 0; column < 40; ++column) {
        const std::string name = "c" + std::to_string(column) + "_at";
        EXPECT_EQ(rows[0].integer(name), column == 7 ? 99 : column) << name;
    }
    for (const char *absent : {"c40_at", "c1", "", "c0_at "})
        EXPECT_EQ(failureOf([&] { rows[0].value(absent); }), "wide has no column " + std::string(absent) + ".");
}

// The row handed on is one object refilled for every step: a column whose
// value changes kind, or whose text grows or shrinks from one row to the
// next, reads exactly as a row of its own does.
TEST_F(Connection, HandsOnEveryRowAsItIsRead)
{
    const std::string longText(40, 'l');
    const std::vector<std::pair<SQLValue, SQLValue>> written{
        {SQLValue(longText), SQLValue(1)},
        {SQLValue(), SQLValue("x")},
        {SQLValue("short"), SQLValue(2)},
        {SQLValue(7), SQLValue(longText)},
        {SQLValue(""), SQLValue()},
        {SQLValue(longText + longText), SQLValue(3)},
    };
    for (const auto &[a, b] : written)
        database.run("INSERT INTO t VALUES (?, ?)", {a, b});
    const std::string select = "SELECT a, b FROM t ORDER BY rowid";
    std::vector<Row::Values> handed;
    database.forEachRow(select, {}, "t", [&](const Row &row) { handed.push_back(row.values()); });
    ASSERT_EQ(handed.size(), written.size());
    for (std::size_t index = 0; index < written.size(); ++index) {
        EXPECT_EQ(handed[index], (Row::Values{{"a", written[index].first}, {"b", written[index].second}})) << index;
        EXPECT_EQ(database.query(select, {}, "t")[index].values(), handed[index]) << index;
    }

    int read = 0;
    EXPECT_EQ(failureOf([&] {
                  database.forEachRow(select, {}, "t", [&](const Row &) {
                      if (++read == 2)
                          throw QuorlError("Enough.");
                  });
              }),
              "Enough.");
    EXPECT_EQ(read, 2);
    EXPECT_EQ(database.query(select, {}, "t").size(), written.size()) << "the statement starts afresh";
}

// Every read by place, as an outcome: the value in words or the refusal.
template<typename Cells>
std::vector<std::string> everyRead(const Cells &row)
{
    const auto text = [](const std::optional<std::string> &value) { return value.value_or("none"); };
    const auto id = [](const std::optional<QUuid> &value) {
        return value ? value->toString(QUuid::WithoutBraces).toStdString() : std::string("none");
    };
    const auto date = [](const std::optional<Date> &value) {
        return value ? std::to_string(value->time_since_epoch().count()) : std::string("none");
    };
    const auto kind = [](const std::optional<StretchKind> &value) {
        return value ? std::string(rawValue(*value)) : std::string("none");
    };
    const std::function<std::string()> reads[] = {
        [&] { return std::to_string(row.integerAt(0)); },
        [&] { return row.textAt(0); },
        [&] { return text(row.optionalTextAt(3)); },
        [&] { return row.textAt(3); },
        [&] { return std::to_string(row.booleanAt(1)); },
        [&] { return std::to_string(row.booleanAt(0)); },
        [&] { return std::to_string(row.optionalIntegerAt(2).value_or(-1)); },
        [&] { return std::to_string(row.optionalIntegerAt(3).value_or(-1)); },
        [&] { return id(row.uuidAt(4)); },
        [&] { return id(row.optionalUUIDAt(5)); },
        [&] { return id(row.optionalUUIDAt(3)); },
        [&] { return id(row.uuidAt(3)); },
        [&] { return date(row.dateAt(6)); },
        [&] { return date(row.optionalDateAt(2)); },
        [&] { return date(row.dateAt(3)); },
        [&] { return kind(row.template optionalEnumAt<StretchKind>(7)); },
        [&] { return kind(row.template optionalEnumAt<StretchKind>(2)); },
        [&] { return kind(row.template requiredEnumAt<StretchKind>(3)); },
        [&] { return text(row.optionalTextAt(8)); },
    };
    std::vector<std::string> outcomes;
    for (const std::function<std::string()> &read : reads) {
        try {
            outcomes.push_back(read());
        } catch (const QuorlError &error) {
            outcomes.push_back("refused: " + error.message());
        }
    }
    return outcomes;
}

// The cells read where they lie give every value and every refusal that
// the same row read into values gives, on each row of a result whose
// columns change kind and length from one row to the next.
TEST_F(Connection, ReadsCellsWhereTheyLieAsARowReadsThem)
{
    database.execute("CREATE TABLE w (number, flag, word, absent, id, braced, at, kind, grows);");
    const std::string id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    database.run("INSERT INTO w VALUES (2, 1, 'module', NULL, ?, ?, '2026-12-16T21:05:09.042Z', 'working', 'x')",
                 {SQLValue(id), SQLValue("{" + id + "}")});
    database.run("INSERT INTO w VALUES ('two', 7, 3, 'here', 'no id', ?, 'soon', 'sleeping', ?)",
                 {SQLValue(id), SQLValue(std::string(40, 'g'))});
    const std::string select = "SELECT * FROM w ORDER BY rowid";
    std::vector<std::vector<std::string>> byValues;
    database.forEachRow(select, {}, "w", [&](const Row &row) { byValues.push_back(everyRead(row)); });
    std::vector<std::vector<std::string>> byCells;
    database.forEachCells(select, {}, "w", [&](const RowCells &row) { byCells.push_back(everyRead(row)); });
    ASSERT_EQ(byValues.size(), 2u);
    EXPECT_EQ(byCells, byValues);
    EXPECT_EQ(byCells[0][1], "refused: w.number is not text.");
    EXPECT_EQ(byCells[0][8], id);
    EXPECT_EQ(byCells[0][9], "refused: w.braced is not a UUID.");
    EXPECT_EQ(byCells[1][9], id);
    EXPECT_EQ(byCells[1][12], "refused: Malformed timestamp 'soon' in the record.");
    EXPECT_EQ(byCells[1][18], std::string(40, 'g'));

    // A value of a type the record does not use refuses the whole row, the
    // cells before it too.
    EXPECT_EQ(failureOf([&] {
                  database.forEachCells("SELECT 1 AS fine, 1.5 AS ratio", {}, "items",
                                        [](const RowCells &row) { row.integerAt(0); });
              }),
              "items.ratio holds a value type the record does not use.");
}

TEST_F(Connection, KeepsATextWithANulWhole)
{
    const std::string withNul("before\0after", 12);
    database.run("INSERT INTO t VALUES (?, ?)", {SQLValue(withNul), SQLValue(1)});
    EXPECT_EQ(database.queryInt("SELECT length(CAST(a AS BLOB)) FROM t"), 12);
    EXPECT_EQ(database.query("SELECT a FROM t", {}, "t")[0].value("a"), SQLValue(withNul));
}

TEST_F(Connection, SingleValueQueriesAnswerOnlyForOneColumnOfTheirKind)
{
    EXPECT_EQ(database.queryInt("SELECT 5"), 5);
    EXPECT_EQ(database.queryInt("SELECT a FROM t"), std::nullopt);
    EXPECT_EQ(database.queryInt("SELECT 1, 2"), std::nullopt);
    EXPECT_EQ(database.queryInt("SELECT 'five'"), std::nullopt);
    EXPECT_EQ(database.queryText("SELECT 'five'"), "five");
    EXPECT_EQ(database.queryText("SELECT 5"), std::nullopt);
}

TEST_F(Connection, ReusesATextWithEachCallsOwnBindings)
{
    const std::string insert = "INSERT INTO t VALUES (?, ?)";
    const std::string select = "SELECT b FROM t WHERE a = ?";
    for (int value = 0; value < 5; ++value)
        EXPECT_EQ(database.run(insert, {SQLValue(value), SQLValue("b" + std::to_string(value))}), 1);
    for (int value = 4; value >= 0; --value) {
        const auto rows = database.query(select, {SQLValue(value)}, "t");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text("b"), "b" + std::to_string(value));
    }
    // Fewer arguments than placeholders: the ones left out are NULL, never the
    // last call's values.
    EXPECT_EQ(database.run(insert, {SQLValue(9)}), 1);
    EXPECT_TRUE(database.query(select, {SQLValue(9)}, "t")[0].value("b").isNull());
    EXPECT_TRUE(database.query(select, {}, "t").empty());
}

TEST_F(Connection, AFailedUseLeavesTheNextUseOfTheSameTextWorking)
{
    database.execute("CREATE TABLE u (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);");
    const std::string insert = "INSERT INTO u (name) VALUES (?) RETURNING id";
    EXPECT_EQ(database.query(insert, {SQLValue("one")}, "u").size(), 1u);
    EXPECT_EQ(failureOf([&] { database.query(insert, {SQLValue("one")}, "u"); }),
              "Record read failed: UNIQUE constraint failed: u.name");
    EXPECT_EQ(failureOf([&] { database.run("INSERT INTO u (name) VALUES (?)", {SQLValue()}); }),
              "Record write failed: NOT NULL constraint failed: u.name");
    const auto rows = database.query(insert, {SQLValue("two")}, "u");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("id"), 2);
    EXPECT_EQ(database.run("INSERT INTO u (name) VALUES (?)", {SQLValue("three")}), 1);
    // Nothing is left stepping: the whole table can be dropped.
    database.execute("DROP TABLE u;");
}

TEST_F(Connection, AnswersRightForMoreDistinctTextsThanItKeeps)
{
    const auto valueOf = [&](int number) {
        return database.queryInt("SELECT ? + " + std::to_string(number), {SQLValue(1000)});
    };
    for (int round = 0; round < 2; ++round)
        for (int number = 0; number < 300; ++number)
            ASSERT_EQ(valueOf(number), 1000 + number) << number;
    EXPECT_EQ(valueOf(0), 1000);
    EXPECT_EQ(valueOf(299), 1299);
}

TEST_F(Connection, AQueryAfterTheSchemaChangesSeesTheNewSchema)
{
    database.run("INSERT INTO t VALUES (1, 2)");
    const std::string select = "SELECT * FROM t";
    EXPECT_EQ(database.query(select, {}, "t")[0].cells().size(), 2u);
    database.execute("ALTER TABLE t ADD COLUMN c TEXT NOT NULL DEFAULT 'new';");
    const auto widened = database.query(select, {}, "t");
    ASSERT_EQ(widened.size(), 1u);
    EXPECT_EQ(widened[0].text("c"), "new");
    database.transaction([&] {
        database.execute("DROP TABLE t; CREATE TABLE t (z TEXT);");
        database.run("INSERT INTO t VALUES ('rebuilt')");
    });
    const auto rebuilt = database.query(select, {}, "t");
    ASSERT_EQ(rebuilt.size(), 1u);
    ASSERT_EQ(rebuilt[0].cells().size(), 1u);
    EXPECT_EQ(rebuilt[0].text("z"), "rebuilt");
    database.execute("DROP TABLE t;");
    const std::string failure = failureOf([&] { database.query(select, {}, "t"); });
    EXPECT_TRUE(failure.ends_with(": no such table: t")) << failure;
    database.execute("CREATE TABLE t (y);");
    EXPECT_TRUE(database.query(select, {}, "t").empty());
}

TEST_F(Connection, CallsCommittedOnceAfterAChangingOutermostCommit)
{
    database.transaction([&] { database.query("SELECT * FROM t", {}, "t"); });
    EXPECT_EQ(commits, 0);
    database.transaction([&] {
        database.transaction([&] {
            database.transaction([&] {
                EXPECT_EQ(database.transactionDepth(), 3);
                database.run("INSERT INTO t VALUES (1, 1)");
            });
            EXPECT_EQ(commits, 0);
        });
    });
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(database.transactionDepth(), 0);
    EXPECT_EQ(database.transaction([&] { return 42; }), 42);
}

TEST_F(Connection, AnnouncesACommitOnlyWhenRowsOutsideRolledBackSavepointsChanged)
{
    const auto failingWrite = [&](int depth) {
        std::function<void(int)> nest = [&](int level) {
            database.transaction([&] {
                database.run("INSERT INTO t VALUES ('gone', 1)");
                if (level < depth)
                    nest(level + 1);
                throw QuorlError("taken back");
            });
        };
        EXPECT_EQ(failureOf([&] { nest(1); }), "taken back");
    };
    database.transaction([&] { failingWrite(1); });
    EXPECT_EQ(commits, 0);
    database.transaction([&] { failingWrite(3); });
    EXPECT_EQ(commits, 0);
    database.transaction([&] {
        failingWrite(2);
        database.run("INSERT INTO t VALUES ('kept', 2)");
    });
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(count("t"), 1);
}

TEST_F(Connection, FailedNestedBodyTakesBackOnlyItsOwnWrites)
{
    database.transaction([&] {
        database.run("INSERT INTO t VALUES ('outer', 1)");
        const std::string failure = failureOf([&] {
            database.transaction([&] {
                database.run("INSERT INTO t VALUES ('inner', 2)");
                throw QuorlError("inner failed");
            });
        });
        EXPECT_EQ(failure, "inner failed");
        EXPECT_EQ(database.transactionDepth(), 1);
        database.transaction([&] { database.run("INSERT INTO t VALUES ('after', 3)"); });
    });
    const auto rows = database.query("SELECT a FROM t ORDER BY b", {}, "t");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("a"), "outer");
    EXPECT_EQ(rows[1].text("a"), "after");
}

TEST_F(Connection, FailedOutermostBodyRollsEverythingBack)
{
    EXPECT_EQ(failureOf([&] {
                  database.transaction([&] {
                      database.run("INSERT INTO t VALUES (1, 1)");
                      database.transaction([&] { database.run("INSERT INTO t VALUES (2, 2)"); });
                      throw QuorlError("outer failed");
                  });
              }),
              "outer failed");
    EXPECT_EQ(count("t"), 0);
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(database.transactionDepth(), 0);
}

TEST_F(Connection, FailedCommitIsRolledBackAndReported)
{
    const std::string failure = failureOf([&] {
        database.transaction([&] {
            database.run("INSERT INTO t VALUES (1, 1)");
            database.run("INSERT INTO child VALUES ('c', 'missing')");
        });
    });
    EXPECT_EQ(failure, "Record statement failed: FOREIGN KEY constraint failed");
    EXPECT_EQ(database.transactionDepth(), 0);
    EXPECT_EQ(count("t"), 0);
    EXPECT_EQ(commits, 0);
    database.transaction([&] { database.run("INSERT INTO t VALUES (2, 2)"); });
    EXPECT_EQ(count("t"), 1);
}

// A read of many statements sees one state of the file: a change another
// connection commits meanwhile shows only to the next read.
TEST_F(Connection, AReadSeesOneStateThroughoutAndTheNextOneSeesLaterChanges)
{
    database.run("INSERT INTO t VALUES (1, 1)");
    SQLiteDatabase writer{url};
    const std::vector<std::int64_t> seen = database.reading([&] {
        std::vector<std::int64_t> counts{count("t")};
        writer.transaction([&] { writer.run("INSERT INTO t VALUES (2, 2)"); });
        counts.push_back(count("t"));
        // A read inside a read joins it.
        counts.push_back(database.reading([&] { return count("t"); }));
        return counts;
    });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(count("t"), 2);
    EXPECT_EQ(database.reading([&] { return count("t"); }), 2);
}

// The body of a read only reads; a change begun in it is refused and the
// connection goes on as before, inside the read and after it, as it does
// after a read that failed.
TEST_F(Connection, AReadRefusesAChangeAndAFailedReadLeavesTheConnectionAsItWas)
{
    database.reading([&] {
        EXPECT_EQ(failureOf([&] { database.transaction([&] { database.run("INSERT INTO t VALUES (1, 1)"); }); }),
                  "A change of the record cannot begin inside a read of it.");
        EXPECT_EQ(count("t"), 0);
    });
    EXPECT_EQ(failureOf([&] {
                  database.reading([&] {
                      count("t");
                      throw QuorlError("read failed");
                  });
              }),
              "read failed");
    database.transaction([&] { database.run("INSERT INTO t VALUES (2, 2)"); });
    EXPECT_EQ(count("t"), 1);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(database.transactionDepth(), 0);
    // Inside a change a read just runs, and sees the change's own rows.
    database.transaction([&] {
        database.run("INSERT INTO t VALUES (3, 3)");
        EXPECT_EQ(database.reading([&] { return count("t"); }), 2);
    });
    EXPECT_EQ(commits, 2);
}

} // namespace
} // namespace quorl
