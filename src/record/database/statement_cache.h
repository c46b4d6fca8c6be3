#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_stmt;

namespace quorl {

// Compiled statements kept by their exact SQL text for the next call with
// the same text, the least recently used one finalised once more than the
// bound are held. A statement taken out is no longer held, so a second
// caller with the same text while the first still steps it gets none and
// compiles its own. Only reset statements with cleared bindings are given
// back.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity) : m_capacity(capacity) {}
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement compiled from `sql`, or null when none is held.
    sqlite3_stmt *take(std::string_view sql);
    // Holds `statement` as the most recently used one. When it cannot be held
    // it is finalised.
    void give(std::string_view sql, sqlite3_stmt *statement) noexcept;
    // Finalises every held statement.
    void clear();

private:
    struct Entry {
        std::string sql;
        sqlite3_stmt *statement;
    };

    void evict(std::list<Entry>::iterator entry);

    std::size_t m_capacity;
    // Most recently used first. The index's keys view the entries' texts,
    // which stay in place while their entries live.
    std::list<Entry> m_entries;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;
};

} // namespace quorl
