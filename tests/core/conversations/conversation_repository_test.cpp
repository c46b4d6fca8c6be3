#include "core/conversations/conversation_repository.h"
#include "core/json/decoding_error.h"
#include "core/quorl_error.h"

#include <QTemporaryDir>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quorl {
namespace {

const Date now{std::chrono::milliseconds(1'800'000'000'000)};

// Runs SQL on the database file with a connection of the test's own.
void runSQL(const std::filesystem::path &file, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

std::int64_t userVersion(const std::filesystem::path &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    sqlite3_step(statement);
    const std::int64_t version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

class ConversationRepositoryTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "state" / "deep" / "quorl.sqlite";
};

TEST_F(ConversationRepositoryTest, CreatesTheFolderAndFileAndKeepsWhatItSaves)
{
    Conversation first = Conversation::create(Provider::codex, "/a", now);
    first.pinned = true;
    {
        ConversationRepository repository(file);
        EXPECT_TRUE(repository.all().empty());
        repository.save(first);
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(userVersion(file), 1);
    ConversationRepository reopened(file);
    EXPECT_EQ(reopened.all(), std::vector<Conversation>{first});
}

TEST_F(ConversationRepositoryTest, SavingTheSameIdAgainReplacesTheRow)
{
    ConversationRepository repository(file);
    Conversation conversation = Conversation::create(Provider::claude, "/a", now);
    repository.save(conversation);
    conversation.title = "Renamed";
    repository.save(conversation);
    EXPECT_EQ(repository.all(), std::vector<Conversation>{conversation});
}

TEST_F(ConversationRepositoryTest, ListsTheMostRecentFirstAndTiesByIdText)
{
    ConversationRepository repository(file);
    std::vector<Conversation> saved;
    for (int index = 0; index < 4; ++index)
        saved.push_back(Conversation::create(Provider::codex, "/p", now));
    Conversation latest = Conversation::create(Provider::codex, "/p", now - std::chrono::hours(1));
    latest.lastActivity = now + std::chrono::hours(1);
    Conversation stale = Conversation::create(Provider::codex, "/p", now - std::chrono::hours(2));
    stale.lastActivity = now - std::chrono::hours(3);
    for (const Conversation &conversation : saved)
        repository.save(conversation);
    repository.save(stale);
    repository.save(latest);

    std::sort(saved.begin(), saved.end(), [](const Conversation &lhs, const Conversation &rhs) {
        return lhs.id.toString(QUuid::WithoutBraces).toUpper() < rhs.id.toString(QUuid::WithoutBraces).toUpper();
    });
    std::vector<Conversation> expected{latest};
    expected.insert(expected.end(), saved.begin(), saved.end());
    expected.push_back(stale);
    EXPECT_EQ(repository.all(), expected);
}

// One row that does not decode is left out and named; the others list, and
// the row stays in the file for whoever mends it.
TEST_F(ConversationRepositoryTest, ARowThatDoesNotDecodeIsSkippedAndNamedAndTheRestList)
{
    const struct {
        const char *name;
        std::string insert;
        std::string skipped;
    } cases[] = {
        {"a role Quorl does not know",
         "INSERT INTO conversations VALUES ('X', CAST('{\"id\":\"6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B\","
         "\"provider\":\"codex\",\"project\":\"/p\",\"title\":\"T\",\"created\":1,\"role\":\"boss\"}' AS BLOB))",
         "X: \u2018boss\u2019 is not a conversation role."},
        {"no metadata bytes", "INSERT INTO conversations VALUES ('X', X'')", "X: the row is empty."},
        {"no JSON", "INSERT INTO conversations VALUES ('X', CAST('{\"id\": ' AS BLOB))", "X: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file.parent_path());
        const Conversation kept = Conversation::create(Provider::codex, "/p", now);
        const Conversation other = Conversation::create(Provider::claude, "/q", now - std::chrono::hours(1));
        {
            ConversationRepository repository(file);
            repository.save(kept);
            repository.save(other);
        }
        runSQL(file, c.insert);
        ConversationRepository repository(file);
        const auto listing = repository.read();
        EXPECT_EQ(listing.conversations, (std::vector<Conversation>{kept, other}));
        ASSERT_EQ(listing.skipped.size(), 1u);
        EXPECT_TRUE(listing.skipped[0].starts_with(c.skipped)) << listing.skipped[0];
        const auto problem = repository.problem(listing);
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->starts_with("1 saved conversation could not be read and is left out of the list; the "
                                         "file quorl.sqlite keeps it as it is: X: "))
            << *problem;
        repository.save(kept);
        EXPECT_EQ(ConversationRepository(file).read().skipped.size(), 1u);
    }
}

// A file SQLite cannot use is kept beside itself, whole, before a new list
// is made, and the person is told where it went.
TEST_F(ConversationRepositoryTest, KeepsADamagedFileAsideAndStartsANewList)
{
    const Conversation saved = Conversation::create(Provider::codex, "/p", now);
    {
        ConversationRepository repository(file);
        repository.save(saved);
    }
    std::string whole;
    {
        std::ifstream in(file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 4096u);
    const struct {
        const char *name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"no bytes", "", "the file is empty"},
        {"junk", std::string(5000, '\x5A'), "file is not a database"},
        {"cut off after its first page", whole.substr(0, 4096), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.bytes;
        ConversationRepository repository(file);
        EXPECT_TRUE(repository.all().empty());
        ASSERT_TRUE(repository.setAside());
        EXPECT_TRUE(repository.setAside()->starts_with("The conversation list quorl.sqlite could not be read (" + c.reason))
            << *repository.setAside();
        EXPECT_NE(repository.setAside()->find("so it was kept as quorl.sqlite.damaged and a new, empty list was started."),
                  std::string::npos);
        std::ifstream aside(file.string() + ".damaged", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.bytes);
        repository.save(saved);
        EXPECT_EQ(repository.problem(repository.read()), repository.setAside());
    }
    // A second damaged file does not take the place of the first one kept.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "junk";
    ConversationRepository again(file);
    EXPECT_NE(again.setAside()->find("kept as quorl.sqlite.damaged-2"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".damaged"));
}

// The journal of a list moved away, or lost in a crash, was deleted as one
// that belonged to no database, and a new, empty list was made unsaid.
TEST_F(ConversationRepositoryTest, KeepsAJournalLeftWithoutItsListAsideAndStartsANewList)
{
    const std::filesystem::path journal = file.string() + "-wal";
    std::filesystem::create_directories(file.parent_path());
    runSQL(file, "PRAGMA journal_mode=WAL;");
    std::string left;
    {
        // A connection of the test's own that does not write the journal
        // home at its close, as a crash leaves it.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; CREATE TABLE kept (x); INSERT INTO kept VALUES (1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        std::filesystem::copy_file(journal, journal.string() + ".left");
        sqlite3_close(db);
        std::ifstream in(journal.string() + ".left", std::ios::binary);
        left.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(left.empty());
    std::filesystem::remove(file);
    std::filesystem::rename(journal.string() + ".left", journal);

    ConversationRepository repository(file);
    EXPECT_TRUE(repository.all().empty());
    EXPECT_EQ(repository.setAside(),
              "The conversation list quorl.sqlite could not be read (the file is missing and its journal was left "
              "beside it), so the journal was kept as quorl.sqlite.damaged-wal and a new, empty list was started. "
              "Conversations saved in the old list are not shown.");
    std::ifstream aside(file.string() + ".damaged-wal", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(aside), {}) == left) << "the journal is kept whole";
}

TEST_F(ConversationRepositoryTest, RefusesANewerDatabaseAndLeavesIt)
{
    std::filesystem::create_directories(file.parent_path());
    runSQL(file, "CREATE TABLE other (x); PRAGMA user_version=2;");
    try {
        ConversationRepository repository(file);
        FAIL() << "opened";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "This database was created by a newer Quorl Native version.");
    }
    EXPECT_EQ(userVersion(file), 2);
    runSQL(file, "SELECT x FROM other");
}

TEST_F(ConversationRepositoryTest, UpgradesAnEmptyDatabaseOfVersionZero)
{
    std::filesystem::create_directories(file.parent_path());
    runSQL(file, "CREATE TABLE other (x)");
    ConversationRepository repository(file);
    EXPECT_EQ(userVersion(file), 1);
    EXPECT_TRUE(repository.all().empty());
}

// The list deleted or renamed under the open connection took each save
// without a word and lost it with the file.
TEST_F(ConversationRepositoryTest, ASaveToAListMovedOrDeletedUnderItFailsWithASentence)
{
    const std::string refusal = "The conversation could not be saved because the conversation list " + file.string()
                                + " was moved or deleted while Quorl had it open. Put quorl.sqlite back into "
                                + file.parent_path().string() + ", or quit Quorl and start it again.";
    const std::filesystem::path elsewhere = file.string() + ".moved";
    const Conversation saved = Conversation::create(Provider::codex, "/p", now);
    ConversationRepository repository(file);
    repository.save(saved);
    std::filesystem::rename(file, elsewhere);
    try {
        repository.save(Conversation::create(Provider::claude, "/q", now));
        FAIL() << "saved into a list no longer at its name";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), refusal);
    }
    // Put back, the very file takes saves again.
    std::filesystem::rename(elsewhere, file);
    const Conversation later = Conversation::create(Provider::claude, "/q", now - std::chrono::hours(1));
    repository.save(later);
    EXPECT_EQ(repository.all(), (std::vector<Conversation>{saved, later}));
    std::filesystem::remove_all(file.parent_path());
    try {
        repository.save(saved);
        FAIL() << "saved into a deleted list";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), refusal);
    }
}

