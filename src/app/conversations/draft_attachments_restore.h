#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <filesystem>
#include <vector>

namespace quorl {

class ConversationRuntime;

// Brings a saved draft's attachments back, their files (up to 32 MB each)
// read off the main thread: a conversation loads without the window
// waiting for them. Until they arrive the runtime counts them as staging and
// keeps their references in `restoringDraftAttachments`, which every save
// writes, so a save meanwhile keeps them. They come before any attachment
// staged meanwhile; those whose files no longer load are listed as missing.
// A later restore of the same runtime supersedes one still reading.
void restoreDraftAttachments(std::vector<StoredComposerAttachment> references,
                             const std::filesystem::path &attachmentsDirectory, ConversationRuntime &runtime);

} // namespace quorl
