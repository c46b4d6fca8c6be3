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
    // How to sign in, where a failure asks for it. The Accounts settings
    // run the Claude program the bridge brings, which an installed Quorl
    // keeps inside its own files, off the search path of a terminal.
    static constexpr const char *signInSentence = "Sign in under Settings › Accounts.";
    static constexpr const char *signInAndResendSentence =
        "Sign in under Settings › Accounts, then send your message again.";

    // ".claude.json" in CLAUDE_CONFIG_DIR when that is set, else in the home
    // folder.
    static std::filesystem::path file(const std::map<std::string, std::string> &environment,
                                      const std::filesystem::path &home);
    // Never fails: a missing file is not signed in, a broken one unreadable.
    static ClaudeSignIn read(const std::filesystem::path &file);
};

} // namespace quorl
