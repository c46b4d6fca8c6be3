#include "project/managed_commands.h"

#include "core/files/file_access.h"
#include "project/knowledge_files.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

ManagedCommands::Command managedCommand(long long version, const std::string &text)
{
    return {version, "<!-- quorl-managed v" + std::to_string(version) + " -->\n" + text};
}

// A link is never followed for a delete: only a plain file goes.
bool managedIsPlainFile(const fs::path &file)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error));
}

} // namespace

const std::vector<std::string> &ManagedCommands::deprecated()
{
    static const std::vector<std::string> names{
        "run-spec",       "mark-as-complete", "generate-documentation", "start-spec",         "commit-spec",
        "complete-spec",  "generate-spec",    "check-patterns",         "generate-story",     "generate-pattern",
        "generate-principle", "pattern-audit", "complete-story",        "start-story",        "create-story"};
    return names;
}

std::optional<long long> ManagedCommands::stampedVersion(std::string_view text)
{
    // The mark's expression read by hand, one character after the other: a
    // regular expression engine that tries `\s*` by recursion runs out of
    // stack on a cloned file whose first line has a hundred thousand spaces.
    std::string_view line = text.substr(0, text.find('\n'));
    const auto take = [&line](std::string_view word) {
        if (!line.starts_with(word))
            return false;
        line.remove_prefix(word.size());
        return true;
    };
    // What the expression's `\s` matches within a line.
    const auto skipSpaces = [&line] {
        const std::size_t taken = std::min(line.find_first_not_of(" \t\v\f\r"), line.size());
        line.remove_prefix(taken);
        return taken;
    };
    if (!take("<!--"))
        return std::nullopt;
    skipSpaces();
    if (!take("quorl-managed") || skipSpaces() == 0 || !take("v"))
        return std::nullopt;
    const std::string_view digits = line.substr(0, std::min(line.find_first_not_of("0123456789"), line.size()));
    line.remove_prefix(digits.size());
    skipSpaces();
    if (digits.empty() || !take("-->"))
        return std::nullopt;
    long long version = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return version;
}

std::map<std::string, ManagedCommands::Command> ManagedCommands::registry(const std::string &patternsDir,
                                                                          const std::string &principlesDir)
{
    return {
        {"review-story", managedCommand(15, managedReviewStoryText(patternsDir, principlesDir))},
        {"audit-pattern", managedCommand(6, managedAuditPatternText(patternsDir))},
        {"update-coverage", managedCommand(9, managedUpdateCoverageText(patternsDir, principlesDir))},
        {"commit-story", managedCommand(7, managedCommitStoryText())},
        {"create-pattern", managedCommand(10, managedCreatePatternText(patternsDir))},
        {"create-principle", managedCommand(12, managedCreatePrincipleText(principlesDir))},
    };
}

ManagedCommands::Outcome ManagedCommands::sync(const fs::path &project, const std::string &patternsDir,
                                              const std::string &principlesDir)
{
    const fs::path root = fs::canonical(project).lexically_normal();
    const fs::path folder = containedPath(root, fs::path(".claude") / "commands");
    makeKnowledgeFolder(root, folder);
    Outcome outcome;

    for (const std::string &name : deprecated()) {
        const fs::path file = containedPath(root, fs::path(".claude") / "commands" / (name + ".md"));
        if (!managedIsPlainFile(file))
            continue;
        if (!stampedVersion(readKnowledgeFile(file)))
            continue;
        fs::remove(file);
        outcome.removed.push_back(name);
    }

    // The map keeps its names in ascending order, the order of handling.
    for (const auto &[name, command] : registry(patternsDir, principlesDir)) {
        const fs::path file = containedPath(root, fs::path(".claude") / "commands" / (name + ".md"));
        if (!knowledgePlaceTaken(file)) {
            writeFileAtomically(file, command.content, MissingFolders::refused);
            outcome.written.push_back(name);
            continue;
        }
        const std::optional<long long> stamped = stampedVersion(readKnowledgeFile(file));
        if (!stamped) {
            outcome.skipped.push_back(name);
            continue;
        }
        if (*stamped < command.version) {
            writeFileAtomically(file, command.content, MissingFolders::refused);
            outcome.written.push_back(name);
        }
    }
    return outcome;
}

} // namespace quorl
