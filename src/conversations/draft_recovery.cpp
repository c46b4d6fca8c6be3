#include "conversations/draft_recovery.h"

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

std::string draftVersionRefusal(std::optional<std::int64_t> version)
{
    if (version && *version > 1)
        return "This draft was saved by a newer native app.";
    if (version)
        return "This draft file has format version " + std::to_string(*version)
            + ", which no native app writes, so it was not read.";
    return "This draft file's format version is not a whole number, so it was not read.";
}

} // namespace quorl
