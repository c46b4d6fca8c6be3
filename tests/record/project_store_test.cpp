#include "core/quorl_error.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "record/timestamp.h"
#include "record_test_support.h"
#include "sample_records.h"
#include "support/as_unprivileged.h"
#include "support/run_task.h"
#include "support/small_disk.h"

#include <QCoreApplication>

#include <future>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// A project folder, made, and the state folder beside it, not yet made, in
// a temporary folder of their own.
class ProjectFolders {
public:
    ProjectFolders() { std::filesystem::create_directories(m_root); }
    std::pair<const std::filesystem::path &, const std::filesystem::path &> paths() const { return {m_root, m_state}; }

private:
    QTemporaryDir m_directory;
    std::filesystem::path m_root = testing::pathIn(m_directory, "project");
    std::filesystem::path m_state = testing::pathIn(m_directory, "state");
};

TEST(ProjectStoreLocation, IsTheLowerCaseIdUnderProjects)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(ProjectStore::databaseURL("/state", id),
              std::filesystem::path("/state/projects/6f9619ff-8b86-d011-b42d-00c04fc964ff/record.sqlite"));
}

TEST(ProjectStoreOpening, CreatesTheRecordAtTheCurrentVersionAndFindsItAgain)
{
    const ProjectFolders folders;
    const auto &[root, state] = folders.paths();
    NotificationHub hub;
    int notifications = 0;
    const auto subscription = hub.subscribe(std::string(ProjectStore::didChange), [&](QObject *) { ++notifications; });
    QUuid id;
    {
        const auto store = ProjectStore::open(root, state, hub);
        id = store->projectID();
        EXPECT_EQ(ProjectIdentity::read(root), id);
        EXPECT_EQ(store->url(), ProjectStore::databaseURL(state, id));
        EXPECT_TRUE(std::filesystem::exists(store->url()));
    }
    const auto again = ProjectStore::open(root, state, hub);
    EXPECT_EQ(again->projectID(), id);
    EXPECT_EQ(runTask(again->perform([](StoreSession &session) {
                  return session.database().queryInt("PRAGMA user_version");
              })),
              ProjectStore::schemaVersion);
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, 0);
}

