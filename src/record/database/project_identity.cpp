#include "record/database/project_identity.h"

#include "core/files/project_file.h"
#include "core/quorl_error.h"
#include "core/text/text_lines.h"
#include "record/uuid_text.h"

#include <QStringDecoder>

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorl {
namespace {

// A valid identity is 37 bytes; anything far longer cannot be one, so the
// read stops there.
constexpr std::size_t readLimit = 4096;

[[noreturn]] void throwSystemError(const std::filesystem::path &path)
{
    throw std::system_error(errno, std::generic_category(), path.string());
}

void writeExclusively(const std::filesystem::path &path, const std::string &bytes)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0)
        throwSystemError(path);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(descriptor);
            errno = error;
            throwSystemError(path);
        }
        written += std::size_t(count);
    }
    if (::close(descriptor) != 0)
        throwSystemError(path);
}

} // namespace

std::filesystem::path ProjectIdentity::fileURL(const std::filesystem::path &projectRoot)
{
    return projectRoot / ".quorl" / "project-id";
}

std::optional<QUuid> ProjectIdentity::read(const std::filesystem::path &projectRoot)
{
    const std::filesystem::path path = fileURL(projectRoot);
    const std::string oneLineMessage = path.string() + " must hold one line with the project's UUID.";
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        throw QuorlError(path.string() + " is a directory, not the project id.");
    std::optional<std::string> read;
    try {
        read = readProjectFile(projectRoot, path, readLimit);
    } catch (const ProjectFileRefusal &refusal) {
        if (refusal.reason() == ProjectFileRefusal::Reason::tooLarge)
            throw QuorlError(oneLineMessage);
        throw;
    }
    if (!read)
        return std::nullopt;
    const std::string &bytes = *read;
    // A byte order mark stays a character, so it makes the text no UUID.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        throw QuorlError(path.string() + " is not UTF-8 text.");
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    for (const QChar character : text)
        if (isLineBreak(character.unicode()))
            throw QuorlError(oneLineMessage);
    if (const auto id = uuidFromText(text.toStdString()))
        return id;
    throw QuorlError(oneLineMessage);
}

QUuid ProjectIdentity::ensure(const std::filesystem::path &projectRoot)
{
    if (const auto existing = read(projectRoot))
        return *existing;
    const std::filesystem::path path = projectStateFolderForWriting(projectRoot) / fileURL(projectRoot).filename();
    const QUuid id = QUuid::createUuid();
    try {
        writeExclusively(path, id.toString(QUuid::WithoutBraces).toLower().toStdString() + "\n");
    } catch (const std::system_error &error) {
        throw unwritableProjectFolder(path.parent_path(), error.code());
    }
    return id;
}

} // namespace quorl
