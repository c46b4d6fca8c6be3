#include "core/text/blank_trimming.h"
#include "core/text/text_lines.h"
#include "core/text/utf8_text.h"
#include "workspace/workspace_process.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace quorl {
namespace {

constexpr off_t tailBytes = 65'536;
constexpr qsizetype lineLimit = 200;

std::string tailOf(const std::filesystem::path &log)
{
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const off_t size = std::max<off_t>(::lseek(fd, 0, SEEK_END), 0);
    const off_t from = std::max<off_t>(size - tailBytes, 0);
    std::string bytes(static_cast<std::size_t>(size - from), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + filled, bytes.size() - filled,
                                      from + static_cast<off_t>(filled));
        if (count <= 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::string WorkspaceProcess::lastLine(const std::filesystem::path &log)
{
    const QList<uint> codePoints = QString::fromStdString(replacingInvalidUTF8(tailOf(log))).toUcs4();
    qsizetype end = codePoints.size();
    while (end > 0) {
        qsizetype begin = end;
        while (begin > 0 && !isLineBreak(codePoints[begin - 1]))
            --begin;
        const QString line = trimmedOfBlanks(QString::fromUcs4(
            reinterpret_cast<const char32_t *>(codePoints.constData() + begin), end - begin));
        if (!line.isEmpty()) {
            const QList<uint> kept = line.toUcs4();
            if (kept.size() <= lineLimit)
                return line.toStdString();
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), lineLimit).toStdString()
                + "…";
        }
        end = begin - 1;
    }
    return {};
}

std::string WorkspaceProcess::Run::minutes(double seconds)
{
    const long long whole = std::llround(seconds);
    if (whole < 60)
        return std::to_string(whole) + " s";
    if (whole % 3600 == 0)
        return std::to_string(whole / 3600) + " h";
    if (whole < 3600)
        return std::to_string(whole / 60) + " min";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

std::optional<std::string> WorkspaceProcess::Run::stopReason() const
{
    if (stalled)
        return "stalled: no output, CPU or process change for " + minutes(stallAfter);
    if (timedOut)
        return "timed out after " + minutes(timeout);
    if (cancelled)
        return std::string("cancelled");
    return std::nullopt;
}

std::string WorkspaceProcess::Run::failure() const
{
    std::string text = "exit " + std::to_string(status);
    if (const std::optional<std::string> why = stopReason())
        text += ", " + *why;
    if (!lastOutput.empty())
        text += "; last output: " + lastOutput;
    return text;
}

} // namespace quorl
