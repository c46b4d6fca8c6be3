#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace quorl {

// The configuration folders of the extra Claude account slots.
struct ClaudeAccountSlots {
    // The entries an extra slot shares with the person's Claude home folder.
    static constexpr std::array<std::string_view, 7> shared{
        "projects", "settings.json", "commands", "skills", "agents", "plugins", "CLAUDE.md",
    };
    // On Linux the Claude tool keeps the login itself in this file of its
    // configuration folder; a slot that shared it would start signed in as
    // the primary account and a sign-in through it would overwrite the
    // primary's login, so it is never linked or copied into a slot.
    static constexpr std::string_view credentialsFile = ".credentials.json";

    // What the settings window says of removing a slot: on Linux the slot's
    // login lives in its folder and goes with it.
    static constexpr std::string_view removalHelp = "Deletes this account's folder together with the login kept in it";

    // Makes the slot folder and links the shared entries of the Claude home;
    // throws the first failure with its reason.
    static void prepare(const std::filesystem::path &folder, const std::filesystem::path &claudeHome);
    // Deletes a slot folder with everything in it; links are removed, never
    // followed. Failures are ignored: the slot is gone either way.
    static void remove(const std::filesystem::path &folder);
};

} // namespace quorl
