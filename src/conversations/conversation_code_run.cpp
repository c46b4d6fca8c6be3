#include "conversations/conversation_code_run.h"

#include "core/quorl_error.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

namespace quorl {

std::optional<std::string> ConversationCodeRun::command(const std::optional<std::string> &language,
                                                        const std::string &source)
{
    static constexpr std::array<std::string_view, 6> shells{"bash", "sh", "zsh", "shell", "console", "terminal"};
    if (!language || std::find(shells.begin(), shells.end(), *language) == shells.end())
        return std::nullopt;
    static const QRegularExpression prompt(QStringLiteral("^\\s*\\$ "));
    QStringList lines = QString::fromStdString(source).split(QLatin1Char('\n'));
    QStringList prompted;
    bool everyLinePrompted = true;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = prompt.match(line);
        if (match.hasMatch())
            prompted.append(line.mid(match.capturedEnd()));
        else if (!QString(line).remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).isEmpty())
            everyLinePrompted = false;
    }
    if (!prompted.isEmpty() && (*language == "console" || everyLinePrompted))
        lines = prompted;
    const QString command = lines.join(QLatin1Char('\n')).trimmed();
    if (command.isEmpty())
        return std::nullopt;
    return command.toStdString();
}

void ConversationCodeRun::validate(const std::string &command, const std::filesystem::path &cwd)
{
    if (QString::fromStdString(command).trimmed().isEmpty() || command.find('\0') != std::string::npos
        || command.size() > commandLimit)
        throw QuorlError("This command is empty, contains a null character or is too large to run in a terminal.");
    std::error_code error;
    if (!std::filesystem::is_directory(cwd, error))
        throw QuorlError("The conversation\u2019s working directory no longer exists.");
}

} // namespace quorl
