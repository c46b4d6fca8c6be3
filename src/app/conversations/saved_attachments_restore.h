#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorl {

class ConversationRuntime;

// Brings a saved local state's attachments back, the draft's and those of
// the messages in flight (by message id), their files (up to 32 MB each)
// read off the main thread: a conversation loads without the window waiting
// for them. Until they arrive the runtime keeps their references in
// `restoringDraftAttachments()` and `restoringSentAttachments`, which every
// save writes, so a save meanwhile keeps them, and the draft's count as
// staging. The draft's come before any attachment staged meanwhile; those
// whose files no longer load are listed as missing. A later restore of the
// same runtime supersedes one still reading.
void restoreSavedAttachments(std::vector<StoredComposerAttachment> draft,
                             std::map<std::string, std::vector<StoredComposerAttachment>> sent,
                             const std::filesystem::path &attachmentsDirectory, ConversationRuntime &runtime);

} // namespace quorl
