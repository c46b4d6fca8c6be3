#pragma once

#include "core/json/json_value.h"
#include "core/time/date.h"

#include <QUuid>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One Claude account: "primary" is the command-line tool's own configuration,
// every other slot a folder of its own under the state directory.
struct ClaudeAccountSlot {
    std::string id;
    // A date in the past no longer counts as a limit.
    std::optional<Date> limitedUntil;

    bool operator==(const ClaudeAccountSlot &) const = default;

    static const ClaudeAccountSlot primary;
    static constexpr const char *primaryID = "primary";

    bool isPrimary() const { return id == primaryID; }
    bool limitedAt(Date now) const { return limitedUntil && *limitedUntil > now; }
    // The slot's configuration folder; none for the primary slot.
    std::optional<std::filesystem::path> folder(const std::filesystem::path &stateDirectory) const;
    // The primary slot uses the tool's own sign-in file.
    std::filesystem::path signInFile(const std::filesystem::path &stateDirectory,
                                     const std::filesystem::path &toolSignInFile) const;

    // Only the ids the application makes itself: "primary" and "account-"
    // with a number from 2. Any other text could name a folder outside the
    // slot area, so it never becomes a slot.
    static bool isValidID(const std::string &id);
};

// What to do with a conversation that hit a usage limit.
struct LimitDecision {
    enum class Kind { switchTo, wait };

    Kind kind = Kind::wait;
    std::string slotID;
    std::optional<Date> until;

    bool operator==(const LimitDecision &) const = default;
};

// The slots and the slot assignment of conversations, "claude-accounts.json".
struct ClaudeAccountsFile {
    std::vector<ClaudeAccountSlot> slots;
    // Conversation id (upper-case UUID text) to slot id.
    std::map<std::string, std::string> conversations;

    ClaudeAccountsFile() : ClaudeAccountsFile(std::vector<ClaudeAccountSlot>{}, {}) {}
    // Puts the primary slot in front when the list has none.
    ClaudeAccountsFile(std::vector<ClaudeAccountSlot> slots, std::map<std::string, std::string> conversations);

    bool operator==(const ClaudeAccountsFile &) const = default;

    static constexpr const char *fileName = "claude-accounts.json";
    static constexpr const char *slotsFolderName = "claude-accounts";

    const ClaudeAccountSlot *find(const std::string &id) const;
    // The assigned slot, or the primary slot when there is none or it is gone.
    ClaudeAccountSlot slot(const QUuid &conversation) const;
    void markLimited(const std::string &id, Date until);
    std::string nextID() const;

    JSONValue encode() const;
    // Throws DecodingError, also for a slot id the application never makes.
    static ClaudeAccountsFile decode(const JSONValue &value);
    // None when no file exists; throws when it cannot be read or decoded.
    static std::optional<ClaudeAccountsFile> read(const std::filesystem::path &directory);
    void write(const std::filesystem::path &directory) const;
};

} // namespace quorl
