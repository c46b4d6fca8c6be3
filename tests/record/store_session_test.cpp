#include "record/project_store.h"
#include "record/timestamp.h"
#include "record_test_support.h"
#include "sample_records.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

class GenericOperations : public testing::StoreFixture {
protected:
    template<typename F>
    auto onStore(F body)
    {
        return runTask(store->perform(std::move(body)));
    }
};

TEST_F(GenericOperations, InsertStampsTheRecordWithTheStoresClock)
{
    clock.set(clock.now() + 1234567us);
    SampleNote note;
    note.deletedAt = clock.now();
    note.readAt = clock.now() + 250us;
    const SampleNote stored = runTask(store->insert(note));
    EXPECT_EQ(stored.id, note.id);
    EXPECT_EQ(stored.createdAt, store->now());
    EXPECT_EQ(stored.updatedAt, stored.createdAt);
    EXPECT_NE(stored.createdAt, clock.now());
    EXPECT_FALSE(stored.isDeleted());
    EXPECT_EQ(Timestamp::format(*stored.readAt), Timestamp::format(*note.readAt));
    EXPECT_EQ(*stored.readAt, Timestamp::parse(Timestamp::format(*note.readAt)));
    EXPECT_EQ(runTask(store->fetch<SampleNote>(note.id))->text, "A note.");
}

TEST_F(GenericOperations, UpdateKeepsCreationAndMovesTheUpdateTime)
{
    SampleNote note = runTask(store->insert(SampleNote()));
    clock.advance(5s);
    note.text = "Changed.";
    note.createdAt = unstamped;
    const SampleNote updated = runTask(store->update(note));
    EXPECT_EQ(updated.text, "Changed.");
    EXPECT_EQ(updated.createdAt, clock.now() - 5s);
    EXPECT_EQ(updated.updatedAt, clock.now());
    clock.advance(1s);
    EXPECT_EQ(runTask(store->update(updated)).updatedAt, clock.now());
}

TEST_F(GenericOperations, SoftDeleteKeepsTheRowAndRefusesASecondTime)
{
    const SampleNote note = runTask(store->insert(SampleNote()));
    clock.advance(2s);
    runTask(store->remove<SampleNote>(note.id));
    EXPECT_EQ(runTask(store->fetch<SampleNote>(note.id)), std::nullopt);
    const auto deleted = runTask(store->fetch<SampleNote>(note.id, true));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->deletedAt, clock.now());
    EXPECT_EQ(deleted->updatedAt, clock.now());
    EXPECT_EQ(deleted->text, note.text);

    const std::string missing = "No live notes row " + note.id.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".";
    EXPECT_EQ(testing::failureOf([&] { runTask(store->remove<SampleNote>(note.id)); }), missing);
    EXPECT_EQ(testing::failureOf([&] { runTask(store->update(note)); }), missing);
    EXPECT_EQ(testing::failureOf([&] { onStore([&](StoreSession &session) { session.require<SampleNote>(note.id); }); }),
              missing);
    EXPECT_EQ(testing::failureOf([&] { runTask(store->insert(note)); }).rfind("Record write failed: ", 0), 0u);
}

TEST_F(GenericOperations, RequireNamesTheTableAndTheIdInUpperCase)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0c3b6a5e-8f1d-4e7a-b2c9-5d6e7f8a9b0c"));
    EXPECT_EQ(testing::failureOf([&] { runTask(store->remove<SampleFinding>(id)); }),
              "No live housekeeping row 0C3B6A5E-8F1D-4E7A-B2C9-5D6E7F8A9B0C.");
    EXPECT_EQ(testing::failureOf([&] { runTask(store->update(SampleNote())); }).substr(0, 18), "No live notes row ");
}

TEST_F(GenericOperations, RowsStoredWithAnUpperCaseIdAreNeverFound)
{
    const QUuid id = QUuid::createUuid();
    onStore([&](StoreSession &session) {
        session.database().run("INSERT INTO scopes (id, created_at, updated_at, name) VALUES (?, ?, ?, 'Upper')",
                               {id.toString(QUuid::WithoutBraces).toUpper().toStdString(), sqlDate(clock.now()),
                                sqlDate(clock.now())});
    });
    EXPECT_EQ(runTask(store->fetch<SampleScope>(id, true)), std::nullopt);
}

TEST_F(GenericOperations, ListOrdersByCreationThenInsertionAndHidesDeletedRows)
{
    std::vector<std::string> names{"b", "a", "c"};
    std::vector<QUuid> ids;
    for (const std::string &name : names) {
        SampleScope scope;
        scope.name = name;
        ids.push_back(runTask(store->insert(scope)).id);
    }
    clock.advance(-1h);
    SampleScope earlier;
    earlier.name = "earliest";
    runTask(store->insert(earlier));
    runTask(store->remove<SampleScope>(ids[1]));

    const auto namesOf = [](const std::vector<SampleScope> &scopes) {
        std::vector<std::string> found;
        for (const SampleScope &scope : scopes)
            found.push_back(scope.name);
        return found;
    };
    EXPECT_EQ(namesOf(runTask(store->list<SampleScope>())), (std::vector<std::string>{"earliest", "b", "c"}));
    EXPECT_EQ(namesOf(runTask(store->list<SampleScope>(true))), (std::vector<std::string>{"earliest", "b", "a", "c"}));
}

