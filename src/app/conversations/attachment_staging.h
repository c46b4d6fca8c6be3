#pragma once

#include <filesystem>
#include <vector>

class QMimeData;

namespace quorl {

class AppModel;
class ConversationRuntime;

// Stages the files in order, each read off the main thread and added on it.
// The runtime's staging count is raised at once and lowered when the last
// file is done; a file that fails leaves "<file name>: <sentence>" as the
// runtime's error and the others still go in.
void stageAttachments(AppModel &model, const std::vector<std::filesystem::path> &files,
                      ConversationRuntime &runtime);

// Takes pasted or dropped content as attachments: local files first, else an
// image as "Pasted image.png". False leaves the content to be inserted as
// text.
bool pasteAttachments(AppModel &model, const QMimeData &content, ConversationRuntime &runtime);

} // namespace quorl
