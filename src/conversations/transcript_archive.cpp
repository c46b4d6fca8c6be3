#include "conversations/transcript_archive.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace quorl {
namespace {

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
        {QRegularExpression(QStringLiteral(
             "^\\[Quorl pruned (image|document|tool_result payload) \\(([\\d.]+) KB, ~([\\d,]+) tok\\) — Read (.+?) to restore\\]")),
         1, 4, 2, 3, {}},
        {QRegularExpression(QStringLiteral("^\\[Quorl pruned (image|document|tool_result payload|thinking trace) — "
                                           "recoverable at (.+?) \\(([\\d.]+) KB, ~([\\d,]+) tokens\\)")),
         1, 2, 3, 4, {}},
        {QRegularExpression(
             QStringLiteral("^\\[Quorl pruned tool_result payload \\(\\d+ pieces?, ([\\d.]+) KB, ~([\\d,]+) tok\\)")),
         0, 0, 1, 2, QRegularExpression(QStringLiteral("(?m)^ {2}· \\S+ (.+)$"))},
        {QRegularExpression(QStringLiteral(
             "^\\[Quorl pruned tool_result payload — \\d+ archived pieces? \\(([\\d.]+) KB, ~([\\d,]+) tokens saved\\)")),
         0, 0, 1, 2, QRegularExpression(QStringLiteral(" {2}· \\S+ (.+?) \\(\\d"))},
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

} // namespace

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
