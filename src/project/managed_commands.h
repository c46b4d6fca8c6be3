#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The agent commands the application keeps in .claude/commands. A command
// file is the application's while its first line carries the managed mark;
// it is replaced only when its stamped version is lower than the shipped
// one, so a person who wants their own text removes the mark.
struct ManagedCommands {
    struct Command {
        long long version = 0;
        std::string content;

        bool operator==(const Command &) const = default;
    };

    struct Outcome {
        std::vector<std::string> written;
        std::vector<std::string> removed;
        std::vector<std::string> skipped;

        bool operator==(const Outcome &) const = default;
    };

    static const std::vector<std::string> &deprecated();
    // The stamped version at the very start of the text, as the expression
    // "^<!--\s*quorl-managed\s+v(\d+)\s*-->" finds it on the first line;
    // none without a mark or when the number does not fit.
    static std::optional<long long> stampedVersion(std::string_view text);
    static std::map<std::string, Command> registry(const std::string &patternsDir, const std::string &principlesDir);
    // Throws QuorlError (refused or unreadable files) or the file system's
    // error.
    static Outcome sync(const std::filesystem::path &project, const std::string &patternsDir,
                        const std::string &principlesDir);
};

// The six command texts, below their mark lines.
std::string managedReviewStoryText(const std::string &patternsDir, const std::string &principlesDir);
std::string managedAuditPatternText(const std::string &patternsDir);
std::string managedUpdateCoverageText(const std::string &patternsDir, const std::string &principlesDir);
std::string managedCommitStoryText();
std::string managedCreatePatternText(const std::string &patternsDir);
std::string managedCreatePrincipleText(const std::string &principlesDir);

} // namespace quorl
