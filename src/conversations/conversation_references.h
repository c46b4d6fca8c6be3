#pragma once

#include "conversations/conversation_reference.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
struct Item;

// Lists a project's references: the markdown files of its pattern and
// principle folders (named in `.quorl/project.json`) and the stories of its
// record. A project is often a cloned repository, so nothing is read outside
// its folder: the folder settings are tested before they are scanned and
// files that lead elsewhere through links are left out.
namespace ConversationReferences {

// Files and stories, ordered; the file scan runs off the main thread. Throws
// QuorlError for a settings file or folder setting that leads outside the
// project, and passes the platform's and the store's errors on.
QCoro::Task<std::vector<ConversationReference>> read(std::filesystem::path project,
                                                     std::shared_ptr<ProjectStore> record);
// The file part alone, ordered. Any thread.
std::vector<ConversationReference> read(const std::filesystem::path &project);
// The story references of the record's items resolved as stories.
QCoro::Task<std::vector<ConversationReference>> stories(std::shared_ptr<ProjectStore> record);
// Lower-case letters, marks and digits, other runs as one "-", none at the
// ends: "Add a Sign-in Screen!" gives "add-a-sign-in-screen".
std::string slug(const std::string &title);
// By kind (patterns, stories, principles), then by name as a file manager
// orders names; equal names keep their order.
void order(std::vector<ConversationReference> &references);
// The name of a markdown file: its front matter's name, else its first
// "# " heading, else the file name without its extension.
std::string name(const std::string &text, const std::filesystem::path &file);

} // namespace ConversationReferences

} // namespace quorl
