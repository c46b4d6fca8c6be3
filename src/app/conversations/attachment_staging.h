#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QMimeData;

namespace quorl {

class AppModel;
class ConversationRuntime;

// One attachment to stage: how it is made, off the main thread (read from
// a file, written from pasted content), and what goes before its failure's
// sentence in the runtime's error ("notes.txt: " for a file).
struct AttachmentSource {
    std::function<ConversationAttachment()> make;
    std::string failureLead;
};

// Stages the attachments in order, each made off the main thread and added
// on it. The runtime's staging count is raised at once and lowered when the
// last is done; one that fails leaves its lead and sentence as the
// runtime's error and the others still go in.
void stageInBackground(std::vector<AttachmentSource> sources, ConversationRuntime &runtime);

// Stages the files in order, each read off the main thread and added on it.
// The runtime's staging count is raised at once and lowered when the last
// file is done; a file that fails leaves "<file name>: <sentence>" as the
// runtime's error and the others still go in.
void stageAttachments(AppModel &model, const std::vector<std::filesystem::path> &files,
                      ConversationRuntime &runtime);

// Takes pasted or dropped content as attachments: local files first, else an
// image as "Pasted image.png", encoded and written off the main thread and
// counted as staging meanwhile, as files are. False leaves the content to be
// inserted as text.
bool pasteAttachments(AppModel &model, const QMimeData &content, ConversationRuntime &runtime);

} // namespace quorl
