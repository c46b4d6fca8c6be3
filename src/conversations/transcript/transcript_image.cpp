#include "conversations/transcript/transcript_image.h"

#include "conversations/folder_containment.h"
#include "core/files/file_access.h"
#include "core/text/utf8_text.h"

#include <QMimeDatabase>

#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

TranscriptImage TranscriptImage::available(ConversationAttachment attachment)
{
    TranscriptImage image;
    image.state = State::available;
    image.attachment = std::move(attachment);
    return image;
}

TranscriptImage TranscriptImage::unavailable(std::string reason)
{
    TranscriptImage image;
    image.state = State::unavailable;
    image.reason = std::move(reason);
    return image;
}

TranscriptImage TranscriptImage::remote(QUrl url)
{
    TranscriptImage image;
    image.state = State::remote;
    image.url = std::move(url);
    return image;
}

TranscriptImage TranscriptImage::loading()
{
    return TranscriptImage();
}

namespace TranscriptImageReader {
namespace {

constexpr const char *outsideRoots = "Image is outside this project and attachment storage";
constexpr const char *missingOrLarge = "Image is missing or exceeds 32 MB";
constexpr const char *unreadable = "Image could not be read";

std::optional<QUrl> withScheme(const std::string &reference)
{
    const QUrl url(QString::fromStdString(reference), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::string percentDecodedPath(const std::string &path)
{
    const std::string decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(path)).toStdString();
    return isValidUTF8(decoded) ? decoded : path;
}

// The preferred type of an image type the extension names; none for every
// other file.
std::optional<std::string> imageType(const fs::path &file)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.filename().string()),
                                                           QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    bool image = type.name().startsWith(QLatin1String("image/"));
    for (const QString &ancestor : type.allAncestors())
        image = image || ancestor.startsWith(QLatin1String("image/"));
    if (!image)
        return std::nullopt;
    return type.name().toStdString();
}

TranscriptImage readCandidate(const std::string &reference, const fs::path &candidate)
{
    std::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    if (error || !fs::is_regular_file(status))
        return TranscriptImage::unavailable(missingOrLarge);
    const std::uintmax_t size = fs::file_size(candidate, error);
    if (error || size > std::uintmax_t(transcriptImageFileLimit))
        return TranscriptImage::unavailable(missingOrLarge);
    const std::optional<std::string> type = imageType(candidate);
    if (!type)
        return TranscriptImage::unavailable(unreadable);
    // Opened by the path's own bytes and without waiting, its type checked
    // again on what was opened: a pipe put in the file's place since its
    // status was read would hold the read for ever. One byte past the limit
    // tells a file that grew since its size was read.
    std::string bytes;
    try {
        bytes = readFileUpTo(candidate, std::size_t(transcriptImageFileLimit) + 1);
    } catch (const std::exception &) {
        return TranscriptImage::unavailable(unreadable);
    }
    if (bytes.size() > std::size_t(transcriptImageFileLimit))
        return TranscriptImage::unavailable(unreadable);
    return TranscriptImage::available(ConversationAttachment{reference, candidate.filename().string(), *type,
                                                             QByteArray::fromStdString(bytes), candidate});
}

} // namespace

std::optional<QUrl> remoteURL(const std::string &reference)
{
    std::optional<QUrl> url = withScheme(reference);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

TranscriptImage read(const std::string &reference, const std::vector<fs::path> &roots)
{
    if (std::optional<QUrl> remote = remoteURL(reference))
        return TranscriptImage::remote(*remote);
    fs::path candidate;
    if (std::optional<QUrl> url = withScheme(reference)) {
        const QString host = url->host();
        if (url->scheme().toLower() != QLatin1String("file")
            || !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
            return TranscriptImage::unavailable("Unsupported image reference");
        candidate = fs::path(url->path(QUrl::FullyDecoded).toStdString());
    } else {
        if (reference.starts_with("//"))
            return TranscriptImage::unavailable("Network image paths are not loaded");
        const fs::path path(percentDecodedPath(reference));
        if (path.is_absolute()) {
            candidate = path;
        } else if (roots.empty()) {
            return TranscriptImage::unavailable("No project folder for this image");
        } else {
            candidate = roots.front() / path;
        }
    }
    candidate = resolvedPath(candidate);
    for (const fs::path &root : roots) {
        if (liesBelow(candidate, resolvedPath(root)))
            return readCandidate(reference, candidate);
    }
    return TranscriptImage::unavailable(outsideRoots);
}

} // namespace TranscriptImageReader

} // namespace quorl
