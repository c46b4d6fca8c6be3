#include "workspace/environment_disk.h"

#include "record/project_store.h"
#include "record/setup/finding.h"

namespace quorl {

const std::string EnvironmentsSnapshot::proveRequest =
    "Prove isolation, the part Quorl cannot check itself: Quorl has just made two throwaway environments, run the "
    "setup in each, compared their ports, stack and simulator, closed both and recorded the result on Home. Now run "
    "the project's tests in one worktree while another shows on a surface, and check neither reaches the other's "
    "resources or the project checkout's. If they do not, record it with finding (kind optimisation, what "
    "\u201CIsolation proven\u201D, where \u201Cenvironments\u201D) and mark it done with finding_done; if they do, "
    "record what they share as a cleanup finding.";

std::optional<Date> EnvironmentsSnapshot::proven(StoreSession &session)
{
    std::optional<Date> latest;
    for (const Finding &finding : session.list<Finding>())
        if (finding.status == FindingStatus::done && finding.what == isolationProof && finding.where == "environments"
            && finding.doneAt && (!latest || *finding.doneAt > *latest))
            latest = finding.doneAt;
    return latest;
}

QCoro::Task<std::optional<Date>> EnvironmentsSnapshot::proven(std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform([](StoreSession &session) { return proven(session); });
    co_return co_await std::move(reading);
}

} // namespace quorl