// Another program's database in the record's place had the record's tables
// made beside its own, and was opened as the project's record without a
// word.
TEST(ProjectStoreOpening, RefusesANewerRecordOrAnotherProgramsDatabaseAndLeavesItUntouched)
{
    struct Case {
        const char *what;
        const char *script;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {"a newer record", "CREATE TABLE keep (a); PRAGMA user_version=39;",
         "This project's record was written by a newer Quorl (schema 39; this build knows 38)."},
        {"another program's database", "CREATE TABLE mydata (body); CREATE TABLE notes (a); INSERT INTO mydata VALUES (1);",
         "This file is no Quorl record: it holds tables Quorl did not make (mydata, notes), so it was left as it is."},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const ProjectFolders folders;
        const auto &[root, state] = folders.paths();
        const auto url = ProjectStore::databaseURL(state, ProjectIdentity::ensure(root));
        // Written in the rollback journal mode, which this build's connection
        // would switch.
        std::filesystem::create_directories(url.parent_path());
        sqlite3 *handle = nullptr;
        ASSERT_EQ(sqlite3_open(url.c_str(), &handle), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(handle, testCase.script, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(handle);
        const auto bytes = [&] {
            std::ifstream stream(url, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(stream), {});
        };
        const std::string before = bytes();
        NotificationHub hub;
        EXPECT_EQ(testing::failureOf([&] { ProjectStore::open(root, state, hub); }), testCase.refusal);
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(std::filesystem::exists(url.string() + "-wal"));
    }
}

// A record of no bytes was opened as a new, empty record without a word:
// the project's items went from its window with nothing said.
TEST(ProjectStoreOpening, KeepsAnEmptiedRecordAsideAndSaysSoBeforeMakingANewOne)
{
    const ProjectFolders folders;
    const auto &[root, state] = folders.paths();
    const auto url = ProjectStore::databaseURL(state, ProjectIdentity::ensure(root));
    NotificationHub hub;
    EXPECT_EQ(ProjectStore::open(root, state, hub)->setAside(), std::nullopt) << "a new record is nothing to say";
    std::filesystem::resize_file(url, 0);
    std::filesystem::remove(url.string() + "-wal");

    const auto store = ProjectStore::open(root, state, hub);
    EXPECT_EQ(store->setAside(), "The project's record " + url.string()
                                     + " was an empty file, so it was kept as record.sqlite.damaged and a new, empty "
                                       "record was started: the project's items, epics and stories are not shown. To "
                                       "bring them back, quit Quorl and put a copy of the record in its place.");
    EXPECT_EQ(std::filesystem::file_size(url.string() + ".damaged"), 0u);
    EXPECT_EQ(runTask(store->perform([](StoreSession &session) {
                  return session.database().queryInt("PRAGMA user_version");
              })),
              ProjectStore::schemaVersion);
    EXPECT_EQ(ProjectStore::open(root, state, hub)->setAside(), std::nullopt) << "the new record is kept";
}

std::string wholeFileBytes(const std::filesystem::path &file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A project's record with a change still only in its journal, as a crash
// leaves it: the record's path, and the journal kept beside it as
// "<record>-wal.left", since the store's close writes it home.
std::filesystem::path journalLeftByACrash(const std::filesystem::path &root, const std::filesystem::path &state,
                                          NotificationHub &hub)
{
    const auto store = ProjectStore::open(root, state, hub);
    runTask(store->insert(SampleScope{}));
    std::filesystem::copy_file(store->url().string() + "-wal", store->url().string() + "-wal.left");
    return store->url();
}

// A record of no bytes beside a journal still holding its pages, as a
// crash may leave it, was opened as it was: SQLite deletes the journal of a
// database of no pages, and the project's items went with it unsaid.
TEST(ProjectStoreOpening, KeepsAnEmptiedRecordAsideWithTheJournalBesideIt)
{
    namespace fs = std::filesystem;
    const ProjectFolders folders;
    const auto &[root, state] = folders.paths();
    NotificationHub hub;
    const fs::path url = journalLeftByACrash(root, state, hub);
    const fs::path journal = url.string() + "-wal";
    fs::rename(url.string() + "-wal.left", journal);
    fs::resize_file(url, 0);
    const std::string left = wholeFileBytes(journal);
    ASSERT_FALSE(left.empty());

    const auto store = ProjectStore::open(root, state, hub);
    ASSERT_TRUE(store->setAside());
    EXPECT_NE(store->setAside()->find("so it was kept as record.sqlite.damaged and a new, empty record was started"),
              std::string::npos)
        << *store->setAside();
    EXPECT_EQ(wholeFileBytes(url.string() + ".damaged-wal"), left);
    EXPECT_EQ(runTask(store->perform([](StoreSession &session) {
                  return session.database().queryInt("PRAGMA user_version");
              })),
              ProjectStore::schemaVersion);
}

// A journal left where the record was, after a crash or with the record
// moved away, was deleted as one that belonged to no database, and a new,
// empty record was made in its place without a word.
TEST(ProjectStoreOpening, KeepsAJournalLeftWithoutItsRecordAsideAndSaysSo)
{
    namespace fs = std::filesystem;
    const ProjectFolders folders;
    const auto &[root, state] = folders.paths();
    NotificationHub hub;
    const fs::path url = journalLeftByACrash(root, state, hub);
    const std::string left = wholeFileBytes(url.string() + "-wal.left");
    ASSERT_FALSE(left.empty());
    // An earlier journal kept aside keeps its name.
    std::ofstream(url.string() + ".damaged-wal") << "kept before";
    fs::rename(url, url.string() + ".moved");
    fs::rename(url.string() + "-wal.left", url.string() + "-wal");

    const auto store = ProjectStore::open(root, state, hub);
    EXPECT_EQ(store->setAside(), "The project's record " + url.string()
                                     + " was missing and its journal was left beside it, so the journal was kept as "
                                       "record.sqlite.damaged-2-wal and a new, empty record was started: the "
                                       "project's items, epics and stories are not shown. To bring them back, quit "
                                       "Quorl and put the record in its place, with record.sqlite.damaged-2-wal "
                                       "beside it as record.sqlite-wal.");
    EXPECT_TRUE(wholeFileBytes(url.string() + ".damaged-2-wal") == left) << "the journal is kept whole";
    EXPECT_EQ(wholeFileBytes(url.string() + ".damaged-wal"), "kept before");
    EXPECT_EQ(runTask(store->perform([](StoreSession &session) {
                  return session.database().queryInt("PRAGMA user_version");
              })),
              ProjectStore::schemaVersion);
}

TEST(ProjectStoreOpening, OpensANewRecordBesideAnEmptyJournalWithoutAWord)
{
    const ProjectFolders folders;
    const auto &[root, state] = folders.paths();
    const auto url = ProjectStore::databaseURL(state, ProjectIdentity::ensure(root));
    std::filesystem::create_directories(url.parent_path());
    std::ofstream(url.string() + "-wal").flush();
    NotificationHub hub;
    EXPECT_EQ(ProjectStore::open(root, state, hub)->setAside(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(url.string() + ".damaged-wal"));
}

// A record first made on a full disk gets no byte of its own: left, the
// empty file was taken at the next start for a record that had lost its
// items, and the person was told to put a copy of one back.
TEST(ProjectStoreOpening, ARecordFirstMadeOnAFullDiskLeavesNothingToBeTakenForALostOne)
{
    const ProjectFolders folders;
    const auto &[root, state] = folders.paths();
    const auto url = ProjectStore::databaseURL(state, ProjectIdentity::ensure(root));
    const testing::SmallDisk disk(url.parent_path(), 8 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "A full disk is a small tmpfs, which only root can mount.";
    disk.fill();
    NotificationHub hub;
    EXPECT_EQ(testing::failureOf([&] { ProjectStore::open(root, state, hub); }),
              "The project record could not be read because the disk is full (database or disk is full). Free space "
              "on the disk, then try again.");
    EXPECT_FALSE(std::filesystem::exists(url));
    disk.free();
    const auto store = ProjectStore::open(root, state, hub);
    EXPECT_EQ(store->setAside(), std::nullopt);
    EXPECT_EQ(runTask(store->perform([](StoreSession &session) {
                  return session.database().queryInt("PRAGMA user_version");
              })),
              ProjectStore::schemaVersion);
}

// Root writes past every mode, so these are met as another user. A record
// that was a link to a device, or a read-only file in a folder that can be
// written, was told to make its folder writable, which mends neither.
TEST(ProjectStoreOpening, ARecordThatCannotBeWrittenNamesWhatStopsIt)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *what;
        std::function<void(const fs::path &url)> make;
        std::function<std::string(const fs::path &url)> sentence;
    };
    const Case cases[] = {
        {"a link to a device",
         [](const fs::path &url) {
             fs::remove(url);
             fs::create_symlink("/dev/zero", url);
         },
         [](const fs::path &url) {
             return "The project record could not be opened because its file " + url.string()
                    + " is not a regular file (a pipe or a device). Quit Quorl and put a copy of the record in its "
                      "place, or move it away to start a new, empty record.";
         }},
        {"a read-only file",
         [](const fs::path &url) { fs::permissions(url, fs::perms::owner_read | fs::perms::group_read); },
         [](const fs::path &url) {
             return "The project record could not be saved because its file " + url.string()
                    + " is read-only (attempt to write a readonly database). Make " + url.string()
                    + " writable, then try again.";
         }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const ProjectFolders folders;
        const auto &[root, state] = folders.paths();
        NotificationHub hub;
        const fs::path url = ProjectStore::open(root, state, hub)->url();
        testCase.make(url);
        const std::string said = testing::asUnprivileged(state.parent_path().string(), [&] {
            return testing::failureOf([&] {
                NotificationHub own;
                runTask(ProjectStore::open(root, state, own)->insert(SampleScope{}));
            });
        });
        EXPECT_EQ(said, testCase.sentence(url));
    }
}

TEST(ProjectStoreOpening, PassesOnAnInvalidIdentityBeforeTouchingAnyRecord)
{
    QTemporaryDir directory;
    const auto root = testing::pathIn(directory, "project");
    const auto state = testing::pathIn(directory, "state");
    std::filesystem::create_directories(ProjectIdentity::fileURL(root));
    NotificationHub hub;
    EXPECT_EQ(testing::failureOf([&] { ProjectStore::open(root, state, hub); }),
              ProjectIdentity::fileURL(root).string() + " is a directory, not the project id.");
    EXPECT_FALSE(std::filesystem::exists(state));
}

class StoreFileGone : public testing::StoreFixture {};

// The connection went on writing to a record deleted or renamed under it:
// every change was told done and was gone with the file, or kept in a file
// no later start would open.
TEST_F(StoreFileGone, AChangeToARecordMovedOrDeletedUnderItFailsWithASentenceUntilItIsBack)
{
    namespace fs = std::filesystem;
    const fs::path url = store->url();
    const fs::path elsewhere = url.string() + ".moved";
    const auto moveJournals = [](const fs::path &from, const fs::path &to) {
        for (const char *journal : {"-wal", "-shm"})
            fs::rename(from.string() + journal, to.string() + journal);
    };
    struct Case {
        const char *what;
        std::function<void()> takeAway;
        // Undoes it when the very file can be put back; none when it is gone.
        std::function<void()> putBack;
    };
    const Case cases[] = {
        {"the record renamed",
         [&] {
             fs::rename(url, elsewhere);
             moveJournals(url, elsewhere);
         },
         [&] {
             fs::rename(elsewhere, url);
             moveJournals(elsewhere, url);
         }},
        {"the state folder deleted", [&] { fs::remove_all(stateDirectory); }, nullptr},
    };
    SampleScope kept;
    kept.name = "kept";
    runTask(store->insert(kept));
    const std::string refusal = "The project record could not be saved because its file " + url.string()
                                + " was moved or deleted while Quorl had it open. Put record.sqlite back into "
                                + url.parent_path().string() + ", or quit Quorl and start it again.";
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        std::vector<QObject *> senders;
        const auto subscription = hub.subscribe(std::string(ProjectStore::didChange),
                                                [&](QObject *sender) { senders.push_back(sender); });
        testCase.takeAway();
        SampleScope lost;
        lost.name = "lost";
        EXPECT_EQ(testing::failureOf([&] { runTask(store->insert(lost)); }), refusal);
        EXPECT_EQ(testing::failureOf([&] {
                      runTask(store->perform([](StoreSession &session) {
                          session.database().run("UPDATE scopes SET name = 'renamed'");
                      }));
                  }),
                  refusal);
        QCoreApplication::processEvents();
        EXPECT_TRUE(senders.empty());
        if (!testCase.putBack)
            continue;
        testCase.putBack();
        runTask(store->insert(lost));
        EXPECT_EQ(runTask(store->perform([](StoreSession &session) {
                      return testing::countRows(session.database(), "scopes");
                  })),
                  2);
    }
}

class StoreJournalGone : public testing::StoreFixture {};

// SQLite went on writing to a write-ahead log deleted under the connection:
// every change it held, a young record's tables among them, was told done
// and lived only in that file, to be gone at the next crash, which leaves
// nothing but the files standing at the record's names.
TEST_F(StoreJournalGone, EveryChangeStaysInTheFilesAtTheRecordsNameAfterItsJournalGoes)
{
    namespace fs = std::filesystem;
    const fs::path crashed = testing::pathIn(directory, "crashed");
    // The record as a crash would leave it, opened again: its scopes, or
    // the failure to read them.
    const auto scopesAfterACrash = [&](const fs::path &url) {
        fs::remove_all(crashed);
        fs::create_directories(crashed);
        fs::copy_file(url, crashed / "record.sqlite");
        if (fs::exists(url.string() + "-wal"))
            fs::copy_file(url.string() + "-wal", crashed / "record.sqlite-wal");
        try {
            SQLiteDatabase reopened(crashed / "record.sqlite");
            return std::to_string(testing::countRows(reopened, "scopes"));
        } catch (const QuorlError &error) {
            return std::string(error.what());
        }
    };
    struct Case {
        const char *what;
        std::function<void(const fs::path &journal)> takeAway;
    };
    const Case cases[] = {
        {"the journal deleted", [](const fs::path &journal) { fs::remove(journal); }},
        {"the journal deleted and an empty one made in its place",
         [](const fs::path &journal) {
             fs::remove(journal);
             std::ofstream{journal};
         }},
        {"the journal replaced by a file of other bytes",
         [](const fs::path &journal) {
             fs::remove(journal);
             std::ofstream(journal) << std::string(70000, 'x');
         }},
    };
    const ProjectFolders madeNow;
    const auto &[newRoot, newState] = madeNow.paths();
    const std::pair<const char *, std::shared_ptr<ProjectStore>> stores[] = {
        {"a record found at opening", store},
        {"a record made at opening", ProjectStore::open(newRoot, newState, hub, clock)},
    };
    for (const auto &[which, opened] : stores) {
        SCOPED_TRACE(which);
        int scopes = 0;
        for (const Case &testCase : cases) {
            SCOPED_TRACE(testCase.what);
            SampleScope before;
            before.name = std::string("before ") + testCase.what;
            runTask(opened->insert(before));
            testCase.takeAway(opened->url().string() + "-wal");
            SampleScope after;
            after.name = std::string("after ") + testCase.what;
            runTask(opened->insert(after));
            scopes += 2;
            EXPECT_EQ(scopesAfterACrash(opened->url()), std::to_string(scopes));
            EXPECT_EQ(runTask(opened->perform([](StoreSession &session) {
                          return testing::countRows(session.database(), "scopes");
                      })),
                      scopes);
            EXPECT_GT(runTask(opened->perform([](StoreSession &session) {
                          return session.database().queryInt("PRAGMA mmap_size").value_or(0);
                      })),
                      0)
                << "the connection opened on the new journal reads through a mapping as the store's own did";
        }
    }
}

// The mark a shelved read is told current by counts the connection's own
// changes; the connection opened again on a new journal counts from nothing,
// so a read from before the renewal could pass for one after it.
TEST_F(StoreJournalGone, TheChangeMarkMovesWithEveryChangeAcrossTheJournalsRenewal)
{
    const auto mark = [&] {
        return runTask(store->perform([](StoreSession &session) { return session.database().changeMark(); }));
    };
    std::vector<ChangeMark> marks{mark()};
    for (const char *name : {"first", "second", "third"}) {
        std::filesystem::remove(store->url().string() + "-wal");
        SampleScope scope;
        scope.name = name;
        runTask(store->insert(scope));
        const ChangeMark now = mark();
        for (const ChangeMark &earlier : marks)
            EXPECT_NE(now, earlier) << name;
        marks.push_back(now);
    }
}

class StoreClock : public testing::StoreFixture {};

TEST_F(StoreClock, NowIsTheClockCutToTheStoredMillisecond)
{
    clock.set(clock.now() + 123456789ns);
    const Date now = store->now();
    EXPECT_EQ(Timestamp::format(now), Timestamp::format(clock.now()));
    EXPECT_LT(now, clock.now());
    EXPECT_EQ(now, Timestamp::parse(Timestamp::format(clock.now())));
}

class ChangeAnnouncement : public testing::StoreFixture {
protected:
    std::vector<QObject *> senders;
    NotificationHub::Subscription subscription =
        hub.subscribe(std::string(ProjectStore::didChange), [this](QObject *sender) { senders.push_back(sender); });

    SampleScope scope(const std::string &name)
    {
        SampleScope scope;
        scope.name = name;
        return scope;
    }
};

TEST_F(ChangeAnnouncement, OneNotificationCoversABurstOfCommits)
{
    std::vector<QCoro::Task<SampleScope>> inserts;
    for (int index = 0; index < 10; ++index)
        inserts.push_back(store->insert(scope("scope " + std::to_string(index))));
    std::promise<void> done;
    auto last = store->perform([&done](StoreSession &) { done.set_value(); });
    // The main thread stays busy until every commit has been made.
    done.get_future().wait();
    EXPECT_TRUE(senders.empty());
    for (auto &insert : inserts)
        runTask(std::move(insert));
    runTask(std::move(last));
    QCoreApplication::processEvents();
    EXPECT_EQ(senders, std::vector<QObject *>{store.get()});
}

TEST_F(ChangeAnnouncement, ACommitWhileObserversRunIsAnnouncedAgain)
{
    std::vector<QCoro::Task<void>> during;
    const auto commitDuringFirst = hub.subscribe(std::string(ProjectStore::didChange), [&](QObject *) {
        if (during.empty()) {
            std::promise<void> committed;
            during.push_back(store->perform([&committed, this](StoreSession &session) {
                session.insert(scope("during"));
                committed.set_value();
            }));
            committed.get_future().wait();
        }
    });
    runTask(store->insert(scope("first")));
    QCoreApplication::processEvents();
    runTask(std::move(during.front()));
    QCoreApplication::processEvents();
    EXPECT_EQ(senders.size(), 2u);
}

TEST_F(ChangeAnnouncement, CommitsThatChangeNothingAnnounceNothing)
{
    runTask(store->transaction([](StoreSession &session) { return session.list<SampleScope>(); }));
    runTask(store->transaction([](StoreSession &session) {
        session.database().run("UPDATE scopes SET name = 'x' WHERE name = 'nothing'");
    }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(senders.empty());
}

TEST_F(ChangeAnnouncement, AStoreGoneBeforeTheAnnouncementIsNamedByNoObject)
{
    auto insert = store->insert(scope("last"));
    store.reset();
    runTask(std::move(insert));
    QCoreApplication::processEvents();
    EXPECT_EQ(senders, std::vector<QObject *>{nullptr});
}

// Work in flight at the quit holds the record after the hub it announced
// on is gone; its last commits are announced to no one.
TEST_F(ChangeAnnouncement, ACommitAfterItsHubIsGoneIsAnnouncedToNoOne)
{
    store.reset();
    auto shortLived = std::make_unique<NotificationHub>();
    store = ProjectStore::open(projectRoot, stateDirectory, *shortLived, clock);
    shortLived.reset();
    runTask(store->insert(scope("after the hub")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(senders.empty());
}

} // namespace
} // namespace quorl
