#include "conversations/composer/conversation_attachment.h"

#include "conversations/folder_containment.h"
#include "conversations/transcript/claude_transcript.h"
#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "core/text/user_characters.h"
#include "core/text/utf8_text.h"

#include <QMimeDatabase>
#include <QUuid>

#include <array>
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

// The copy's name: the id, "-" and the last component of the person's name,
// within the 255 bytes a file name holds. A name that the id would push past
// them loses the end of its stem, never its extension, by which a stored
// image is typed again, nor part of a character.
std::string copyName(const std::string &id, const std::string &name)
{
    constexpr qsizetype longestName = 255;
    const std::string own = fs::path(name).filename().string();
    const qsizetype room = longestName - qsizetype(id.size()) - 1;
    if (qsizetype(own.size()) <= room)
        return id + "-" + own;
    const QString whole = QString::fromStdString(own);
    const qsizetype dot = whole.lastIndexOf(u'.');
    QString extension = dot > 0 ? whole.mid(dot) : QString();
    if (extension.toUtf8().size() > room / 2)
        extension.clear();
    QString stem = whole.left(whole.size() - extension.size());
    if (const std::optional<qsizetype> cut = offsetWithinBytes(stem, room - extension.toUtf8().size()))
        stem.truncate(*cut);
    return id + "-" + (stem + extension).toStdString();
}

constexpr const char *notAFileToAttach = "Choose a regular image, PDF or text file smaller than 32 MB.";

// At most one byte past the limit is read, so a file that grew after its
// size was asked is still refused without being read whole. The file is
// opened by its own bytes, whatever they are, and without waiting, so that a
// pipe put in its place meanwhile is refused rather than waited on for ever.
QByteArray readLimited(const fs::path &file)
{
    const std::string bytes = readFileUpToOrSay(file, conversationAttachmentLimit + 1, file);
    if (bytes.size() > conversationAttachmentLimit)
        throw QuorlError(notAFileToAttach);
    return QByteArray::fromStdString(bytes);
}

} // namespace

std::string unreadableFileSentence(const fs::path &file, const std::error_code &error)
{
    return "“" + file.filename().string() + "” could not be read: " + error.message() + ".";
}

std::string readFileUpToOrSay(const fs::path &file, std::size_t limit, const fs::path &named)
{
    try {
        return readFileUpTo(file, limit);
    } catch (const std::system_error &error) {
        throw QuorlError(unreadableFileSentence(named, error.code()));
    }
}

std::optional<std::string> mediaTypeOfExtension(const std::filesystem::path &file)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> types{{
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"pdf", "application/pdf"},
    }};
    std::string extension = file.extension().string();
    if (extension.empty())
        return std::nullopt;
    extension = QString::fromStdString(extension.substr(1)).toLower().toStdString();
    for (const auto &[candidate, type] : types)
        if (candidate == extension)
            return std::string(type);
    return std::nullopt;
}

ConversationAttachment ConversationAttachment::read(const fs::path &file, const fs::path &attachmentsDirectory)
{
    // A missing file is refused as what it is not; a path that cannot be
    // followed, such as a loop of symbolic links, says why.
    std::error_code statusError;
    const fs::file_status status = fs::status(file, statusError);
    if (statusError && status.type() != fs::file_type::not_found)
        throw QuorlError(unreadableFileSentence(file, statusError));
    std::error_code sizeError;
    const auto size = fs::is_regular_file(status) ? fs::file_size(file, sizeError) : std::uintmax_t(0);
    if (!fs::is_regular_file(status) || sizeError || size > conversationAttachmentLimit)
        throw QuorlError(notAFileToAttach);
    QByteArray bytes = readLimited(file);
    std::string mediaType;
    if (auto known = mediaTypeOfExtension(file))
        mediaType = std::move(*known);
    else if (bytes.contains('\0') || !isValidUTF8(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw QuorlError("This file is not a supported image, PDF or UTF-8 text file.");
    else
        mediaType = "text/plain";
    return stage(file.filename().string(), std::move(mediaType), std::move(bytes), attachmentsDirectory);
}

ConversationAttachment ConversationAttachment::stage(std::string name, std::string mediaType, QByteArray data,
                                                     const fs::path &attachmentsDirectory)
{
    if (std::size_t(data.size()) > conversationAttachmentLimit)
        throw QuorlError("Attachments must be smaller than 32 MB.");
    std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    makeFolders(attachmentsDirectory);
    const fs::path copy = fs::absolute(attachmentsDirectory / copyName(id, name));
    writeFileAtomically(copy, std::string_view(data.constData(), std::size_t(data.size())));
    return ConversationAttachment{std::move(id), std::move(name), std::move(mediaType), std::move(data), copy};
}

JSONValue ConversationAttachment::claudeBlock() const
{
    if (isImage() || isPDF()) {
        const JSONValue source = JSONValue::makeObject(
            {{"type", "base64"}, {"media_type", mediaType}, {"data", data.toBase64().toStdString()}});
        return JSONValue::makeObject({{"type", isImage() ? "image" : "document"}, {"source", source}});
    }
    const QString text = QString::fromUtf8(data);
    std::string body = "Attached file: " + name + "\n";
    if (offsetAfterCharacters(text, attachmentTextSentWhole)) {
        const qsizetype cut = offsetAfterCharacters(text, attachmentTextPreview).value_or(text.size());
        body += "Full content: " + (path ? path->string() : name) + "\nPreview:\n"
                + text.left(cut).toStdString();
    } else {
        body += ClaudeTranscript::fenced(text.toStdString(), "text");
    }
    return JSONValue::makeObject({{"type", "text"}, {"text", body}});
}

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
    if (!liesBelow(file, folder))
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
