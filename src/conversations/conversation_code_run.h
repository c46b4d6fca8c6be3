#pragma once

#include <filesystem>
#include <string>

namespace quorl {

// Whether a transcript code block can be handed to a terminal.
struct ConversationCodeRun {
    static constexpr std::size_t commandLimit = 131'072;

    // Throws QuorlError when the command cannot run in that folder.
    static void validate(const std::string &command, const std::filesystem::path &cwd);
};

} // namespace quorl
