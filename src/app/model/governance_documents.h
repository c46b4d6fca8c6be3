#pragma once

#include "governance/governance_document.h"

#include <filesystem>
#include <memory>

namespace quorl {

class AppModel;

// The edit buffer of one document window, tied into the process: its
// session joins the set that navigation, project opening and the quit guard
// consult while it holds unsaved edits, and each save rewrites the README
// table of principles through the one record of library changes.
std::unique_ptr<GovernanceDocument> openGovernanceDocument(AppModel &model, std::filesystem::path project,
                                                           GovernanceItem item, GovernanceDocument::EditTest canEdit,
                                                           QObject *parent = nullptr);

} // namespace quorl
