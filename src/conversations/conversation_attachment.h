#pragma once

#include <QByteArray>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

class JSONValue;

// One file staged in the composer, sent with a message or rebuilt from an
// agent's history, bytes included.
struct ConversationAttachment {
    // A staged file's upper-case UUID, a history block's id given by the
    // caller, or a stored image's file name.
    std::string id;
    std::string name;
    std::string mediaType;
    QByteArray data;
    // The stored copy in the attachments folder, once one was written.
    std::optional<std::filesystem::path> path;

    bool operator==(const ConversationAttachment &) const = default;

    // The attachment a Claude history block carries as base64 in its
    // `source`; none when the source is of another form or does not decode.
    static std::optional<ConversationAttachment> fromBlock(const JSONValue &block, std::string id);
    // An image file that lies inside the attachments folder (symbolic links
    // resolved first), within the size limit and named as an image type.
    static std::optional<ConversationAttachment> storedImage(const std::string &path,
                                                             const std::filesystem::path &attachmentsDirectory);
};

inline constexpr std::size_t conversationAttachmentLimit = 33'554'432;

// Standard base64 with padding and nothing outside its alphabet.
std::optional<QByteArray> decodeStrictBase64(std::string_view text);

// The reference a saved draft keeps for an attachment file: never the bytes.
struct StoredComposerAttachment {
    std::string id;
    std::string name;
    std::string mediaType;
    std::string filename;

    bool operator==(const StoredComposerAttachment &) const = default;
};

} // namespace quorl
