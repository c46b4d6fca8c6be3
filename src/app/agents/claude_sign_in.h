#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorl {

// Who the Claude command-line tool is signed in as, read from its sign-in
// file.
struct ClaudeSignIn {
    std::string label;
    std::string help;
    std::optional<std::string> email;

    bool operator==(const ClaudeSignIn &) const = default;

    static constexpr const char *notSignedInLabel = "Not signed in";
    // How to sign in, where a failure asks for it.
    static constexpr const char *signInSentence = "Sign in by running “claude auth login” in a terminal.";
    static constexpr const char *signInAndResendSentence =
        "Sign in by running “claude auth login” in a terminal, then send your message again.";

    // ".claude.json" in CLAUDE_CONFIG_DIR when that is set, else in the home
    // folder.
    static std::filesystem::path file(const std::map<std::string, std::string> &environment,
                                      const std::filesystem::path &home);
    // Never fails: a missing file is not signed in, a broken one unreadable.
    static ClaudeSignIn read(const std::filesystem::path &file);
};

} // namespace quorl
