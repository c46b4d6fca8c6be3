#pragma once

#include "conversations/conversation_opening.h"
#include "governance/governance_library.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// Chooses and reads the pattern and principle files that the work on some
// project paths must start from.
struct PreReading {
    struct Gathered {
        std::vector<GovernanceItem> items;
        std::vector<GovernanceListing::Unreadable> unreadable;
    };

    // `paths` are the project paths the work touches: files, folders ending
    // in "/", or globs. Listing and matcher failures are thrown unchanged.
    static QCoro::Task<Gathered> gather(GovernanceLibrary &library, std::filesystem::path project,
                                        std::vector<std::string> paths);
    // The chosen items' readings, then one for every file the listings
    // could not read.
    static QCoro::Task<std::vector<ConversationOpening::Reading>>
    readings(GovernanceLibrary &library, std::filesystem::path project, std::vector<std::string> paths);
    // Whether the glob matches every file of a project.
    static bool coversEverything(std::string_view glob);
};

} // namespace quorl
