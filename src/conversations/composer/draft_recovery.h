#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What a conversation's composer area says when its local state could not
// be saved or read, and which saved attachments are gone. Empty when all
// is well.
struct DraftRecovery {
    struct Problem {
        std::string text;
        // "Reload saved draft" for an unreadable saved draft, otherwise
        // "Retry save".
        std::string action;

        bool operator==(const Problem &) const = default;
    };

    static constexpr const char *missingText
        = "Some saved attachments are missing. Reattach or remove them before sending.";

    std::optional<Problem> problem;
    std::vector<StoredComposerAttachment> missing;

    bool operator==(const DraftRecovery &) const = default;

    bool isEmpty() const { return !problem && missing.empty(); }

    static DraftRecovery of(const std::optional<std::string> &localStateError, bool localStateUnreadable,
                            const std::vector<StoredComposerAttachment> &missingDraftAttachments);
    // The list without every entry of that id; the others keep their order.
    static std::vector<StoredComposerAttachment> removing(std::vector<StoredComposerAttachment> missing,
                                                          const std::string &id);
};

} // namespace quorl
