#include "core/conversations/conversation_repository.h"

#include "core/files/database_file_moved.h"
#include "core/files/database_set_aside.h"
#include "core/files/folder_modes.h"
#include "core/files/sqlite_library.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <sqlite3.h>

namespace quorl {
namespace {

constexpr const char *schema =
    "CREATE TABLE IF NOT EXISTS conversations (id TEXT PRIMARY KEY, metadata BLOB NOT NULL); PRAGMA user_version=1;";

[[noreturn]] void failWithCurrentMessage(sqlite3 *db)
{
    throw QuorlError(sqlite3_errmsg(db));
}

// A prepared statement, finalised however the caller leaves.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            failWithCurrentMessage(db);
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// Closes a connection that did not finish opening.
class OpeningGuard {
public:
    explicit OpeningGuard(sqlite3 *&db) : m_db(db) {}
    ~OpeningGuard()
    {
        if (m_db && !m_done) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }
    void succeed() { m_done = true; }

private:
    sqlite3 *&m_db;
    bool m_done = false;
};

// A file SQLite cannot read as a database, or whose pages do not hold
// together, is kept aside rather than opened as it is.
struct Damaged {
    std::string reason;
};

bool isDamage(int code)
{
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

[[noreturn]] void failWithCurrentMessageOrDamage(sqlite3 *db)
{
    if (isDamage(sqlite3_errcode(db)))
        throw Damaged{sqlite3_errmsg(db)};
    failWithCurrentMessage(db);
}

void checkIntegrity(sqlite3 *db)
{
    Statement check(db, "PRAGMA quick_check");
    const int result = sqlite3_step(check.get());
    if (result != SQLITE_ROW)
        failWithCurrentMessageOrDamage(db);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0));
    const std::string verdict = text ? text : "";
    if (verdict != "ok")
        throw Damaged{verdict};
}

// Moves the file and its journals aside; throws when the file stays.
std::filesystem::path moveAside(const std::filesystem::path &file)
{
    try {
        return setDatabaseAside(file);
    } catch (const std::filesystem::filesystem_error &failed) {
        throw QuorlError("The conversation list " + file.string() + " is damaged and could not be moved aside: "
                         + failed.code().message() + ".");
    }
}

// Moves aside the journal of a list that is not there; throws when the
// journal stays.
std::filesystem::path moveJournalAside(const std::filesystem::path &file)
{
    try {
        return setJournalAside(file);
    } catch (const std::filesystem::filesystem_error &failed) {
        throw QuorlError("The conversation list " + file.string() + " is missing and its journal could not be moved "
                         "aside: " + failed.code().message() + ".");
    }
}

void checkVersion(sqlite3 *db)
{
    Statement version(db, "PRAGMA user_version");
    if (sqlite3_step(version.get()) != SQLITE_ROW || sqlite3_column_int64(version.get(), 0) > 1)
        throw QuorlError("This database was created by a newer Quorl Native version.");
}

bool comesFirst(const Conversation &lhs, const Conversation &rhs)
{
    const Date left = lhs.recency();
    const Date right = rhs.recency();
    if (left != right)
        return left > right;
    return uppercaseUUID(lhs.id) < uppercaseUUID(rhs.id);
}

} // namespace

ConversationRepository::ConversationRepository(const std::filesystem::path &file)
{
    if (!file.parent_path().empty())
        makeFolders(file.parent_path());
    m_fileName = file.filename().string();
    if (databaseJournalLeftAlone(file)) {
        const std::filesystem::path journal = moveJournalAside(file);
        open(file);
        m_setAside = "The conversation list " + file.filename().string() + " could not be read (the file is missing "
                     + "and its journal was left beside it), so the journal was kept as " + journal.filename().string()
                     + " and a new, empty list was started. Conversations saved in the old list are not shown.";
        return;
    }
    std::optional<std::string> damage;
    if (databaseLostItsContent(file)) {
        damage = "the file is empty";
    } else {
        try {
            open(file);
            return;
        } catch (const Damaged &found) {
            damage = found.reason;
        }
    }
    const std::filesystem::path aside = moveAside(file);
    open(file);
    m_setAside = "The conversation list " + file.filename().string() + " could not be read (" + *damage
                 + "), so it was kept as " + aside.filename().string()
                 + " and a new, empty list was started. Conversations saved in the old list are not shown.";
}

