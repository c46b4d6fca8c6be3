#include "app/model/governance_documents.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "governance/governance_updates.h"

namespace quorl {

std::unique_ptr<GovernanceDocument> openGovernanceDocument(AppModel &model, std::filesystem::path project,
                                                           GovernanceItem item, GovernanceDocument::EditTest canEdit,
                                                           QObject *parent)
{
    GovernanceDocument::AfterSave afterSave;
    // The record of changes lives as long as the process; the buffer may go
    // with its window first.
    if (GovernanceUpdates *updates = model.services().governanceUpdates.get())
        afterSave = [updates](const GovernanceStore &store) { updates->sync(store); };
    return std::make_unique<GovernanceDocument>(std::move(project), std::move(item), model.services().clock,
                                                model.shared().dirtyGovernanceEditors, std::move(canEdit),
                                                std::move(afterSave), parent);
}

} // namespace quorl
