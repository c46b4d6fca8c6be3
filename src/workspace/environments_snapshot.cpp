#include "workspace/environment_disk.h"

#include "record/finding.h"
#include "record/project_store.h"

namespace quorl {

QCoro::Task<std::optional<Date>> EnvironmentsSnapshot::proven(std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform([](StoreSession &session) {
        std::optional<Date> latest;
        for (const Finding &finding : session.list<Finding>())
            if (finding.status == FindingStatus::done && finding.what == isolationProof
                && finding.where == "environments" && finding.doneAt && (!latest || *finding.doneAt > *latest))
                latest = finding.doneAt;
        return latest;
    });
    co_return co_await std::move(reading);
}

} // namespace quorl
