#pragma once

#include "project/managed_commands.h"
#include "project/quorl_manual.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// The files the application keeps current in a project besides CLAUDE.md
// and the skills: the agent commands, the manual and its ignore file. It
// sits above the governance store because the command texts and the manual
// name the project's pattern and principle folders.
struct ManagedFiles {
    struct Directories {
        std::string patterns;
        std::string principles;

        bool operator==(const Directories &) const = default;
    };

    struct Outcome {
        ManagedCommands::Outcome commands;
        QuorlManual::Outcome manual;
        std::vector<std::string> ignoreEntriesAdded;

        // The files left because they are the person's, in handling order.
        std::vector<std::string> skipped() const;
        bool operator==(const Outcome &) const = default;
    };

    // Each library folder relative to the project, or its full path when
    // it lies elsewhere. Throws what the governance store throws.
    static Directories directories(const std::filesystem::path &project);
    // The folders, the commands, the manual, then the ignore file; the first
    // failure stops the run and is thrown.
    static Outcome sync(const std::filesystem::path &project);
};

} // namespace quorl
