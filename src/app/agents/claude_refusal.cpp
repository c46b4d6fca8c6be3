#include "app/agents/claude_refusal.h"

#include <QString>

#include <algorithm>

namespace quorl {

bool ClaudeRefusal::isAccountCode(std::string_view code)
{
    return std::find(accountCodes.begin(), accountCodes.end(), code) != accountCodes.end();
}

std::string ClaudeRefusal::messageFor(const std::string &code, const std::optional<std::string> &text)
{
    const std::string trimmed = QString::fromStdString(text.value_or("")).trimmed().toStdString();
    if (!trimmed.empty())
        return trimmed;
    return "Claude refused the account (" + code + ").";
}

} // namespace quorl
