#include "record/database/statement_cache.h"

#include <sqlite3.h>

namespace quorl {

StatementCache::~StatementCache()
{
    clear();
}

sqlite3_stmt *StatementCache::take(std::string_view sql)
{
    const auto found = m_index.find(sql);
    if (found == m_index.end())
        return nullptr;
    sqlite3_stmt *const statement = found->second->statement;
    m_entries.erase(found->second);
    m_index.erase(found);
    return statement;
}

void StatementCache::give(std::string_view sql, sqlite3_stmt *statement) noexcept
{
    // A re-entrant caller with the same text compiled its own and gave it back
    // first; one copy is enough.
    if (m_capacity == 0 || m_index.contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    try {
        m_entries.push_front(Entry{std::string(sql), statement});
    } catch (...) {
        sqlite3_finalize(statement);
        return;
    }
    try {
        m_index.emplace(m_entries.front().sql, m_entries.begin());
    } catch (...) {
        m_entries.pop_front();
        sqlite3_finalize(statement);
        return;
    }
    if (m_entries.size() > m_capacity)
        evict(std::prev(m_entries.end()));
}

void StatementCache::clear()
{
    while (!m_entries.empty())
        evict(m_entries.begin());
}

void StatementCache::evict(std::list<Entry>::iterator entry)
{
    sqlite3_finalize(entry->statement);
    m_index.erase(entry->sql);
    m_entries.erase(entry);
}

} // namespace quorl