// SQLite went on writing to a journal deleted under the connection: every
// save it held, the list's own table among them, was gone at the next crash,
// which leaves only the files standing at the list's names.
TEST_F(ConversationRepositoryTest, EverySaveStaysInTheFilesAtTheListsNameAfterItsJournalGoes)
{
    const std::filesystem::path journal = file.string() + "-wal";
    const std::filesystem::path crashed = file.parent_path() / "crashed";
    const Conversation before = Conversation::create(Provider::codex, "/p", now);
    const Conversation after = Conversation::create(Provider::claude, "/q", now - std::chrono::hours(1));
    for (const bool emptyJournalMade : {false, true}) {
        SCOPED_TRACE(emptyJournalMade ? "an empty journal made in its place" : "the journal deleted");
        std::filesystem::remove_all(file.parent_path());
        ConversationRepository repository(file);
        repository.save(before);
        std::filesystem::remove(journal);
        if (emptyJournalMade)
            std::ofstream{journal};
        repository.save(after);
        std::filesystem::create_directories(crashed);
        std::filesystem::copy_file(file, crashed / "quorl.sqlite");
        if (std::filesystem::exists(journal))
            std::filesystem::copy_file(journal, crashed / "quorl.sqlite-wal");
        const ConversationRepository reopened(crashed / "quorl.sqlite");
        EXPECT_EQ(reopened.setAside(), std::nullopt);
        EXPECT_EQ(reopened.all(), (std::vector<Conversation>{before, after}));
        EXPECT_EQ(repository.all(), (std::vector<Conversation>{before, after}));
    }
}

TEST_F(ConversationRepositoryTest, ReportsAFileThatCannotBeOpened)
{
    std::filesystem::create_directories(file);
    try {
        ConversationRepository repository(file);
        FAIL() << "opened a folder";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Cannot open conversation database.");
    }
}

} // namespace
} // namespace quorl
