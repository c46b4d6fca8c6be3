#pragma once

#include "conversations/conversation_git.h"

#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What a conversation's files panel lists and says of each file, from the
// paths its edit tools named and the project's git snapshot.
namespace ConversationFileList {

// Each path made project-relative where it lies inside the project (else
// standardized and absolute), each once, in plain ascending order.
std::vector<std::string> paths(const std::vector<std::string> &touched, const std::string &project);

// The status text of a listed path: "Unknown" without a snapshot, "No git
// changes" when git lists no change for it, else what its code says. Git
// names paths from the repository's top level, so a listed path is looked
// up from there, which a project in a sub-folder of its repository needs.
std::string statusLabel(const std::string &listed, const std::optional<ConversationGitSnapshot> &snapshot,
                        const std::string &project);

// The label of one git status code.
std::string codeLabel(const std::string &code);

// The file a listed path names, resolved against the project folder.
QUrl url(const std::string &listed, const std::string &project);

} // namespace ConversationFileList

} // namespace quorl
