#include "core/conversations/conversation_repository.h"

#include "core/json/state_json.h"
#include "core/quorl_error.h"

#include <algorithm>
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
        std::filesystem::create_directories(file.parent_path());
    OpeningGuard guard(m_db);
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw QuorlError("Cannot open conversation database.");
    if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA busy_timeout=3000;", nullptr, nullptr, nullptr) != SQLITE_OK)
        failWithCurrentMessage(m_db);
    checkVersion(m_db);
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        failWithCurrentMessage(m_db);
    guard.succeed();
}

ConversationRepository::~ConversationRepository()
{
    sqlite3_close_v2(m_db);
}

std::vector<Conversation> ConversationRepository::all() const
{
    Statement select(m_db, "SELECT metadata FROM conversations");
    std::vector<Conversation> conversations;
    for (;;) {
        const int result = sqlite3_step(select.get());
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_ROW)
            failWithCurrentMessage(m_db);
        const void *bytes = sqlite3_column_blob(select.get(), 0);
        const int count = sqlite3_column_bytes(select.get(), 0);
        if (!bytes || count <= 0)
            failWithCurrentMessage(m_db);
        const std::string_view text(static_cast<const char *>(bytes), static_cast<std::size_t>(count));
        conversations.push_back(decodeConversation(JSONValue::decode(text)));
    }
    std::stable_sort(conversations.begin(), conversations.end(), comesFirst);
    return conversations;
}

void ConversationRepository::save(const Conversation &conversation)
{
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
