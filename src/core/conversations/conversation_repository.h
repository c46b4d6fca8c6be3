#pragma once

#include "core/conversations/conversation.h"
#include "core/files/database_file_moved.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quorl {

// The saved conversation list: one row a conversation, holding its JSON, in
// a small SQLite database. Synchronous; used from one thread at a time.
class ConversationRepository {
public:
    struct Listing {
        std::vector<Conversation> conversations;
        // Each row that did not decode, as its id, a colon and the reason;
        // the row stays in the file as it is.
        std::vector<std::string> skipped;
    };

    // Creates the folder and the file when needed and sets up the schema.
    // A file that is empty, is no database or fails SQLite's quick check is
    // renamed beside itself (".damaged", then ".damaged-2" and on) and a new
    // one is made; so is the journal of a file that is missing, which SQLite
    // would delete. `setAside` says so. Throws the platform's error for the
    // folder and QuorlError otherwise.
    explicit ConversationRepository(const std::filesystem::path &file);
    ~ConversationRepository();

    ConversationRepository(const ConversationRepository &) = delete;
    ConversationRepository &operator=(const ConversationRepository &) = delete;

    // Every saved conversation, the most recent first, ties by id text; a
    // row that does not decode is skipped and named, so one bad row never
    // hides the others.
    Listing read() const;
    // The conversations of `read`.
    std::vector<Conversation> all() const;
    // The sentence about a damaged file kept aside at opening.
    const std::optional<std::string> &setAside() const { return m_setAside; }
    // What the person is told of the opening and of a listing: the file kept
    // aside, then the rows left out; none when all went well.
    std::optional<std::string> problem(const Listing &listing) const;
    // Inserts the conversation or replaces the saved one with its id.
    void save(const Conversation &conversation);

private:
    void open(const std::filesystem::path &file);
    // SQLite goes on writing to the journal it opened though it is gone
    // from its name, where a crash would lose every save it holds. What it
    // holds is written into the list and the list opened again, so that
    // saves go to the journal at the name.
    void renewJournal();

    sqlite3 *m_db = nullptr;
    // The write-ahead log as it stood once the connection opened it.
    std::optional<DatabaseJournal> m_journal;
    std::optional<std::string> m_setAside;
    std::string m_fileName;
};

} // namespace quorl
