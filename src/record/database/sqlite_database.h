#pragma once

#include "core/files/database_file_moved.h"
#include "record/row.h"
#include "record/sql_value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;

namespace quorl {

class RowCells;
class StatementCache;

// Where the file stands: the rows this connection changed since it opened
// (rolled back ones too) and the commits of other connections. Two equal
// marks mean nothing was written in between, so a read made at the first
// still holds at the second.
struct ChangeMark {
    std::int64_t ownChanges = -1;
    std::int64_t otherCommits = -1;
    bool operator==(const ChangeMark &) const = default;
};

// How a connection reads the file's pages. Through a mapping of the whole
// file, a miss in the page cache costs no read call, which is a good part of
// every look over a large record; but every page a mapping has touched stays
// resident in the process for as long as the connection is open, each
// connection's own, so that connections that between them read the whole
// file held it several times over. The store's own connection maps, and so
// do the others while the record is small; past that they copy what they
// read into a page cache of a few megabytes.
enum class PageReads { copied, throughMapping };

// The one connection to a project's record database. Opening insists on a
// busy timeout of three seconds, write-ahead logging and enforced foreign
// keys. Statements of run and query are kept compiled by their text for the
// next call with the same text, up to a bound, and finalised when the
// connection closes. Used by one thread at a time; it has no locks.
//
// Transactions nest: the outermost body runs between "BEGIN IMMEDIATE;" and
// "COMMIT;", each nested body under a savepoint of its own, so a nested body
// that fails takes back only its own writes even when its caller catches the
// error. After an outermost commit that changed at least one row, the
// committed callback runs once, on the committing thread.
class SQLiteDatabase {
public:
    // Creates the file's folder (its failure passes on unchanged) and opens
    // or creates the file. `beforeWriting` runs before the first statement
    // that may change the file (switching to write-ahead logging rewrites
    // its header); what it throws closes the connection and passes on, the
    // file left byte for byte as it was.
    //
    // A connection copies the pages it reads into a page cache of its own
    // unless it is opened to read `throughMapping`; see PageReads.
    explicit SQLiteDatabase(const std::filesystem::path &url,
                            const std::function<void(SQLiteDatabase &)> &beforeWriting = {},
                            PageReads pageReads = PageReads::copied);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase &) = delete;
    SQLiteDatabase &operator=(const SQLiteDatabase &) = delete;

    // Runs every statement of the text in order; results are discarded.
    void execute(const std::string &sql);
    // Runs the first statement once; it must finish in one step. Returns the
    // rows it inserted, updated or deleted.
    std::int64_t run(std::string_view sql, const std::vector<SQLValue> &arguments = {});
    // Runs the first statement and reads every row, labelled with `table`.
    std::vector<Row> query(std::string_view sql, const std::vector<SQLValue> &arguments, std::string_view table);
    // As query, handing each row to `read` as soon as it is read. The row is
    // one object refilled for every step, so `read` copies what it keeps;
    // what it throws ends the reading.
    void forEachRow(std::string_view sql, const std::vector<SQLValue> &arguments, std::string_view table,
                    const std::function<void(const Row &)> &read);
    // As forEachRow, handing `read` the cells of each row where they lie,
    // to be read by their places; it keeps nothing of them.
    void forEachCells(std::string_view sql, const std::vector<SQLValue> &arguments, std::string_view table,
                      const std::function<void(const RowCells &)> &read);
    // The first row's only column when it is of the asked kind.
    std::optional<std::int64_t> queryInt(std::string_view sql, const std::vector<SQLValue> &arguments = {});
    std::optional<std::string> queryText(std::string_view sql);

    ChangeMark changeMark();

    template<typename F>
    std::invoke_result_t<F &> transaction(F &&body);

    // Runs `body` in one read transaction: its statements see one state of
    // the file and take its shared lock once rather than once each, which
    // is most of a small statement's cost. Inside an open transaction or
    // read it just runs. The body only reads: a transaction begun inside it
    // is refused, as its writes could not be made over that state.
    template<typename F>
    std::invoke_result_t<F &> reading(F &&body);

    // Lets go of the pages of the file the connection's mapping holds,
    // which stay in the system's cache to be mapped again by the next read
    // that needs them; nothing for a connection that copies what it reads.
    // Outside a transaction or read only.
    void releaseMappedPages();
    PageReads pageReads() const { return m_pageReads; }

    int transactionDepth() const { return m_transactionDepth; }
    // Whether the file the connection reads and writes is no longer the one
    // at its name: deleted, or moved with something else or nothing put in
    // its place.
    bool fileMoved() const;
    // Whether the write-ahead log the connection opened no longer stands at
    // its name: deleted, or another file put there.
    bool journalReplaced() const;
    // Must return promptly and must not use the connection.
    void setCommitted(std::function<void()> committed) { m_committed = std::move(committed); }

private:
    class Statement;

    void runTransaction(const std::function<void()> &body);
    void runReading(const std::function<void()> &body);
    void runOutermost(const std::function<void()> &body);
    void runNested(const std::function<void()> &body);
    // A change is refused before it begins once the file the connection
    // writes to is no longer the one at its name; a write-ahead log deleted
    // or replaced under it is renewed first.
    void prepareChange();
    // SQLite goes on writing to the log it opened though it is gone from
    // its name, where a crash would lose every change it holds, the whole
    // record for a young one. What the log holds is written into the file,
    // and the connection opened again so that it writes to the log at the
    // name; changes are refused while that cannot be done.
    void renewJournal();
    void executeIgnoringFailure(const std::string &sql);
    void close() noexcept;

    sqlite3 *m_handle = nullptr;
    std::unique_ptr<StatementCache> m_statements;
    // Kept for the connection a renewal of the log opens in its place.
    PageReads m_pageReads;
    // The write-ahead log as it stood once the connection opened it, or
    // once the first change of a file made new wrote it.
    std::optional<DatabaseJournal> m_journal;
    // The changes the connections before the last renewal made: the change
    // mark counts on across it, where a new connection counts from nothing
    // and a read from before could pass for a later one.
    std::int64_t m_changesBeforeRenewal = 0;
    int m_transactionDepth = 0;
    bool m_reading = false;
    // Rows changed inside savepoints that were rolled back: SQLite's running
    // count of changes keeps them, though the commit no longer holds them.
    std::int64_t m_rolledBackChanges = 0;
    std::function<void()> m_committed = [] {};
};

template<typename F>
std::invoke_result_t<F &> SQLiteDatabase::transaction(F &&body)
{
    using R = std::invoke_result_t<F &>;
    if constexpr (std::is_void_v<R>) {
        runTransaction([&body] { body(); });
    } else {
        std::optional<R> result;
        runTransaction([&body, &result] { result.emplace(body()); });
        return std::move(*result);
    }
}

template<typename F>
std::invoke_result_t<F &> SQLiteDatabase::reading(F &&body)
{
    using R = std::invoke_result_t<F &>;
    if constexpr (std::is_void_v<R>) {
        runReading([&body] { body(); });
    } else {
        std::optional<R> result;
        runReading([&body, &result] { result.emplace(body()); });
        return std::move(*result);
    }
}

} // namespace quorl
