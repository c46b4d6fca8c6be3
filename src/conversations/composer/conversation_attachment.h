#pragma once

#include <QByteArray>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

    // The file staged as an attachment: a regular file within the limit,
    // typed by its extension, or UTF-8 text without a zero byte. Throws
    // QuorlError with the refusal's sentence, and the platform's error when
    // the file cannot be read or the copy cannot be written. Any thread.
    static ConversationAttachment read(const std::filesystem::path &file,
                                       const std::filesystem::path &attachmentsDirectory);
    // Writes the bytes atomically into the attachments folder as
    // "<new id>-<last component of name>", that component's stem cut short
    // where the whole would pass a file name's 255 bytes, and gives the
    // staged attachment.
    static ConversationAttachment stage(std::string name, std::string mediaType, QByteArray data,
                                        const std::filesystem::path &attachmentsDirectory);

    // The attachment as one Claude content block: images and PDFs as base64,
    // text fenced whole or, when long, as a preview naming the stored copy.
    JSONValue claudeBlock() const;

    bool isImage() const { return mediaType.starts_with("image/"); }
    bool isPDF() const { return mediaType == "application/pdf"; }

    // The attachment a Claude history block carries as base64 in its
    // `source`; none when the source is of another form or does not decode.
    static std::optional<ConversationAttachment> fromBlock(const JSONValue &block, std::string id);
    // An image file that lies inside the attachments folder (symbolic links
    // resolved first), within the size limit and named as an image type.
    static std::optional<ConversationAttachment> storedImage(const std::string &path,
                                                             const std::filesystem::path &attachmentsDirectory);
};

inline constexpr std::size_t conversationAttachmentLimit = 33'554'432;
// Longer texts go to Claude as a preview of their first characters (user-
// perceived characters, not code units) and the stored copy's path.
inline constexpr qsizetype attachmentTextSentWhole = 32'768;
inline constexpr qsizetype attachmentTextPreview = 2'048;

// The image or PDF type a file name's extension names, compared in lower
// case; none for every other extension, whose bytes decide.
std::optional<std::string> mediaTypeOfExtension(const std::filesystem::path &file);

// The sentence a file that could not be opened or read is refused with,
// naming the file and the system's reason.
std::string unreadableFileSentence(const std::filesystem::path &file, const std::error_code &error);
// At most `limit` bytes of `file`, read as readFileUpTo reads them; one that
// cannot be opened or read is refused with that sentence about `named`.
std::string readFileUpToOrSay(const std::filesystem::path &file, std::size_t limit,
                              const std::filesystem::path &named);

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
