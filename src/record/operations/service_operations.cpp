#include "record/project_store.h"

#include "core/quorl_error.h"
#include "record/setup/service.h"

namespace quorl {
namespace {

std::vector<Service> selectServices(StoreSession &session, std::string_view condition, std::string_view order,
                                    const std::vector<SQLValue> &values)
{
    const std::string sql = "SELECT * FROM services WHERE deleted_at IS NULL AND (" + std::string(condition)
        + ") ORDER BY " + std::string(order);
    return session.select<Service>(sql, values);
}

std::vector<Service> running(StoreSession &session)
{
    return selectServices(session, "stopped_at IS NULL", "started_at, rowid", {});
}

bool runsIn(const Service &service, const QUuid &environmentID, const std::string &path)
{
    return service.environmentID == environmentID || service.cwd == path || service.cwd.starts_with(path + "/");
}

} // namespace

QCoro::Task<Service> ProjectStore::registerService(Service service)
{
    return transaction([service = std::move(service)](StoreSession &session) mutable {
        service.startedAt = session.now();
        service.stoppedAt.reset();
        // A service registered again under the same name and directory
        // replaces the one before it.
        const std::vector<Service> earlier = selectServices(
            session, "stopped_at IS NULL AND name = ? AND cwd = ?", "created_at, id", {service.name, service.cwd});
        for (Service stale : earlier) {
            stale.stoppedAt = session.now();
            session.updateRow(stale);
        }
        return session.insertRow(service);
    });
}

QCoro::Task<Service> ProjectStore::serviceStarted(QUuid id, std::int64_t pid, std::optional<std::string> logPath)
{
    return transaction([id, pid, logPath = std::move(logPath)](StoreSession &session) {
        Service service = session.require<Service>(id);
        if (service.stoppedAt)
            throw QuorlError("Service \u2018" + service.name + "\u2019 was already stopped.");
        service.pid = pid;
        if (logPath)
            service.logPath = logPath;
        return session.updateRow(service);
    });
}

QCoro::Task<Service> ProjectStore::stopService(QUuid id)
{
    return transaction([id](StoreSession &session) {
        Service service = session.require<Service>(id);
        if (service.stoppedAt)
            return service;
        service.stoppedAt = session.now();
        return session.updateRow(service);
    });
}

QCoro::Task<std::vector<Service>> ProjectStore::runningServices()
{
    return perform([](StoreSession &session) { return running(session); });
}

QCoro::Task<std::vector<Service>> ProjectStore::runningServices(QUuid environmentID, std::string path)
{
    return perform([environmentID, path = std::move(path)](StoreSession &session) {
        std::vector<Service> services = running(session);
        std::erase_if(services, [&](const Service &service) { return !runsIn(service, environmentID, path); });
        return services;
    });
}

QCoro::Task<std::vector<Service>> ProjectStore::services(QUuid conversationID)
{
    return perform([conversationID](StoreSession &session) {
        return selectServices(session, "conversation_id = ?", "started_at, rowid", {sqlUUID(conversationID)});
    });
}

} // namespace quorl
