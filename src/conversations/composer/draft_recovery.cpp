#include "conversations/composer/draft_recovery.h"

#include <algorithm>

namespace quorl {

DraftRecovery DraftRecovery::of(const std::optional<std::string> &localStateError, bool localStateUnreadable,
                                const std::vector<StoredComposerAttachment> &missingDraftAttachments)
{
    DraftRecovery recovery;
    if (localStateError)
        recovery.problem = Problem{*localStateError, localStateUnreadable ? "Reload saved draft" : "Retry save"};
    recovery.missing = missingDraftAttachments;
    return recovery;
}

std::vector<StoredComposerAttachment> DraftRecovery::removing(std::vector<StoredComposerAttachment> missing,
                                                              const std::string &id)
{
    std::erase_if(missing, [&](const StoredComposerAttachment &entry) { return entry.id == id; });
    return missing;
}

} // namespace quorl
