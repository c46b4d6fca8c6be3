#include "conversations/transcript/transcript_archive.h"

#include "conversations/composer/conversation_attachment.h"
#include "conversations/folder_containment.h"
#include "core/quorl_error.h"
#include "core/text/unicode_pattern.h"
#include "core/text/utf8_text.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr qint64 previewLimit = 33'554'432;

struct MarkForm {
    QRegularExpression pattern;
    int kindGroup;  // 0 when the form is always a multi-piece tool result
    int pathGroup;  // 0 when the path comes from the piece list
    int kilobytesGroup;
    int tokensGroup;
    QRegularExpression piecePath;
};

const std::vector<MarkForm> &markForms()
{
    static const std::vector<MarkForm> forms{
        {unicodePattern(QStringLiteral(
             "^\\[Quorl pruned (image|document|tool_result payload) \\(([\\d.]+) KB, ~([\\d,]+) tok\\) — Read (.+?) to restore\\]")),
         1, 4, 2, 3, {}},
        {unicodePattern(QStringLiteral("^\\[Quorl pruned (image|document|tool_result payload|thinking trace) — "
                                           "recoverable at (.+?) \\(([\\d.]+) KB, ~([\\d,]+) tokens\\)")),
         1, 2, 3, 4, {}},
        {unicodePattern(
             QStringLiteral("^\\[Quorl pruned tool_result payload \\(\\d+ pieces?, ([\\d.]+) KB, ~([\\d,]+) tok\\)")),
         0, 0, 1, 2, unicodePattern(QStringLiteral("(?m)^ {2}· \\S+ (.+)$"))},
        {unicodePattern(QStringLiteral(
             "^\\[Quorl pruned tool_result payload — \\d+ archived pieces? \\(([\\d.]+) KB, ~([\\d,]+) tokens saved\\)")),
         0, 0, 1, 2, unicodePattern(QStringLiteral(" {2}· \\S+ (.+?) \\(\\d"))},
    };
    return forms;
}

std::optional<std::int64_t> sizeInBytes(const std::string &kilobytes)
{
    double value = 0;
    const char *end = kilobytes.data() + kilobytes.size();
    const auto [stop, error] = std::from_chars(kilobytes.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0 || value >= 9007199254740991.0)
        return std::nullopt;
    return std::llround(value * 1024);
}

std::optional<std::int64_t> tokenNumber(std::string digits)
{
    std::erase(digits, ',');
    std::int64_t value = 0;
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || stop != end || value < 0)
        return std::nullopt;
    return value;
}

// The folder of a piece path, as removing the last path component gives it.
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The archived item with its links resolved, when it exists inside a root.
std::optional<fs::path> archivedItem(const std::string &path, const std::vector<fs::path> &roots)
{
    if (!path.starts_with('/') || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)) || error)
        return std::nullopt;
    const fs::path item = resolvedPath(path);
    if (!fs::exists(item, error) || error)
        return std::nullopt;
    for (const fs::path &root : roots) {
        if (liesBelow(item, resolvedPath(root)))
            return item;
    }
    return std::nullopt;
}

std::string mediaTypeOf(const fs::path &file, const QByteArray &bytes)
{
    if (std::optional<std::string> known = mediaTypeOfExtension(file))
        return *known;
    if (bytes.contains('\0') || !isValidUTF8(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw QuorlError("This archive is not a supported image, PDF or UTF-8 text file. Use Reveal to inspect it.");
    return "text/plain";
}

} // namespace

std::string TranscriptArchive::summary(const QLocale &locale) const
{
    const char *what = kind == "image" ? "Image" : kind == "document" ? "Document" : "Tool result";
    return std::string(what) + " pruned · "
           + locale.formattedDataSize(sizeBytes, 1, QLocale::DataSizeSIFormat).toStdString() + " · ~"
           + locale.toString(qlonglong(estimatedTokens)).toStdString() + " tokens saved";
}

std::optional<QUrl> TranscriptArchive::revealURL(const std::vector<fs::path> &archiveRoots) const
{
    if (!archivedItem(path, archiveRoots))
        return std::nullopt;
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

ConversationAttachment TranscriptArchive::previewAttachment(const std::vector<fs::path> &archiveRoots) const
{
    const std::optional<fs::path> item = archivedItem(path, archiveRoots);
    if (!item)
        throw QuorlError("The saved archive could not be found.");
    const fs::path named(path);
    // What stands at the name may change after it was found: a loop of
    // links put there is said in words, not thrown as the file system's own
    // exception.
    std::error_code statusError;
    const fs::file_status status = fs::status(*item, statusError);
    if (statusError)
        throw QuorlError(unreadableFileSentence(named, statusError));
    if (!fs::is_regular_file(status))
        throw QuorlError("This archive contains several files. Use Reveal to inspect its folder.");
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(*item, sizeError);
    if (sizeError || size > std::uintmax_t(previewLimit))
        throw QuorlError("This archive is too large for an inline preview. Use Reveal to inspect it.");
    // Opened without waiting and its type checked on what was opened, so a
    // pipe put in its place meanwhile is refused rather than waited on for
    // ever. At most the limit plus one byte is read, so a file that grows
    // while it is read cannot take more memory than that.
    const std::string read = readFileUpToOrSay(*item, std::size_t(previewLimit) + 1, named);
    if (read.size() > std::size_t(previewLimit))
        throw QuorlError("The archive grew beyond the preview limit.");
    QByteArray bytes = QByteArray::fromStdString(read);
    std::string mediaType = mediaTypeOf(named, bytes);
    return ConversationAttachment{path, named.filename().string(), std::move(mediaType), std::move(bytes), named};
}

std::optional<TranscriptArchive> TranscriptArchive::parse(std::string_view text)
{
    if (text.substr(0, 14) != "[Quorl pruned ")
        return std::nullopt;
    const QString subject = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (const MarkForm &form : markForms()) {
        const QRegularExpressionMatch match = form.pattern.match(subject);
        if (!match.hasMatch())
            continue;
        const auto size = sizeInBytes(match.captured(form.kilobytesGroup).toStdString());
        const auto tokens = tokenNumber(match.captured(form.tokensGroup).toStdString());
        if (!size || !tokens)
            return std::nullopt;
        TranscriptArchive archive{form.kindGroup ? match.captured(form.kindGroup).toStdString() : "tool_result",
                                  form.pathGroup ? match.captured(form.pathGroup).toStdString() : std::string(),
                                  *size, *tokens};
        if (!form.pathGroup) {
            const QRegularExpressionMatch piece = form.piecePath.match(subject);
            if (piece.hasMatch())
                archive.path = folderOf(piece.captured(1).toStdString());
        }
        return archive;
    }
    return std::nullopt;
}

} // namespace quorl
