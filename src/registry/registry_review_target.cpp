#include "registry/registry_review_target.h"

#include "governance/governance_store.h"

namespace quorl {

RegistryReviewTarget RegistryReviewTarget::forInstallLink(const std::filesystem::path &project, const std::string &id)
{
    RegistryReviewTarget target{std::nullopt, id};
    try {
        for (const GovernanceItem &item : GovernanceStore(project, GovernanceKind::patterns).list().items) {
            if (item.registryID == id) {
                target.item = item;
                break;
            }
        }
    } catch (const std::exception &) {
        // An unlistable library still lets the person review the pattern.
    }
    return target;
}

} // namespace quorl
