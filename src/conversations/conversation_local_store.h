#pragma once

#include "conversations/composer/conversation_attachment.h"
#include "conversations/composer/outgoing_message.h"
#include "conversations/transcript/quorl_senders.h"
#include "conversations/usage/codex_usage.h"
#include "conversations/usage/context_snapshot.h"
#include "conversations/usage/prompt_cache_state.h"
#include "core/json/json_value.h"

#include <QUuid>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// What a restart must not lose of one conversation: its draft, the model
// settings of the next turn, the messages whose delivery was never
// confirmed and which of its messages Quorl wrote itself.
struct ConversationLocalState {
    struct PendingInput {
        OutgoingMessage message;
        std::vector<StoredComposerAttachment> attachments;

        bool operator==(const PendingInput &) const = default;
    };

    std::string draft;
    std::vector<StoredComposerAttachment> attachments;
    std::string model;
    std::string effort;
    std::string permissionMode;
    std::vector<PendingInput> pending;
    bool historyReloadRequired = false;
    std::optional<ContextSnapshot> contextSnapshot;
    std::optional<CodexUsage> codexUsage;
    std::optional<PromptCacheState> promptCache;
    // Left out of the file when empty; a file without it reads as none.
    QuorlSenders quorlSenders;

    bool operator==(const ConversationLocalState &) const = default;
};

// One project window of the saved workspace.
struct ProjectWindowState {
    std::string project;
    std::optional<std::string> section;
    std::optional<QUuid> selection;
    // [[x, y], [width, height]] in screen points.
    std::optional<std::array<double, 4>> frame;

    bool operator==(const ProjectWindowState &) const = default;
};

inline constexpr const char *workspaceFileName = "workspace.json";

// The open project windows, "workspace.json".
struct NativeWorkspaceState {
    std::optional<std::string> section;
    std::optional<std::string> project;
    std::optional<QUuid> selection;
    std::string provider;
    std::vector<ProjectWindowState> projects;

    bool operator==(const NativeWorkspaceState &) const = default;

    // The windows a file stands for, also one written before the list.
    std::vector<ProjectWindowState> windows() const;
};

// The conversations' drafts under "Composers" and the workspace file, in
// the state directory.
class ConversationLocalStore {
public:
    explicit ConversationLocalStore(std::filesystem::path directory) : m_directory(std::move(directory)) {}

    const std::filesystem::path &directory() const { return m_directory; }
    std::filesystem::path draftFile(const QUuid &conversation) const;
    std::filesystem::path workspaceFile() const { return m_directory / workspaceFileName; }

    // None when nothing was saved; throws when the file cannot be read, does
    // not decode or comes from a newer version.
    std::optional<ConversationLocalState> read(const QUuid &conversation) const;
    void write(const QUuid &conversation, const ConversationLocalState &state) const;
    std::optional<NativeWorkspaceState> readWorkspace() const;
    void writeWorkspace(const NativeWorkspaceState &state) const;

private:
    std::filesystem::path m_directory;
};

// The reference to a staged attachment's stored copy; throws when it has
// none or the copy lies outside the attachments folder.
StoredComposerAttachment storedAttachment(const ConversationAttachment &attachment,
                                          const std::filesystem::path &attachmentsDirectory);
// Loads a saved attachment back; throws when its file is unsafe, missing or
// too large.
ConversationAttachment loadAttachment(const StoredComposerAttachment &stored,
                                      const std::filesystem::path &attachmentsDirectory);

// The sentence a saved draft or workspace file is refused with when its
// format version is not the one this app writes. Only a later version was
// saved by a newer app; for any other, pointing the person at an update
// would send them looking for one that does not exist. `version` is none
// when the file's version is not a whole number.
std::string savedFormatRefusal(std::string_view kind, std::optional<std::int64_t> version);

} // namespace quorl
