#pragma once

#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;

// What the floating project panel lists: one row per open project that has
// a window, something waiting for the person or something at work.
struct ProjectPanelState {
    struct Row {
        // The model's project path as it holds it, not standardized.
        std::string path;
        std::string name;
        std::optional<std::string> colorHex;
        bool waiting = false;
        bool working = false;
        // The conversation to bring forward when the waiting comes from one.
        std::optional<QUuid> conversation;

        bool operator==(const Row &) const = default;
    };

    std::vector<Row> rows;

    bool operator==(const ProjectPanelState &) const = default;

    // `inputs` maps a project path to the number of its record's rows that
    // need the person; a count above zero makes the row wait with no
    // conversation to show, so a click opens the project's Home section.
    static ProjectPanelState derive(const std::vector<AppModel *> &models, const std::map<std::string, int> &inputs);
};

} // namespace quorl
