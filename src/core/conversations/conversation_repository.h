#pragma once

#include "core/conversations/conversation.h"

#include <filesystem>
#include <vector>

struct sqlite3;

namespace quorl {

// The saved conversation list: one row a conversation, holding its JSON, in
// a small SQLite database. Synchronous; used from one thread at a time.
class ConversationRepository {
public:
    // Creates the folder and the file when needed and sets up the schema.
    // Throws the platform's error for the folder and QuorlError otherwise.
    explicit ConversationRepository(const std::filesystem::path &file);
    ~ConversationRepository();

    ConversationRepository(const ConversationRepository &) = delete;
    ConversationRepository &operator=(const ConversationRepository &) = delete;

    // Every saved conversation, the most recent first, ties by id text. One
    // row that does not decode fails the whole read with its error.
    std::vector<Conversation> all() const;
    // Inserts the conversation or replaces the saved one with its id.
    void save(const Conversation &conversation);

private:
    sqlite3 *m_db = nullptr;
};

} // namespace quorl
