#include "record/backlog_order.h"
#include "record/sqlite_database.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

std::vector<std::string> titles(const std::vector<Row> &rows)
{
    std::vector<std::string> result;
    for (const Row &row : rows)
        result.push_back(row.text("title"));
    return result;
}

// Every mix of the keys' awkward values, each mix twice and the rows in a
// scrambled order, in a table without column types so that each value keeps
// the storage class it was written with: the rows put in order here must
// come exactly as SQLite's own ORDER BY gives them.
TEST(BacklogOrder, SortsAsTheStatementWould)
{
    QTemporaryDir directory;
    SQLiteDatabase database(testing::pathIn(directory));
    database.execute("CREATE TABLE items (title, priority, rank, created_at);");
    const std::vector<SQLValue> priorities{
        SQLValue("unsorted"), SQLValue("high"),  SQLValue("normal"), SQLValue("low"),
        SQLValue("urgent"),   SQLValue("High"),  SQLValue("high "),  SQLValue(),
        SQLValue(1),
    };
    const std::vector<SQLValue> ranks{
        SQLValue(), SQLValue(-3), SQLValue(0), SQLValue(2), SQLValue(10),
        SQLValue("10"), SQLValue("9"), SQLValue(""), SQLValue("a"),
    };
    const std::vector<SQLValue> creations{
        SQLValue(),
        SQLValue(5),
        SQLValue("2026-01-01T00:00:00.000Z"),
        SQLValue("2026-01-01T00:00:00.000"),
        SQLValue("2026-01-02T00:00:00.000Z"),
        SQLValue("\xc3\xa9"),
        SQLValue(""),
    };
    std::vector<std::vector<SQLValue>> keys;
    for (int copy = 0; copy < 2; ++copy)
        for (const SQLValue &priority : priorities)
            for (const SQLValue &rank : ranks)
                for (const SQLValue &createdAt : creations)
                    keys.push_back({priority, rank, createdAt});
    // 211 is prime and does not divide the count, so this visits every mix
    // once, far from its neighbours.
    ASSERT_NE(keys.size() % 211, 0u);
    database.transaction([&] {
        for (std::size_t step = 0; step < keys.size(); ++step) {
            const std::vector<SQLValue> &key = keys[step * 211 % keys.size()];
            database.run("INSERT INTO items VALUES (?, ?, ?, ?)",
                         {SQLValue("row " + std::to_string(step)), key[0], key[1], key[2]});
        }
    });

    const std::vector<Row> bySQLite
        = database.query(std::string("SELECT * FROM items ORDER BY ") + backlogOrder, {}, "items");
    std::vector<Row> sorted = database.query("SELECT * FROM items ORDER BY rowid", {}, "items");
    putInBacklogOrder(sorted);
    EXPECT_EQ(titles(sorted), titles(bySQLite));
}

TEST(BacklogOrder, LeavesShortListsAsTheyCame)
{
    std::vector<Row> none;
    putInBacklogOrder(none);
    EXPECT_TRUE(none.empty());
    std::vector<Row> one{Row("items", {{"title", SQLValue("only")}})};
    putInBacklogOrder(one);
    EXPECT_EQ(titles(one), std::vector<std::string>{"only"});
}

} // namespace
} // namespace quorl
