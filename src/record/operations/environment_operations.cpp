#include "record/operations/environment_operations.h"

#include "core/quorl_error.h"
#include "record/operations/event_recording.h"
#include "record/vocabulary/one_line.h"
#include "record/store_session.h"
#include "record/queries/work_queries.h"

namespace quorl {

Environment insertEnvironment(StoreSession &session, Environment environment,
                              const std::function<std::optional<std::string>(std::int64_t index)> &ports)
{
    return session.transaction([&] {
        environment.index = lowestFreeEnvironmentIndex(session);
        if (ports)
            environment.ports = ports(environment.index);
        return session.insertRow(environment);
    });
}

Environment closeEnvironment(StoreSession &session, const QUuid &environmentID,
                             std::optional<std::int64_t> diskReturnedKB, const std::string &detail)
{
    return session.transaction([&] {
        Environment environment = session.require<Environment>(environmentID);
        if (environment.status == EnvironmentStatus::removed)
            throw QuorlError("Environment " + std::to_string(environment.index) + " is already closed.");
        if (diskReturnedKB && *diskReturnedKB < 0)
            throw QuorlError("Disk returned is not negative.");
        environment.status = EnvironmentStatus::removed;
        environment.closedAt = session.now();
        environment.diskReturnedKB = diskReturnedKB;
        Environment stored = session.updateRow(environment);
        recordEvent(session, EventKind::environmentClosed, EventSubjectKind::environment, environmentID, std::nullopt,
                    oneLine(detail));
        return stored;
    });
}

} // namespace quorl
