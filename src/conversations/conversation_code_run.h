#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// Whether a transcript code block can be handed to a terminal.
struct ConversationCodeRun {
    static constexpr std::size_t commandLimit = 131'072;

    // The command a shell block runs: its source, or, when its lines are
    // "$ " prompts (any console block with prompts), the prompted lines
    // without their prompts. Nothing for any other language or no command.
    static std::optional<std::string> command(const std::optional<std::string> &language, const std::string &source);

    // Throws QuorlError when the command cannot run in that folder.
    static void validate(const std::string &command, const std::filesystem::path &cwd);
};

} // namespace quorl
