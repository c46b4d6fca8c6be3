#pragma once

#include <QByteArray>
#include <QUuid>

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// One file staged in the composer or sent with a message, bytes included.
struct ConversationAttachment {
    QUuid id;
    std::string name;
    std::string mediaType;
    QByteArray data;
    // The stored copy in the attachments folder, once one was written.
    std::optional<std::filesystem::path> path;

    bool operator==(const ConversationAttachment &) const = default;
};

// The reference a saved draft keeps for an attachment file: never the bytes.
struct StoredComposerAttachment {
    std::string id;
    std::string name;
    std::string mediaType;
    std::string filename;

    bool operator==(const StoredComposerAttachment &) const = default;
};

} // namespace quorl
