#include "conversations/conversation_code_run.h"

#include "core/quorl_error.h"

#include <QString>

namespace quorl {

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
