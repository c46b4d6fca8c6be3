#include "conversations/conversation_attachment.h"

#include "core/file_access.h"
#include "core/json_value.h"

#include <QMimeDatabase>
#include <QUuid>

#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The base64 length of the largest attachment, plus two.
constexpr std::size_t longestHistoryBase64 = 44'739'246;

// Staged copies are named by a UUID and a hyphen before the person's own
// file name; the attachment shows the person's name again.
std::string storedName(const std::string &fileName)
{
    constexpr std::size_t uuidLength = 36;
    const QString name = QString::fromStdString(fileName);
    if (name.size() <= qsizetype(uuidLength) || name.at(uuidLength) != QLatin1Char('-'))
        return fileName;
    if (QUuid::fromString(QStringView(name).left(uuidLength)).isNull())
        return fileName;
    return name.mid(uuidLength + 1).toStdString();
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

std::optional<ConversationAttachment> ConversationAttachment::fromBlock(const JSONValue &block, std::string id)
{
    const JSONValue &source = block["source"];
    if (source["type"].string() != "base64")
        return std::nullopt;
    const auto mediaType = source["media_type"].string();
    const auto data = source["data"].string();
    if (!mediaType || !data || data->size() > longestHistoryBase64)
        return std::nullopt;
    auto bytes = decodeStrictBase64(*data);
    if (!bytes)
        return std::nullopt;
    std::string name = block["title"].string().value_or(*mediaType == "application/pdf" ? "PDF document" : "Image");
    return ConversationAttachment{std::move(id), std::move(name), *mediaType, std::move(*bytes), std::nullopt};
}

std::optional<ConversationAttachment> ConversationAttachment::storedImage(const std::string &path,
                                                                          const fs::path &attachmentsDirectory)
{
    std::error_code error;
    const fs::path file = fs::canonical(fs::absolute(path, error), error);
    if (error)
        return std::nullopt;
    const fs::path folder = fs::canonical(fs::absolute(attachmentsDirectory, error), error);
    if (error)
        return std::nullopt;
    const std::string prefix = folder.string() + "/";
    if (file.string().compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > conversationAttachmentLimit)
        return std::nullopt;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.filename().string()), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault() || !type.name().startsWith(QLatin1String("image/")))
        return std::nullopt;
    std::string bytes;
    try {
        bytes = readWholeFile(file);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (bytes.size() > conversationAttachmentLimit)
        return std::nullopt;
    const std::string fileName = file.filename().string();
    return ConversationAttachment{fileName, storedName(fileName), type.name().toStdString(),
                                  QByteArray::fromStdString(bytes), file};
}

} // namespace quorl
