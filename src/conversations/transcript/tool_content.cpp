#include "conversations/transcript/tool_content.h"

#include "conversations/transcript/claude_transcript.h"
#include "core/json/json_value.h"
#include "core/text/joined_text.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>
#include <array>

namespace quorl {
namespace {

constexpr std::size_t mostAttachments = 16;
constexpr std::size_t longestBareImage = 44'739'246;
const char *const unavailableMedia =
    "Embedded image or document unavailable: unsupported, invalid or above the preview limit.";

std::optional<std::string> text(const JSONValue &object, const char *key)
{
    return object[key].string();
}

std::optional<std::string> firstText(const JSONValue &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (auto value = object[key].string())
            return value;
    return std::nullopt;
}

constexpr std::array<std::string_view, 5> allowedMedia{"image/png", "image/jpeg", "image/gif", "image/webp",
                                                       "application/pdf"};

bool isAllowed(const std::string &mediaType, bool imagesOnly)
{
    const auto found = std::find(allowedMedia.begin(), allowedMedia.end(), mediaType);
    return found != allowedMedia.end() && (!imagesOnly || mediaType.starts_with("image/"));
}

// The type system's customary file name extension of a media type.
std::string extensionOf(const std::string &mediaType, const char *fallback)
{
    const QString suffix = QMimeDatabase().mimeTypeForName(QString::fromStdString(mediaType)).preferredSuffix();
    return suffix.isEmpty() ? std::string(fallback) : suffix.toStdString();
}

bool hasExtension(const std::string &name)
{
    const auto slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < last.size();
}

// The media type of the image the bytes are, as the image decoder
// recognises them; none for bytes it does not take for an image.
std::optional<std::string> recognisedImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (QImageReader::imageFormat(&buffer).isEmpty())
        return std::nullopt;
    const std::string type = QMimeDatabase().mimeTypeForData(bytes).name().toStdString();
    return isAllowed(type, true) ? std::optional(type) : std::nullopt;
}

} // namespace

ToolContent::ToolContent(const JSONValue &content, const std::string &id, std::int64_t byteLimit)
    : m_byteLimit(std::clamp<std::int64_t>(byteLimit, 0, largestBudget))
{
    if (auto whole = content.string()) {
        m_lines.push_back(std::move(*whole));
        return;
    }
    const JSONValue::Array &blocks = content.array();
    for (std::size_t position = 0; position < blocks.size(); ++position)
        appendBlock(blocks[position], id + ":media:" + std::to_string(position));
}

void ToolContent::appendBlock(const JSONValue &block, const std::string &id)
{
    const std::string type = text(block, "type").value_or("");
    if (type == "text" || type == "inputText" || type == "input_text") {
        if (auto line = text(block, "text"))
            m_lines.push_back(std::move(*line));
    } else if (type == "image" || type == "document" || type == "inputImage" || type == "input_image") {
        const JSONValue &source = block["source"];
        auto url = firstText(block, {"imageUrl", "image_url", "url"});
        if (!url)
            url = text(source, "url");
        if (url) {
            appendURL(*url, id, text(block, "title").value_or("Tool image"));
            return;
        }
        auto data = text(block, "data");
        if (!data)
            data = text(source, "data");
        auto mediaType = text(block, "mimeType");
        if (!mediaType)
            mediaType = text(source, "media_type");
        const std::string name = text(block, "title").value_or(type == "document" ? "Tool document.pdf" : "Tool image");
        appendEncoded(data, mediaType, id, name);
    } else if (type == "resource") {
        const JSONValue &resource = block["resource"];
        if (auto line = text(resource, "text"))
            m_lines.push_back(std::move(*line));
        else if (auto blob = text(resource, "blob"))
            appendEncoded(blob, text(resource, "mimeType"), id, text(block, "name").value_or("Tool resource"));
        else
            m_lines.emplace_back("Resource content is unavailable.");
    } else if (type == "resource_link") {
        m_lines.push_back(firstText(block, {"title", "name"}).value_or("Resource link"));
        appendReference(text(block, "uri"));
    } else if (type == "audio" || type == "inputAudio" || type == "input_audio") {
        m_lines.emplace_back("Audio returned by tool. Playback is not connected.");
    } else if (type != "encrypted_content") {
        m_lines.push_back(text(block, "text").value_or("Unsupported tool content."));
    }
}