// Reads skip drawing ids for the records they decode; a record made once a
// read is over, or after one that failed, must still get a fresh id.
TEST_F(GenericOperations, ReadRecordsKeepTheirStoredIdsAndNewOnesStillDrawFreshIds)
{
    const QUuid stored = runTask(store->insert(SampleNote())).id;
    onStore([&](StoreSession &session) {
        ASSERT_EQ(session.list<SampleNote>().size(), 1u);
        EXPECT_EQ(session.list<SampleNote>().front().id, stored);
        EXPECT_THROW(session.select<SampleNote>("SELECT 'x' AS id", {}), std::exception);
        const SampleNote first, second;
        EXPECT_FALSE(first.id.isNull());
        EXPECT_NE(first.id, second.id);
        {
            const RecordDecoding outer;
            {
                const RecordDecoding inner;
            }
            EXPECT_TRUE(SampleNote().id.isNull());
        }
        EXPECT_FALSE(SampleNote().id.isNull());
    });
}

TEST_F(GenericOperations, ValidateRefusesBeforeAnythingIsWritten)
{
    SampleNote blank;
    blank.text = "  ";
    EXPECT_EQ(testing::failureOf([&] { runTask(store->insert(blank)); }), "A note cannot be empty.");
    EXPECT_EQ(runTask(store->fetch<SampleNote>(blank.id, true)), std::nullopt);
    const SampleNote stored = runTask(store->insert(SampleNote()));
    SampleNote changed = stored;
    changed.text = "";
    EXPECT_EQ(testing::failureOf([&] { runTask(store->update(changed)); }), "A note cannot be empty.");
    EXPECT_EQ(runTask(store->fetch<SampleNote>(stored.id))->text, stored.text);
    // A stored row that its schema would now refuse can still be deleted.
    onStore([&](StoreSession &session) {
        session.database().run("UPDATE notes SET text = '' WHERE id = ?", {sqlUUID(stored.id)});
    });
    runTask(store->remove<SampleNote>(stored.id));
}

TEST_F(GenericOperations, KeyWordColumnsAreQuoted)
{
    SampleFinding finding;
    finding.where = "src/app";
    EXPECT_EQ(runTask(store->insert(finding)).where, "src/app");
    finding.where = "src/lib";
    EXPECT_EQ(runTask(store->update(finding)).where, "src/lib");
}

TEST_F(GenericOperations, ReferencedRowsCanBeDeletedAndMissingOnesAreRefused)
{
    SampleScope scope;
    scope.name = "App";
    runTask(store->insert(scope));
    SampleScopePath path;
    path.scopeID = scope.id;
    runTask(store->insert(path));
    runTask(store->remove<SampleScope>(scope.id));
    EXPECT_EQ(runTask(store->fetch<SampleScopePath>(path.id))->scopeID, scope.id);

    SampleScopePath dangling;
    dangling.scopeID = QUuid::createUuid();
    EXPECT_EQ(testing::failureOf([&] { runTask(store->insert(dangling)); }),
              "Record write failed: FOREIGN KEY constraint failed");
}

TEST_F(GenericOperations, RowWritesOfOneTransactionCommitOrRollBackTogether)
{
    SampleScope first;
    first.name = "First";
    SampleScope second;
    second.name = "First";
    const std::string failure = testing::failureOf([&] {
        runTask(store->transaction([&](StoreSession &session) {
            session.insertRow(first);
            session.remove<SampleScope>(first.id);
            session.insertRow(SampleScope{second});
            SampleScope third;
            third.name = "First";
            session.insertRow(third);
        }));
    });
    EXPECT_EQ(failure.rfind("Record write failed: UNIQUE constraint failed", 0), 0u) << failure;
    EXPECT_TRUE(runTask(store->list<SampleScope>(true)).empty());

    const SampleScope read = runTask(store->transaction([&](StoreSession &session) {
        session.insertRow(first);
        return session.require<SampleScope>(first.id);
    }));
    EXPECT_EQ(read.name, "First");
}

TEST_F(GenericOperations, SelectLabelsRowsWithTheTypesTableAndStopsAtTheFirstBadRow)
{
    for (const char *name : {"one", "two", "three"}) {
        SampleScope scope;
        scope.name = name;
        runTask(store->insert(scope));
    }
    const auto select = [&](const std::string &sql) {
        return onStore([sql](StoreSession &session) { return session.select<SampleScope>(sql, {}); });
    };
    EXPECT_TRUE(select("SELECT * FROM scopes WHERE name = 'none'").empty());
    EXPECT_EQ(select("SELECT s.* FROM scopes AS s JOIN scopes AS t ON t.id = s.id ORDER BY s.rowid").size(), 3u);
    EXPECT_EQ(testing::failureOf([&] {
                  select("SELECT id, created_at, updated_at, deleted_at,"
                         " CASE name WHEN 'two' THEN 2 ELSE name END AS name FROM scopes ORDER BY rowid");
              }),
              "scopes.name is not text.");
}

TEST(StoreSessionList, BuildsThePlaceholdersOfAnIdList)
{
    EXPECT_EQ(StoreSession::list({}), (std::pair<std::string, std::vector<SQLValue>>{}));
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const auto [text, values] = StoreSession::list({a, b, a});
    EXPECT_EQ(text, "?, ?, ?");
    EXPECT_EQ(values, (std::vector<SQLValue>{sqlUUID(a), sqlUUID(b), sqlUUID(a)}));
}

} // namespace
} // namespace quorl
