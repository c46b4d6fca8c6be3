#include "lifecycle/engine/snapshot/record_read_beside.h"

#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "lifecycle/engine/snapshot/pool_shared_run.h"
#include "record/database/sqlite_database.h"
#include "record/row.h"
#include "record/store_session.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

namespace {

// The file of the connection's main database; none for one in memory or a
// temporary one.
std::optional<std::string> mainFile(SQLiteDatabase &database)
{
    for (const Row &row : database.query("PRAGMA database_list", {}, "database_list"))
        if (row.text("name") == "main") {
            const std::optional<std::string> file = row.optionalText("file");
            return file && !file->empty() ? file : std::nullopt;
        }
    return std::nullopt;
}

// Through a mapping every connection keeps the pages it touched, its own
// copy among the process's pages, and a read shared out touches most of the
// file. For a record of a few tens of megabytes that costs little and the
// mapping reads faster; past that the copies would outgrow everything else,
// so the connections beside copy what they read and the pages mapped for a
// read are let go of at its end.
constexpr std::uintmax_t largeRecordBytes = 48ull * 1024 * 1024;

bool isLargeRecord(const std::string &file)
{
    std::error_code unknown;
    const std::uintmax_t bytes = std::filesystem::file_size(file, unknown);
    return !unknown && bytes > largeRecordBytes;
}

// Whether the read transaction ended.
bool endReading(SQLiteDatabase &database) noexcept
{
    try {
        database.execute("COMMIT;");
        return true;
    } catch (const QuorlError &) {
        // A read transaction holds nothing to keep; a failed end leaves the
        // connection to end it with its next statement.
        return false;
    }
}

void releaseMappedPagesIgnoringFailure(SQLiteDatabase &database) noexcept
{
    try {
        database.releaseMappedPages();
    } catch (const QuorlError &) {
        // The pages stay mapped until the next release or the close.
    }
}

// A kept connection goes back only once it reads nothing any more: one
// left inside its read transaction would hold an old state for the next.
void keepIfDone(StoreSession &owner, std::unique_ptr<SQLiteDatabase> beside) noexcept
{
    if (endReading(*beside))
        owner.keepReaderBeside(std::move(beside));
}

// The connections beside the session's own: those the last read gave
// back, and new ones for the rest, opened at once on pool threads, each
// with the schema read before the reading starts, so that none parses it
// while the others wait.
std::vector<std::unique_ptr<SQLiteDatabase>> connectionsBeside(StoreSession &session, const std::string &file,
                                                               std::size_t count, PageReads reads)
{
    std::vector<std::unique_ptr<SQLiteDatabase>> beside(count);
    // One kept from while the record read otherwise is closed.
    for (std::unique_ptr<SQLiteDatabase> &kept : beside)
        while ((kept = session.takeReaderBeside()) && kept->pageReads() != reads) {
        }
    runSharedWithPool(count, 1, [&beside, &file, reads](std::size_t index) {
        if (beside[index])
            return;
        beside[index] = std::make_unique<SQLiteDatabase>(file, nullptr, reads);
        beside[index]->queryInt("SELECT count(*) FROM sqlite_master");
    });
    return beside;
}

} // namespace

std::unique_ptr<RecordReadBeside> RecordReadBeside::open(StoreSession &session, std::size_t connections)
{
    SQLiteDatabase &own = session.database();
    // A connection opened by the name of a record moved away under the
    // session would make a new, empty record there and read nothing; the
    // session reads alone, from the file it holds.
    if (own.transactionDepth() != 0 || connections == 0 || own.fileMoved())
        return nullptr;
    std::vector<std::unique_ptr<SQLiteDatabase>> beside;
    bool largeRecord = false;
    bool ownReading = false;
    try {
        const std::optional<std::string> file = mainFile(own);
        if (!file)
            return nullptr;
        largeRecord = isLargeRecord(*file);
        beside = connectionsBeside(
            session, *file, connections, largeRecord ? PageReads::copied : PageReads::throughMapping);
        // Another connection's commit moves the data version a connection
        // sees. The others start reading after the first look at it and
        // before the session's own read transaction starts; when the version
        // is the same at both ends, nothing was committed between, and all
        // of them read the same state. A kept connection starts a read
        // transaction of its own, so it reads the state as it is now, as a
        // new one does.
        const std::optional<std::int64_t> before = own.queryInt("PRAGMA data_version");
        for (const std::unique_ptr<SQLiteDatabase> &other : beside) {
            other->execute("BEGIN;");
            other->queryInt("SELECT count(*) FROM sqlite_master");
        }
        own.execute("BEGIN;");
        ownReading = true;
        const std::optional<std::int64_t> after = own.queryInt("PRAGMA data_version");
        if (!before || before != after) {
            endReading(own);
            for (std::unique_ptr<SQLiteDatabase> &other : beside)
                keepIfDone(session, std::move(other));
            return nullptr;
        }
    } catch (const QuorlError &) {
        // A connection that failed here is not kept.
        if (ownReading)
            endReading(own);
        return nullptr;
    } catch (const std::filesystem::filesystem_error &) {
        return nullptr;
    }
    return std::unique_ptr<RecordReadBeside>(new RecordReadBeside(session, std::move(beside), largeRecord));
}

std::size_t RecordReadBeside::sharedConnections()
{
    // Eight read the tiles of a large Surfaces page in two thirds of the
    // time four took; more add to what every statement costs.
    return std::size_t(std::clamp(QThread::idealThreadCount(), 2, 8));
}

RecordReadBeside::RecordReadBeside(
    StoreSession &owner, std::vector<std::unique_ptr<SQLiteDatabase>> beside, bool largeRecord)
    : m_owner(owner), m_largeRecord(largeRecord), m_beside(std::move(beside))
{
    // Their reads never ask the time.
    for (const std::unique_ptr<SQLiteDatabase> &other : m_beside)
        m_sessions.push_back(std::make_unique<StoreSession>(*other, SystemClock::shared()));
}

void RecordReadBeside::readParts(std::size_t parts,
                                 const std::function<void(StoreSession &reading, std::size_t part)> &read)
{
    std::vector<std::exception_ptr> errors(parts);
    std::atomic<std::size_t> next{0};
    runSharedWithPool(count() + 1, 1, [&](std::size_t side) {
        StoreSession &reading = side == 0 ? m_owner : session(side - 1);
        for (std::size_t part = next++; part < parts; part = next++) {
            try {
                read(reading, part);
            } catch (...) {
                errors[part] = std::current_exception();
            }
        }
    });
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

void RecordReadBeside::readParts(StoreSession &session, RecordReadBeside *beside, std::size_t parts,
                                 const std::function<void(StoreSession &reading, std::size_t part)> &read)
{
    if (beside && parts > 1) {
        beside->readParts(parts, read);
        return;
    }
    for (std::size_t part = 0; part < parts; ++part)
        read(session, part);
}

RecordReadBeside::~RecordReadBeside()
{
    m_sessions.clear();
    // A read shared out over a large record touched much of it; the pages
    // mapped for it would stay in the process until the connections close,
    // while the next read maps again only those it needs, from the system's
    // cache. A connection kept from while the record was small maps too.
    for (std::unique_ptr<SQLiteDatabase> &other : m_beside) {
        if (!endReading(*other))
            continue;
        if (m_largeRecord)
            releaseMappedPagesIgnoringFailure(*other);
        m_owner.keepReaderBeside(std::move(other));
    }
    if (endReading(m_owner.database()) && m_largeRecord)
        releaseMappedPagesIgnoringFailure(m_owner.database());
}

} // namespace quorl