void ToolContent::appendEncoded(const std::optional<std::string> &data, const std::optional<std::string> &mediaType,
                                const std::string &id, const std::string &name)
{
    const std::int64_t remaining = m_byteLimit - m_bytesHeld;
    const std::int64_t limit = std::min<std::int64_t>(remaining, conversationAttachmentLimit);
    const bool allowed = mediaType && isAllowed(*mediaType, false);
    // The length test comes first so an oversized payload is never decoded.
    std::optional<QByteArray> bytes;
    if (m_attachments.size() < mostAttachments && remaining > 0 && data && !data->empty()
        && std::int64_t(data->size()) <= (4 * limit) / 3 + 4 && allowed)
        bytes = decodeStrictBase64(*data);
    if (!bytes || bytes->size() > limit) {
        m_lines.emplace_back(unavailableMedia);
        return;
    }
    m_bytesHeld += bytes->size();
    m_attachments.push_back({id, hasExtension(name) ? name : name + "." + extensionOf(*mediaType, "bin"), *mediaType,
                             std::move(*bytes), std::nullopt});
}

void ToolContent::appendURL(const std::string &url, const std::string &id, const std::string &name)
{
    if (url.rfind("data:", 0) != 0) {
        appendReference(url);
        return;
    }
    const auto comma = url.find(',');
    const std::string head = comma == std::string::npos ? std::string() : url.substr(0, comma);
    constexpr std::string_view marker = ";base64";
    if (comma == std::string::npos || head.size() < 5 + marker.size()
        || head.compare(head.size() - marker.size(), marker.size(), marker) != 0) {
        m_lines.emplace_back("Embedded media is not valid base64 content.");
        return;
    }
    appendEncoded(url.substr(comma + 1), head.substr(5, head.size() - 5 - marker.size()), id, name);
}

void ToolContent::appendReference(const std::optional<std::string> &reference)
{
    const QUrl url = reference ? QUrl(QString::fromStdString(*reference), QUrl::StrictMode) : QUrl();
    const QString scheme = url.scheme().toLower();
    const bool remote = reference && url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
                        && !url.host().isEmpty() && reference->find_first_of("\r\n") == std::string::npos;
    if (!remote) {
        m_lines.emplace_back("This resource needs its provider or an interactive tool view; it is not opened automatically.");
        return;
    }
    m_lines.emplace_back("Remote resource · open in browser to view.");
    if (!m_offered.contains(url)) {
        m_offered.insert(url);
        m_links.push_back(url);
    }
}

std::string ToolContent::markdown() const
{
    std::vector<std::string> pieces;
    if (std::string text = joinedText(m_lines, "\n"); !text.empty())
        pieces.push_back(ClaudeTranscript::fenced(text, "text"));
    for (const QUrl &link : m_links)
        pieces.push_back("[Open resource in browser](<" + link.toString(QUrl::FullyEncoded).toStdString() + ">)");
    return joinedText(pieces, "\n\n");
}

std::optional<ConversationAttachment> ToolContent::generatedImage(const std::string &image, const std::string &id)
{
    if (image.rfind("data:", 0) == 0) {
        JSONValue block = JSONValue::makeObject({{"type", "inputImage"}, {"imageUrl", image}});
        const ToolContent content(JSONValue::makeArray({block}), id, largestBudget);
        if (content.m_attachments.empty() || content.m_attachments.front().mediaType.rfind("image/", 0) != 0)
            return std::nullopt;
        return content.m_attachments.front();
    }
    if (image.empty() || image.size() > longestBareImage)
        return std::nullopt;
    auto bytes = decodeStrictBase64(image);
    if (!bytes || std::size_t(bytes->size()) > conversationAttachmentLimit)
        return std::nullopt;
    const std::optional<std::string> mediaType = recognisedImage(*bytes);
    if (!mediaType)
        return std::nullopt;
    return ConversationAttachment{id + ":generated", "Generated image." + extensionOf(*mediaType, "png"), *mediaType,
                                  std::move(*bytes), std::nullopt};
}

} // namespace quorl
