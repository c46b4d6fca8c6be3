#include "record/database/sqlite_database.h"

#include "core/files/database_file_moved.h"
#include "core/files/folder_modes.h"
#include "core/files/sqlite_library.h"
#include "core/quorl_error.h"
#include "record/database/row_cells.h"
#include "record/database/statement_cache.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include <unistd.h>

namespace quorl {

namespace {

// Enough for every fixed text the record's queries use; texts built on the
// fly beyond it push out the least recently used ones.
constexpr std::size_t cachedStatements = 64;

// A mapping of the whole file, up to the most SQLite maps: a record of years
// of work outgrows a smaller one, and its pages past the mapping were copied
// in again on every look over them.
const std::string wholeFileMapping = "PRAGMA mmap_size=2147418112;";

// A failure the person can act on is said as what happened to the record
// and what to do, with SQLite's own words kept as the cause; any other is a
// fault of the program's statement, said in the record's terms for the log.
QuorlError failure(std::string_view fault, std::string_view done, sqlite3 *handle, const std::string &message)
{
    const std::string cause = " (" + message + ")";
    // The record lives in Quorl's state folder, not in the project.
    const char *named = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    const std::filesystem::path file = named && *named ? std::filesystem::path(named) : std::filesystem::path();
    const std::string folder = file.empty() ? std::string("Quorl's state folder") : file.parent_path().string();
    // SQLite calls a full disk met while making or growing its journals a
    // failed write or open, though the system said why; the system's error
    // is fresh for those two only.
    const int code = sqlite3_errcode(handle) & 0xff;
    const int systemError =
        handle && (code == SQLITE_IOERR || code == SQLITE_CANTOPEN) ? sqlite3_system_errno(handle) : 0;
    switch (systemError == ENOSPC || systemError == EDQUOT ? SQLITE_FULL : code) {
    case SQLITE_FULL:
        return QuorlError("The project record could not be " + std::string(done) + " because the disk is full"
                          + cause + ". Free space on the disk, then try again.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        // A file of no write permission is opened for reading without a
        // word, and only its first change fails; its folder may well be
        // writable.
        if (!file.empty() && ::access(file.c_str(), W_OK) != 0 && errno == EACCES)
            return QuorlError("The project record could not be " + std::string(done) + " because its file "
                              + file.string() + " is read-only" + cause + ". Make " + file.string()
                              + " writable, then try again.");
        return QuorlError("The project record could not be " + std::string(done) + " because its file cannot be "
                          "written" + cause + ". Make " + folder + " writable, then try again.");
    case SQLITE_IOERR:
        return QuorlError("The project record could not be " + std::string(done) + " because the disk reported an "
                          "error" + cause + ". Check the disk, then try again.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QuorlError("The project record could not be " + std::string(done) + " because its file is damaged"
                          + cause + ". Quit Quorl and put a copy of " + (file.empty() ? "the record" : file.filename().string())
                          + " back into " + folder + ".");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QuorlError("The project record could not be " + std::string(done) + " because another program is "
                          "using it" + cause + ". Try again in a moment.");
    default:
        return QuorlError(std::string(fault) + message);
    }
}

// What stands at the record's name where that is no regular file, in the
// person's words; none for a file, or for nothing there yet. Of a folder
// SQLite says only that it cannot open the file, which leaves the person
// guessing; a device or a pipe, or a link to one, opens as a database of no
// pages, and SQLite would go on to make journals beside whatever it leads
// to, each failure after sending the person to that place's folder.
std::optional<QuorlError> refusalOfNoRegularFile(const std::filesystem::path &url)
{
    std::error_code unreadable;
    const std::filesystem::file_status status = std::filesystem::status(url, unreadable);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return std::nullopt;
    if (std::filesystem::is_directory(status))
        return QuorlError("Cannot open the record at " + url.string()
            + ": it is a folder, not a file. Quit Quorl and move the folder away to start a new, empty "
              "record, or put a copy of the record in its place.");
    return QuorlError("The project record could not be opened because its file " + url.string()
        + " is not a regular file (a pipe or a device). Quit Quorl and put a copy of the record in "
          "its place, or move it away to start a new, empty record.");
}

// A change made to a record deleted or renamed under the connection would
// be told done and be gone, or kept where Quorl never looks.
QuorlError recordFileMoved(sqlite3 *handle)
{
    const std::filesystem::path file(sqlite3_db_filename(handle, "main"));
    return QuorlError("The project record could not be saved because its file " + file.string()
                      + " was moved or deleted while Quorl had it open. Put " + file.filename().string()
                      + " back into " + file.parent_path().string() + ", or quit Quorl and start it again.");
}

} // namespace

// One compiled statement for the length of a call, taken from the cache or
// compiled afresh. It goes back reset and with its bindings cleared, after a
// failed step too, so the next call with the same text starts clean and no
// reader is left holding a snapshot of the file.
class SQLiteDatabase::Statement {
public:
    Statement(SQLiteDatabase &database, std::string_view sql, const std::vector<SQLValue> &arguments)
        : m_handle(database.m_handle), m_cache(*database.m_statements), m_sql(sql)
    {
        m_statement = m_cache.take(sql);
        // Compiling reads the schema: a damaged or locked file is first met
        // here, and is said as what to do like any other use of the file.
        if (!m_statement
            && sqlite3_prepare_v2(m_handle, sql.data(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            throw failure("Cannot prepare " + std::string(sql) + ": ", "read", m_handle, sqlite3_errmsg(m_handle));
        int position = 1;
        for (const SQLValue &argument : arguments)
            bind(position++, argument);
    }
    ~Statement()
    {
        if (!m_statement)
            return;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_cache.give(m_sql, m_statement);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // A text of only whitespace or comments compiles to no statement, which
    // is done at once.
    int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_DONE; }
    sqlite3_stmt *get() const { return m_statement; }
    std::string errorMessage() const { return sqlite3_errmsg(m_handle); }

private:
    void bind(int position, const SQLValue &argument)
    {
        if (const std::int64_t *number = argument.integer()) {
            sqlite3_bind_int64(m_statement, position, *number);
        } else if (const std::string *text = argument.text()) {
            // Bound with its length, so a text holding a NUL is kept whole.
            sqlite3_bind_text64(m_statement, position, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            sqlite3_bind_null(m_statement, position);
        }
    }

    sqlite3 *m_handle;
    StatementCache &m_cache;
    std::string_view m_sql;
    sqlite3_stmt *m_statement = nullptr;
};

SQLiteDatabase::SQLiteDatabase(const std::filesystem::path &url,
                               const std::function<void(SQLiteDatabase &)> &beforeWriting, PageReads pageReads)
    : m_statements(std::make_unique<StatementCache>(cachedStatements)), m_pageReads(pageReads)
{
    if (url.has_parent_path())
        makeFolders(url.parent_path());
    startSQLiteLibrary();
    if (std::optional<QuorlError> refusal = refusalOfNoRegularFile(url))
        throw *refusal;
    sqlite3 *handle = nullptr;
    // One thread at a time uses the connection, so it takes no mutex of its
    // own: in serialized mode every column read of every row locked one.
    if (sqlite3_open_v2(url.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const std::string message = handle ? sqlite3_errmsg(handle) : "unknown error";
        sqlite3_close_v2(handle);
        throw QuorlError("Cannot open the record at " + url.string() + ": " + message);
    }
    m_handle = handle;
    // SQLite makes the file as open() would; its journals take the file's
    // mode, so it is set before any of them is made.
    keepNoMoreOpenThanItsFolder(url);
    try {
        execute("PRAGMA busy_timeout=3000;");
        if (beforeWriting)
            beforeWriting(*this);
        if (queryText("PRAGMA journal_mode=WAL") != "wal")
            throw QuorlError("The record could not switch to write-ahead logging.");
        if (pageReads == PageReads::throughMapping)
            execute(wholeFileMapping);
        execute("PRAGMA foreign_keys=ON;");
        if (queryInt("PRAGMA foreign_keys") != 1)
            throw QuorlError("The record could not enforce foreign keys.");
        m_journal = databaseJournal(m_handle);
    } catch (...) {
        close();
        throw;
    }
}

void SQLiteDatabase::releaseMappedPages()
{
    if (m_pageReads != PageReads::throughMapping)
        return;
    // SQLite unmaps the file when its mapping's size changes and maps it
    // afresh, untouched, at the next read.
    execute("PRAGMA mmap_size=0;");
    execute(wholeFileMapping);
}

SQLiteDatabase::~SQLiteDatabase()
{
    close();
}

void SQLiteDatabase::close() noexcept
{
    // A statement left unfinalised would keep the connection open as a
    // zombie after sqlite3_close_v2.
    m_statements->clear();
    sqlite3_close_v2(m_handle);
}

void SQLiteDatabase::execute(const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return;
    const std::string message = error ? error : sqlite3_errmsg(m_handle);
    sqlite3_free(error);
    throw failure("Record statement failed: ", "saved", m_handle, message);
}

std::int64_t SQLiteDatabase::run(std::string_view sql, const std::vector<SQLValue> &arguments)
{
    if (m_transactionDepth == 0 && !m_reading)
        prepareChange();
    Statement statement(*this, sql, arguments);
    if (statement.step() != SQLITE_DONE)
        throw failure("Record write failed: ", "saved", m_handle, statement.errorMessage());
    return sqlite3_changes64(m_handle);
}

std::vector<Row> SQLiteDatabase::query(std::string_view sql, const std::vector<SQLValue> &arguments,
                                       std::string_view table)
{
    std::vector<Row> rows;
    forEachRow(sql, arguments, table, [&rows](const Row &row) { rows.push_back(row); });
    return rows;
}

void SQLiteDatabase::forEachRow(std::string_view sql, const std::vector<SQLValue> &arguments, std::string_view table,
                                const std::function<void(const Row &)> &read)
{
    Statement statement(*this, sql, arguments);
    std::optional<Row> row;
    int code = SQLITE_DONE;
    while ((code = statement.step()) == SQLITE_ROW) {
        sqlite3_stmt *const compiled = statement.get();
        const int columns = sqlite3_column_count(compiled);
        if (!row) {
            std::vector<std::string> columnNames;
            columnNames.reserve(std::size_t(columns));
            for (int column = 0; column < columns; ++column)
                columnNames.emplace_back(sqlite3_column_name(compiled, column));
            row.emplace(std::make_shared<const RowColumns>(std::string(table), std::move(columnNames)),
                        std::vector<SQLValue>(std::size_t(columns)));
        }
        // Each text goes into the room its column's text took in the row
        // before, so a long result costs no allocation per cell.
        std::vector<SQLValue> &cells = row->m_cells;
        for (int column = 0; column < columns; ++column) {
            SQLValue &cell = cells[std::size_t(column)];
            // The column's value is reached once and read directly, rather
            // than through a checked call for its type, text and length each.
            // Such unprotected values are safe with the connection used by
            // one thread at a time.
            sqlite3_value *const value = sqlite3_column_value(compiled, column);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                cell = SQLValue(std::int64_t(sqlite3_value_int64(value)));
                break;
            case SQLITE_TEXT:
                cell.assignText(std::string_view(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                                 std::size_t(sqlite3_value_bytes(value))));
                break;
            case SQLITE_NULL:
                cell = SQLValue();
                break;
            default:
                throw QuorlError(std::string(table) + "." + row->columnNames()[std::size_t(column)]
                                 + " holds a value type the record does not use.");
            }
        }
        read(*row);
    }
    if (code != SQLITE_DONE)
        throw failure("Record read failed: ", "read", m_handle, statement.errorMessage());
}

void SQLiteDatabase::forEachCells(std::string_view sql, const std::vector<SQLValue> &arguments,
                                  std::string_view table, const std::function<void(const RowCells &)> &read)
{
    Statement statement(*this, sql, arguments);
    RowCells cells(statement.get(), table);
    int code = SQLITE_DONE;
    while ((code = statement.step()) == SQLITE_ROW) {
        cells.take();
        read(cells);
    }
    if (code != SQLITE_DONE)
        throw failure("Record read failed: ", "read", m_handle, statement.errorMessage());
}

std::optional<std::int64_t> SQLiteDatabase::queryInt(std::string_view sql, const std::vector<SQLValue> &arguments)
{
    const std::vector<Row> rows = query(sql, arguments, "query");
    if (rows.empty() || rows.front().cells().size() != 1)
        return std::nullopt;
    if (const std::int64_t *number = rows.front().cells().front().integer())
        return *number;
    return std::nullopt;
}

std::optional<std::string> SQLiteDatabase::queryText(std::string_view sql)
{
    const std::vector<Row> rows = query(sql, {}, "query");
    if (rows.empty() || rows.front().cells().size() != 1)
        return std::nullopt;
    if (const std::string *text = rows.front().cells().front().text())
        return *text;
    return std::nullopt;
}

ChangeMark SQLiteDatabase::changeMark()
{
    return {m_changesBeforeRenewal + std::int64_t(sqlite3_total_changes64(m_handle)),
            queryInt("PRAGMA data_version").value_or(-1)};
}

void SQLiteDatabase::runTransaction(const std::function<void()> &body)
{
    if (m_reading)
        throw QuorlError("A change of the record cannot begin inside a read of it.");
    if (m_transactionDepth >= 1)
        runNested(body);
    else
        runOutermost(body);
}

void SQLiteDatabase::runOutermost(const std::function<void()> &body)
{
    prepareChange();
    execute("BEGIN IMMEDIATE;");
    m_transactionDepth = 1;
    m_rolledBackChanges = 0;
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_handle);
    try {
        body();
    } catch (...) {
        m_transactionDepth = 0;
        executeIgnoringFailure("ROLLBACK;");
        throw;
    }
    m_transactionDepth = 0;
    try {
        execute("COMMIT;");
    } catch (...) {
        executeIgnoringFailure("ROLLBACK;");
        throw;
    }
    if (sqlite3_total_changes64(m_handle) - changesBefore > m_rolledBackChanges)
        m_committed();
}

void SQLiteDatabase::runReading(const std::function<void()> &body)
{
    if (m_reading || m_transactionDepth >= 1) {
        body();
        return;
    }
    execute("BEGIN DEFERRED;");
    m_reading = true;
    try {
        body();
    } catch (...) {
        m_reading = false;
        executeIgnoringFailure("ROLLBACK;");
        throw;
    }
    m_reading = false;
    try {
        execute("COMMIT;");
    } catch (...) {
        executeIgnoringFailure("ROLLBACK;");
        throw;
    }
}

void SQLiteDatabase::runNested(const std::function<void()> &body)
{
    // Savepoint names are fixed texts numbered by depth; nothing from
    // outside reaches them.
    const std::string savepoint = "nested_" + std::to_string(m_transactionDepth);
    execute("SAVEPOINT " + savepoint + ";");
    ++m_transactionDepth;
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_handle);
    const std::int64_t rolledBackBefore = m_rolledBackChanges;
    try {
        body();
    } catch (...) {
        --m_transactionDepth;
        executeIgnoringFailure("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint + ";");
        // Everything since the savepoint is gone, including what inner
        // savepoints already counted as rolled back.
        m_rolledBackChanges = rolledBackBefore + (sqlite3_total_changes64(m_handle) - changesBefore);
        throw;
    }
    --m_transactionDepth;
    execute("RELEASE " + savepoint + ";");
}

bool SQLiteDatabase::fileMoved() const
{
    return databaseFileMoved(m_handle);
}

bool SQLiteDatabase::journalReplaced() const
{
    return databaseJournalReplaced(m_handle, m_journal);
}

void SQLiteDatabase::prepareChange()
{
    if (fileMoved())
        throw recordFileMoved(m_handle);
    // A file made new has no log until its first change is written.
    if (!m_journal)
        m_journal = databaseJournal(m_handle);
    else if (journalReplaced())
        renewJournal();
}

void SQLiteDatabase::renewJournal()
{
    if (checkpointWholly(m_handle) != SQLITE_OK)
        throw failure("Record statement failed: ", "saved", m_handle, sqlite3_errmsg(m_handle));
    // Opened while this connection still holds the file, the new one takes
    // the emptied log's index as it is, so whatever stands at the log's name
    // is written over from its start; the old connection then closes as one
    // of several, which leaves the files as they are.
    SQLiteDatabase renewed(sqlite3_db_filename(m_handle, "main"), {}, m_pageReads);
    m_changesBeforeRenewal += std::int64_t(sqlite3_total_changes64(m_handle));
    std::swap(m_handle, renewed.m_handle);
    std::swap(m_statements, renewed.m_statements);
    std::swap(m_journal, renewed.m_journal);
}

void SQLiteDatabase::executeIgnoringFailure(const std::string &sql)
{
    sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, nullptr);
}

} // namespace quorl
