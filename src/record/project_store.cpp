#include "record/project_store.h"

#include "core/files/database_set_aside.h"
#include "core/notification_hub.h"
#include "core/quorl_error.h"
#include "record/database/migration_runner.h"
#include "record/database/project_identity.h"
#include "record/database/schema.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace quorl {

// Turns changing commits on the store's executor into one announcement per
// burst on the main thread. The connection's callback holds the feed; the
// feed refers to the store and the hub only weakly: work in flight at the
// quit may hold the store, and commit, after the hub is gone. The
// announcement is posted through the application, which outlives both.
class ProjectStore::ChangeFeed : public std::enable_shared_from_this<ChangeFeed> {
public:
    explicit ChangeFeed(NotificationHub &hub) : m_hub(&hub) {}

    void setStore(ProjectStore *store) { m_store = store; }

    void announce()
    {
        {
            std::lock_guard lock(m_mutex);
            if (std::exchange(m_pending, true))
                return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [feed = shared_from_this()] { feed->post(); },
                                  Qt::QueuedConnection);
    }

private:
    // The flag is cleared before posting, so a commit made while observers
    // run schedules an announcement of its own.
    void post()
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending = false;
        }
        if (m_hub)
            m_hub->post(didChange, m_store.data());
    }

    // Made with the store and read only on the main thread.
    const QPointer<NotificationHub> m_hub;
    QPointer<ProjectStore> m_store;
    std::mutex m_mutex;
    bool m_pending = false;
};

std::filesystem::path ProjectStore::databaseURL(const std::filesystem::path &stateDirectory, const QUuid &projectID)
{
    return stateDirectory / "projects" / projectID.toString(QUuid::WithoutBraces).toLower().toStdString()
        / "record.sqlite";
}

std::shared_ptr<ProjectStore> ProjectStore::open(const std::filesystem::path &projectRoot,
                                                 const std::filesystem::path &stateDirectory, NotificationHub &hub,
                                                 const Clock &clock)
{
    return std::make_shared<ProjectStore>(openFile(projectRoot, stateDirectory), hub, clock);
}

ProjectStore::OpenedFile ProjectStore::openFile(
    const std::filesystem::path &projectRoot, const std::filesystem::path &stateDirectory)
{
    return fileOf(stateDirectory, ProjectIdentity::ensure(projectRoot));
}

ProjectStore::OpenedFile ProjectStore::fileOf(const std::filesystem::path &stateDirectory, const QUuid &projectID)
{
    OpenedFile opened{projectID, databaseURL(stateDirectory, projectID), std::nullopt, nullptr};
    // The lost file goes aside first, so that the database opens where it was.
    opened.setAside = setAsideIfLost(opened.url);
    opened.database = openRecord(opened.url);
    return opened;
}

ProjectStore::ProjectStore(
    const std::filesystem::path &stateDirectory, const QUuid &projectID, NotificationHub &hub, const Clock &clock)
    : ProjectStore(fileOf(stateDirectory, projectID), hub, clock)
{
}

ProjectStore::ProjectStore(OpenedFile opened, NotificationHub &hub, const Clock &clock)
    : m_projectID(opened.projectID), m_url(std::move(opened.url)), m_setAside(std::move(opened.setAside)),
      m_database(std::move(opened.database)), m_feed(std::make_shared<ChangeFeed>(hub)), m_session(*m_database, clock)
{
    m_database->setCommitted([feed = m_feed] { feed->announce(); });
    m_feed->setStore(this);
}

ProjectStore::~ProjectStore() = default;

std::optional<std::string> ProjectStore::setAsideIfLost(const std::filesystem::path &url)
{
    constexpr const char *notShown = " and a new, empty record was started: the project's items, epics and stories "
                                     "are not shown. To bring them back, quit Quorl and put ";
    if (databaseJournalLeftAlone(url)) {
        std::filesystem::path journal;
        try {
            journal = setJournalAside(url);
        } catch (const std::filesystem::filesystem_error &failed) {
            throw QuorlError("The record is missing and its journal could not be moved aside: "
                             + failed.code().message() + ".");
        }
        return "The project's record " + url.string() + " was missing and its journal was left beside it, so the "
               + "journal was kept as " + journal.filename().string() + notShown + "the record in its place, with "
               + journal.filename().string() + " beside it as " + url.filename().string() + "-wal.";
    }
    if (!databaseLostItsContent(url))
        return std::nullopt;
    std::filesystem::path aside;
    try {
        aside = setDatabaseAside(url);
    } catch (const std::filesystem::filesystem_error &failed) {
        throw QuorlError("The file is empty and could not be moved aside: " + failed.code().message() + ".");
    }
    return "The project's record " + url.string() + " was an empty file, so it was kept as "
           + aside.filename().string() + notShown + "a copy of the record in its place.";
}

std::unique_ptr<SQLiteDatabase> ProjectStore::openRecord(const std::filesystem::path &url)
{
    // A record from a newer build, or another program's database, is
    // refused before the connection writes anything, so it stays exactly as
    // it was left.
    std::error_code unreadable;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(url, unreadable));
    try {
        auto database = std::make_unique<SQLiteDatabase>(
            url,
            [](SQLiteDatabase &opened) {
                refuseNewerRecord(opened, Schema::migrations().size());
                refuseForeignDatabase(opened);
            },
            PageReads::throughMapping);
        migrate(*database);
        return database;
    } catch (...) {
        // A record made now that could not get a byte of its own, on a full
        // disk say, goes again: the next start would take the empty file for
        // a record that lost its content and tell the person to restore it.
        if (!existed && databaseLostItsContent(url))
            std::filesystem::remove(url, unreadable);
        throw;
    }
}

void ProjectStore::migrate(SQLiteDatabase &database)
{
    runMigrations(database, Schema::migrations(), Schema::rebuildsReferencedTables);
}

} // namespace quorl
