#pragma once

#include "app/recent_projects.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class ConversationRuntime;

// A project's display name and colour as its recent-projects entry gives
// them, looked up by the exact path; without an entry the folder's own name
// and no colour.
struct ProjectLabel {
    std::string name;
    std::optional<std::string> colorHex;

    bool operator==(const ProjectLabel &) const = default;

    static ProjectLabel of(const std::vector<RecentProject> &recent, const std::string &path);
};

// The last component of a folder path, a trailing slash ignored.
std::string folderName(const std::string &path);

// Whether the conversation's agent is at work: a message being sent, a turn
// or Claude activity running, or a fork or rollback.
bool atWork(const ConversationRuntime &runtime);

// One open project in the tray menu: how many of its conversations wait for
// the person and how many are at work.
struct ProjectPanelRow {
    std::string path;
    std::string name;
    std::optional<std::string> colorHex;
    int needsYou = 0;
    int working = 0;

    bool operator==(const ProjectPanelRow &) const = default;

    // "1 needs you", "2 need you", "3 working", both joined with " · ", or
    // "idle".
    std::string summary() const;

    // One row per model with a project that has a window open, something at
    // work or something waiting, in the models' order.
    static std::vector<ProjectPanelRow> rows(const std::vector<AppModel *> &models);
};

} // namespace quorl
