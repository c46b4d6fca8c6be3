#include "app/agents/permission_grant.h"

#include <algorithm>

namespace quorl {
namespace {

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> result;
    std::string current;
    for (char character : line) {
        if (character == ' ' || character == '\t') {
            if (!current.empty())
                result.push_back(std::exchange(current, {}));
            continue;
        }
        current += character;
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

bool isAssignment(const std::string &word)
{
    return word.find('=') != std::string::npos && word.front() != '=';
}

bool isLauncher(const std::string &word)
{
    return std::find(PermissionGrant::launchers.begin(), PermissionGrant::launchers.end(), word)
        != PermissionGrant::launchers.end();
}

bool holdsChainOperator(std::string_view text)
{
    return text.find_first_of("|;&") != std::string_view::npos;
}

// Trailing white space and line breaks end the command; they make no second
// line.
std::string_view withoutTrailingSpace(std::string_view text)
{
    const auto end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

} // namespace

std::string PermissionGrant::title() const
{
    return "Always allow " + payload;
}

std::vector<PermissionGrant> PermissionGrant::offered(const std::string &tool, const JSONValue &input)
{
    std::vector<PermissionGrant> grants;
    if (tool == "Bash")
        if (const auto command = input["command"].string())
            if (auto found = prefix(*command))
                grants.push_back(commandPrefix(std::move(*found)));
    grants.push_back(PermissionGrant::tool(tool));
    return grants;
}

std::optional<std::string> PermissionGrant::prefix(const std::string &command)
{
    const std::string_view text = withoutTrailingSpace(command);
    if (text.find_first_of("\r\n") != std::string_view::npos || holdsChainOperator(text))
        return std::nullopt;
    const std::vector<std::string> parts = words(text);
    const auto program = std::find_if_not(parts.begin(), parts.end(), isAssignment);
    if (program == parts.end())
        return std::nullopt;
    const auto next = std::next(program);
    if (isLauncher(*program) && next != parts.end() && next->front() != '-' && !holdsChainOperator(*next))
        return *program + " " + *next;
    return *program;
}

JSONValue PermissionGrant::updates(const std::string &tool, const std::vector<JSONValue> &suggestions) const
{
    if (kind == Kind::tool && !suggestions.empty())
        return JSONValue(JSONValue::Array(suggestions));
    JSONValue rule = JSONValue::makeObject({{"toolName", tool}});
    if (kind == Kind::commandPrefix)
        rule.set("ruleContent", payload + ":*");
    return JSONValue::makeArray({JSONValue::makeObject({
        {"type", "addRules"},
        {"rules", JSONValue::makeArray({rule})},
        {"behavior", "allow"},
        {"destination", "session"},
    })});
}

} // namespace quorl
