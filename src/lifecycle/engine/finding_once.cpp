#include "lifecycle/engine/lifecycle_engine.h"

#include "record/operations/finding_operations.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/store_session.h"

namespace quorl {

// The look and the write are one transaction, so two passes that meet the
// same thing at once still leave one finding. Only what and where are
// compared: a later look with another reason is the same finding, and one
// the person dismissed stays dismissed.
QCoro::Task<std::optional<Finding>> LifecycleEngine::recordFindingOnce(EngineRecord store, std::string what,
                                                                       std::string why, std::string where)
{
    auto recording = store->transaction([what, why, where](StoreSession &session) -> std::optional<Finding> {
        for (const FindingStatus status :
             {FindingStatus::open, FindingStatus::proposed, FindingStatus::done, FindingStatus::dismissed})
            for (const Finding &finding : findings(session, status))
                if (finding.what == what && finding.where == where)
                    return std::nullopt;
        return quorl::recordFinding(session, FindingKind::cleanup, what, why, where, std::nullopt);
    });
    co_return co_await std::move(recording);
}

} // namespace quorl
