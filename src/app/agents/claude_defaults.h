#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

// The Claude command-line tool's own default model and per-model effort,
// read from its settings file so that "Default" can say what it stands for.
struct ClaudeDefaults {
    std::optional<std::string> model;
    // In the file's order, which decides between several keys that hold an
    // alias.
    std::vector<std::pair<std::string, std::string>> effortByModel;

    bool operator==(const ClaudeDefaults &) const = default;

    // The tool's own configuration folder: CLAUDE_CONFIG_DIR when set, else
    // ~/.claude.
    static std::filesystem::path folder(const std::map<std::string, std::string> &environment,
                                        const std::filesystem::path &home);
    // "settings.json" in that folder.
    static std::filesystem::path file(const std::map<std::string, std::string> &environment,
                                      const std::filesystem::path &home);
    // Never fails: a missing or broken file gives empty defaults.
    static ClaudeDefaults read(const std::filesystem::path &file);

    std::optional<std::string> effort(const std::optional<std::string> &model,
                                      const std::map<std::string, std::string> &resolved) const;

private:
    const std::string *effortOf(const std::string &key) const;
};

} // namespace quorl
