#pragma once

#include "core/processes/serial_executor.h"
#include "core/time/clock.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorl {

class NotificationHub;
struct Service;

// One project's lifecycle record. The store owns its SQLite connection and
// runs every use of it on its own serial executor, one job at a time.
//
// Opening is synchronous on the caller's thread: the project id file, the
// connection, the migration ladder to `schemaVersion`, and only then the
// change announcement, so migrations announce nothing. After every burst of
// changing commits, "ProjectStore.didChange" is posted once on the main
// thread through the hub, with the store as sender (null when the store is
// gone by then).
//
// From the main thread:
//     auto store = ProjectStore::open(root, stateDirectory, hub);
//     Note saved = co_await store->insert(note);               // own transaction
//     std::optional<Note> again = co_await store->fetch<Note>(saved.id);
//     std::vector<Note> live = co_await store->list<Note>();
//     co_await store->update(changed);
//     co_await store->remove<Note>(saved.id);                  // soft delete
//     co_await store->transaction([=](StoreSession &session) { ...several row writes... });
//
// A job must not hold the store's shared pointer; whoever calls keeps the
// store alive until the awaited call returns. The hub must outlive it.
class ProjectStore : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view didChange = "ProjectStore.didChange";
    static constexpr int schemaVersion = 38;

    // <state directory>/projects/<project id in lower case>/record.sqlite
    static std::filesystem::path databaseURL(const std::filesystem::path &stateDirectory, const QUuid &projectID);

    // Reads or creates the project id file, then opens the store for it.
    static std::shared_ptr<ProjectStore> open(const std::filesystem::path &projectRoot,
                                              const std::filesystem::path &stateDirectory, NotificationHub &hub,
                                              const Clock &clock = SystemClock::shared());

    // The record's file opened and migrated, before any store holds it.
    // Opening may wait for another program that holds the file, so it may
    // run on any thread; it reaches neither the hub nor the clock, which
    // the store made of it on the main thread is given.
    struct OpenedFile {
        QUuid projectID;
        std::filesystem::path url;
        std::optional<std::string> setAside;
        std::unique_ptr<SQLiteDatabase> database;
    };
    // Reads or creates the project id file, then opens its record's file.
    static OpenedFile openFile(const std::filesystem::path &projectRoot, const std::filesystem::path &stateDirectory);

    ProjectStore(const std::filesystem::path &stateDirectory, const QUuid &projectID, NotificationHub &hub,
                 const Clock &clock = SystemClock::shared());
    ProjectStore(OpenedFile opened, NotificationHub &hub, const Clock &clock = SystemClock::shared());
    ~ProjectStore() override;

    // Fixed at construction; readable from any thread.
    const QUuid &projectID() const { return m_projectID; }
    const std::filesystem::path &url() const { return m_url; }
    // What was said of a record file found with no bytes at all, or missing
    // beside its journal, which SQLite would have taken for a new, empty
    // record without a word, deleting the journal: the file or the journal
    // was kept aside and a new record made in its place.
    const std::optional<std::string> &setAside() const { return m_setAside; }

    // The clock cut to whole milliseconds, the instant the record holds for
    // it. Safe on any thread.
    Date now() const { return m_session.now(); }

    // Runs `body(StoreSession &)` on the store's executor.
    template<typename F>
    QCoro::Task<std::invoke_result_t<F &, StoreSession &>> perform(F body)
    {
        using R = std::invoke_result_t<F &, StoreSession &>;
        return m_executor.run<R>([this, body = std::move(body)]() mutable -> R { return body(m_session); });
    }

    // Runs `body(StoreSession &)` in one transaction on the store's executor.
    template<typename F>
    QCoro::Task<std::invoke_result_t<F &, StoreSession &>> transaction(F body)
    {
        return perform([body = std::move(body)](StoreSession &session) mutable {
            return session.transaction([&] { return body(session); });
        });
    }

    // The record operations on the executor; like StoreSession's, they are
    // made once per record type (record/store_operations.h).
    template<RecordType T>
    QCoro::Task<std::optional<T>> fetch(QUuid id, bool includeDeleted = false);
    template<RecordType T>
    QCoro::Task<std::vector<T>> list(bool includeDeleted = false);
    template<RecordType T>
    QCoro::Task<T> insert(T record);
    template<RecordType T>
    QCoro::Task<T> update(T record);
    template<RecordType T>
    QCoro::Task<void> remove(QUuid id);

    // Services that agents start. Registering stops the running service of
    // the same name and directory and starts the new one at the store's
    // time; stopping a stopped service changes nothing.
    QCoro::Task<Service> registerService(Service service);
    QCoro::Task<Service> serviceStarted(QUuid id, std::int64_t pid, std::optional<std::string> logPath);
    QCoro::Task<Service> stopService(QUuid id);
    QCoro::Task<std::vector<Service>> runningServices();
    // The running services of the environment, or whose directory is `path`
    // or lies under it, compared as plain text.
    QCoro::Task<std::vector<Service>> runningServices(QUuid environmentID, std::string path);
    // Every service the conversation registered, stopped ones included.
    QCoro::Task<std::vector<Service>> services(QUuid conversationID);

private:
    class ChangeFeed;

    static OpenedFile fileOf(const std::filesystem::path &stateDirectory, const QUuid &projectID);
    static std::optional<std::string> setAsideIfLost(const std::filesystem::path &url);
    static std::unique_ptr<SQLiteDatabase> openRecord(const std::filesystem::path &url);
    static void migrate(SQLiteDatabase &database);

    const QUuid m_projectID;
    const std::filesystem::path m_url;
    // Set aside before the database was opened where the lost file was.
    const std::optional<std::string> m_setAside;
    std::unique_ptr<SQLiteDatabase> m_database;
    std::shared_ptr<ChangeFeed> m_feed;
    StoreSession m_session;
    // Last, so it is stopped first: queued jobs still find the connection.
    SerialExecutor m_executor;
};

} // namespace quorl
