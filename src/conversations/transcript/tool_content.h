#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <QSet>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class JSONValue;

// A tool result decoded for the transcript: its text pieces and notices,
// the images and documents it carries (within a byte budget) and the remote
// links it names. Nothing is fetched and nothing fails: what cannot be
// shown becomes a line saying so.
class ToolContent {
public:
    static constexpr std::int64_t largestBudget = 67'108'864;

    // Attachment ids are `id` + ":media:" + the block's position.
    ToolContent(const JSONValue &content, const std::string &id, std::int64_t byteLimit);

    const std::vector<std::string> &lines() const { return m_lines; }
    const std::vector<ConversationAttachment> &attachments() const { return m_attachments; }
    // Remote resources named, each once, in the order they first came.
    const std::vector<QUrl> &links() const { return m_links; }
    // The given budget clamped to 0 … 64 MiB.
    std::int64_t byteLimit() const { return m_byteLimit; }
    // The lines in a "text" fence, then one link line per remote resource.
    std::string markdown() const;

    // A generated image given as a data URL or as bare base64 image bytes.
    static std::optional<ConversationAttachment> generatedImage(const std::string &image, const std::string &id);

private:
    void appendBlock(const JSONValue &block, const std::string &id);
    void appendEncoded(const std::optional<std::string> &data, const std::optional<std::string> &mediaType,
                       const std::string &id, const std::string &name);
    void appendURL(const std::string &url, const std::string &id, const std::string &name);
    void appendReference(const std::optional<std::string> &reference);

    std::vector<std::string> m_lines;
    std::vector<ConversationAttachment> m_attachments;
    std::vector<QUrl> m_links;
    // The links already offered, so each new one is checked in constant
    // time however many the tool returned.
    QSet<QUrl> m_offered;
    std::int64_t m_byteLimit = 0;
    std::int64_t m_bytesHeld = 0;
};

} // namespace quorl