void ConversationRepository::open(const std::filesystem::path &file)
{
    OpeningGuard guard(m_db);
    startSQLiteLibrary();
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw QuorlError("Cannot open conversation database.");
    // Made as open() makes a file; its journals take its mode.
    keepNoMoreOpenThanItsFolder(file);
    if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA busy_timeout=3000;", nullptr, nullptr, nullptr) != SQLITE_OK)
        failWithCurrentMessageOrDamage(m_db);
    checkIntegrity(m_db);
    checkVersion(m_db);
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        failWithCurrentMessage(m_db);
    m_journal = databaseJournal(m_db);
    guard.succeed();
}

void ConversationRepository::renewJournal()
{
    if (checkpointWholly(m_db) != SQLITE_OK)
        failWithCurrentMessage(m_db);
    // Opened while the old connection still holds the file, the new one
    // takes the emptied journal's index as it is, so whatever stands at the
    // journal's name is written over from its start; the old one then closes
    // as one of two, leaving the files alone.
    sqlite3 *const held = std::exchange(m_db, nullptr);
    const std::optional<DatabaseJournal> heldJournal = m_journal;
    const auto keepHeld = [&] {
        m_db = held;
        m_journal = heldJournal;
    };
    try {
        open(sqlite3_db_filename(held, "main"));
    } catch (const Damaged &found) {
        keepHeld();
        throw QuorlError(found.reason);
    } catch (...) {
        keepHeld();
        throw;
    }
    sqlite3_close_v2(held);
}

ConversationRepository::~ConversationRepository()
{
    sqlite3_close_v2(m_db);
}

ConversationRepository::Listing ConversationRepository::read() const
{
    Statement select(m_db, "SELECT id, metadata FROM conversations");
    Listing listing;
    for (;;) {
        const int result = sqlite3_step(select.get());
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_ROW)
            failWithCurrentMessage(m_db);
        const auto *id = reinterpret_cast<const char *>(sqlite3_column_text(select.get(), 0));
        const std::string row = id ? id : "";
        const void *bytes = sqlite3_column_blob(select.get(), 1);
        const int count = sqlite3_column_bytes(select.get(), 1);
        try {
            if (!bytes || count <= 0)
                throw QuorlError("the row is empty.");
            const std::string_view text(static_cast<const char *>(bytes), static_cast<std::size_t>(count));
            listing.conversations.push_back(decodeConversation(JSONValue::decode(text)));
        } catch (...) {
            listing.skipped.push_back(row + ": " + errorDescription(std::current_exception()));
        }
    }
    std::stable_sort(listing.conversations.begin(), listing.conversations.end(), comesFirst);
    return listing;
}

std::vector<Conversation> ConversationRepository::all() const
{
    return read().conversations;
}

std::optional<std::string> ConversationRepository::problem(const Listing &listing) const
{
    std::string text = m_setAside.value_or("");
    if (!listing.skipped.empty()) {
        text += std::string(text.empty() ? "" : " ") + std::to_string(listing.skipped.size())
                + (listing.skipped.size() == 1 ? " saved conversation could not be read and is"
                                               : " saved conversations could not be read and are")
                + " left out of the list; the file " + m_fileName + " keeps "
                + (listing.skipped.size() == 1 ? "it" : "them") + " as "
                + (listing.skipped.size() == 1 ? "it is" : "they are") + ": ";
        for (std::size_t index = 0; index < listing.skipped.size(); ++index)
            text += (index ? "; " : "") + listing.skipped[index];
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

void ConversationRepository::save(const Conversation &conversation)
{
    if (databaseFileMoved(m_db)) {
        const std::filesystem::path file(sqlite3_db_filename(m_db, "main"));
        throw QuorlError("The conversation could not be saved because the conversation list " + file.string()
                         + " was moved or deleted while Quorl had it open. Put " + file.filename().string()
                         + " back into " + file.parent_path().string() + ", or quit Quorl and start it again.");
    }
    if (databaseJournalReplaced(m_db, m_journal))
        renewJournal();
    const std::string metadata = encodeConversation(conversation).encode();
    const std::string id = uppercaseUUID(conversation.id);
    Statement insert(m_db, "INSERT INTO conversations(id,metadata) VALUES(?,?) "
                           "ON CONFLICT(id) DO UPDATE SET metadata=excluded.metadata");
    sqlite3_bind_text64(insert.get(), 1, id.data(), id.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_blob64(insert.get(), 2, metadata.data(), metadata.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        failWithCurrentMessage(m_db);
}

} // namespace quorl
