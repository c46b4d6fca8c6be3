#include "work_record_fixture.h"

#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <optional>
#include <string>

namespace quorl::testing {
namespace {

using ReadBeside = WorkRecordTest;

std::int64_t epicCount(StoreSession &session)
{
    return session.database().queryInt("SELECT count(*) FROM epics").value_or(-1);
}

// Another program's connection that commits while they read: none of
// them sees its epic until the reading ends, so all read one state.
TEST_F(ReadBeside, EveryConnectionKeepsTheStateItStartedOn)
{
    addEpic("First");
    perform([](StoreSession &session) {
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 3);
        ASSERT_TRUE(beside);
        ASSERT_EQ(beside->count(), 3u);
        SQLiteDatabase other(recordFile(session));
        other.run("UPDATE epics SET title = 'Changed by another program'");
        EXPECT_EQ(session.database().queryText("SELECT title FROM epics"), "First");
        for (std::size_t index = 0; index < beside->count(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_NE(&beside->session(index).database(), &session.database());
            EXPECT_EQ(beside->session(index).database().queryText("SELECT title FROM epics"), "First");
            EXPECT_EQ(epicCount(beside->session(index)), 1);
        }
    });
    perform([](StoreSession &session) {
        EXPECT_EQ(session.database().queryText("SELECT title FROM epics"), "Changed by another program");
    });
}

// Inside a transaction the session's own writes are not yet in the file
// for another connection to see.
TEST_F(ReadBeside, NoneInsideATransaction)
{
    perform([](StoreSession &session) {
        session.transaction([&session] { EXPECT_FALSE(RecordReadBeside::open(session)); });
        // And once it is over, the session reads and writes as before.
        EXPECT_TRUE(RecordReadBeside::open(session));
        session.transaction([&session] { session.database().run("UPDATE epics SET title = title"); });
    });
}

// A record the person moved away while it was open: a connection opened by
// its name would make a new, empty record there, whose reads miss every
// table, and which the next start would open as the project's record.
TEST_F(ReadBeside, NoneForARecordMovedAwayAndNoRecordMadeAtItsName)
{
    addEpic("First");
    perform([](StoreSession &session) {
        const std::filesystem::path file = recordFile(session);
        std::filesystem::rename(file, file.string() + ".moved");
        EXPECT_FALSE(RecordReadBeside::open(session, 2));
        EXPECT_FALSE(std::filesystem::exists(file)) << "a record was made where the person's was";
        EXPECT_EQ(epicCount(session), 1) << "the session reads the record it holds";
    });
}

// The connections beside the session's are kept between reads, and a read
// that asks for more opens only the rest. Each read starts on the record as
// it is then: what the session and another program committed since the
// last one ended is there, on every connection.
TEST_F(ReadBeside, KeptConnectionsReadWhatWasCommittedSince)
{
    addEpic("First");
    std::set<const SQLiteDatabase *> kept;
    std::string file;
    perform([&](StoreSession &session) {
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 2);
        ASSERT_TRUE(beside);
        for (std::size_t index = 0; index < beside->count(); ++index) {
            kept.insert(&beside->session(index).database());
            EXPECT_EQ(epicCount(beside->session(index)), 1);
        }
        file = recordFile(session);
    });
    ASSERT_EQ(kept.size(), 2u);
    addEpic("Second");
    SQLiteDatabase(file).run("UPDATE epics SET title = 'Changed by another program' WHERE title = 'First'");
    perform([&](StoreSession &session) {
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 3);
        ASSERT_TRUE(beside);
        std::set<const SQLiteDatabase *> taken;
        for (std::size_t index = 0; index < beside->count(); ++index)
            taken.insert(&beside->session(index).database());
        EXPECT_TRUE(std::includes(taken.begin(), taken.end(), kept.begin(), kept.end()));
        EXPECT_EQ(taken.size(), 3u);
        for (std::size_t index = 0; index < beside->count(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(epicCount(beside->session(index)), 2);
            EXPECT_EQ(beside->session(index).database().queryInt(
                          "SELECT count(*) FROM epics WHERE title = 'Changed by another program'"),
                      1);
        }
        EXPECT_EQ(epicCount(session), 2);
    });
    // A kept connection reads nothing between reads: the session writes.
    perform([](StoreSession &session) {
        session.transaction([&session] { session.database().run("UPDATE epics SET title = title"); });
    });
}

// Every page a mapping of the file has touched stays in the process while
// its connection is open, and the connections beside, kept from one read to
// the next, between them touched the whole record: each held it again. A
// small record is mapped by every connection, which reads it faster; past
// some tens of megabytes only the session's own connection maps the file,
// and the others, kept or new, copy what they read.
TEST_F(ReadBeside, ConnectionsBesideMapOnlyASmallRecord)
{
    addEpic("First");
    const auto expectReads = [&](bool mapped) {
        for (int read = 0; read < 2; ++read) {
            SCOPED_TRACE(read == 0 ? "first read" : "kept connections");
            perform([mapped](StoreSession &session) {
                EXPECT_GT(session.database().queryInt("PRAGMA mmap_size").value_or(0), 0);
                const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 2);
                ASSERT_TRUE(beside);
                for (std::size_t index = 0; index < beside->count(); ++index) {
                    SCOPED_TRACE(index);
                    EXPECT_EQ(beside->session(index).database().queryInt("PRAGMA mmap_size").value_or(0) > 0, mapped);
                    EXPECT_EQ(epicCount(beside->session(index)), 1);
                }
            });
        }
    };
    {
        SCOPED_TRACE("a small record");
        expectReads(true);
    }
    perform([](StoreSession &session) {
        session.database().run("CREATE TABLE ballast (bytes BLOB)");
        session.database().run("INSERT INTO ballast VALUES (zeroblob(64 * 1024 * 1024))");
        session.database().queryText("PRAGMA wal_checkpoint(TRUNCATE)");
    });
    SCOPED_TRACE("a large record");
    expectReads(false);
}

// The record's write-ahead log deleted while connections beside were kept:
// the session writes to a new log from its next change on, and a kept
// connection still reading the old one would read past what it holds.
TEST_F(ReadBeside, KeptConnectionsReadWhatTheSessionWroteAfterItsJournalWasDeleted)
{
    addEpic("First");
    std::string file;
    perform([&](StoreSession &session) {
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 2);
        ASSERT_TRUE(beside);
        for (std::size_t index = 0; index < beside->count(); ++index)
            EXPECT_EQ(epicCount(beside->session(index)), 1);
        file = recordFile(session);
    });
    std::filesystem::remove(file + "-wal");
    addEpic("Second");
    addEpic("Third");
    perform([&](StoreSession &session) {
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 2);
        ASSERT_TRUE(beside);
        for (std::size_t index = 0; index < beside->count(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(epicCount(beside->session(index)), 3);
            EXPECT_EQ(beside->session(index).database().queryInt("SELECT count(*) FROM epics WHERE title = 'Third'"),
                      1);
        }
    });
}

} // namespace
} // namespace quorl::testing
