#include "app/agents/claude_sign_in.h"

#include "core/files/state_file.h"
#include "core/json/json_value.h"

namespace quorl {
namespace {

ClaudeSignIn notSignedIn()
{
    return {ClaudeSignIn::notSignedInLabel, "Sign in with the Claude CLI or the Claude desktop app", std::nullopt};
}

} // namespace

std::filesystem::path ClaudeSignIn::file(const std::map<std::string, std::string> &environment,
                                         const std::filesystem::path &home)
{
    const auto configured = environment.find("CLAUDE_CONFIG_DIR");
    if (configured != environment.end())
        return std::filesystem::path(configured->second) / ".claude.json";
    return home / ".claude.json";
}

ClaudeSignIn ClaudeSignIn::read(const std::filesystem::path &file)
{
    JSONValue document;
    try {
        const auto text = readStateFile(file);
        if (!text)
            return notSignedIn();
        document = JSONValue::decode(*text);
    } catch (const std::exception &error) {
        return {"Unreadable", std::string("~/.claude.json could not be read: ") + error.what(), std::nullopt};
    }
    const JSONValue &account = document["oauthAccount"];
    const auto email = account["emailAddress"].string();
    if (!email)
        return notSignedIn();
    std::string label = *email;
    if (const auto plan = account["planDisplayName"].string())
        label += " \u00B7 " + *plan;
    return {label, "Claude account", email};
}

} // namespace quorl
