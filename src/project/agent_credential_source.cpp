#include "project/agent_credential_source.h"

#include <algorithm>
#include <string_view>

namespace quorl {
namespace {

bool isPlainWordCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
        || (character >= '0' && character <= '9') || std::string_view("._/@%+=:,-").find(character) != std::string_view::npos;
}

// The value as one shell word: unchanged when it holds only characters the
// shell gives no meaning, else in single quotes (a quote inside becoming
// '\''), with a leading "~/" left outside them so the home folder still
// expands.
std::string shellWord(const std::string &value)
{
    std::string_view rest = value;
    std::string word;
    if (rest.starts_with("~/")) {
        word = "~/";
        rest.remove_prefix(2);
    }
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), isPlainWordCharacter))
        return word + std::string(rest);
    word += '\'';
    for (const char character : rest) {
        if (character == '\'')
            word += "'\\''";
        else
            word += character;
    }
    word += '\'';
    return word;
}

} // namespace

std::string AgentCredentialSource::storedValue(Kind kind)
{
    switch (kind) {
    case Kind::keyhold: return "keyhold";
    case Kind::onePassword: return "one_password";
    case Kind::envFile: return "env_file";
    case Kind::awsProfile: return "aws_profile";
    }
    return {};
}

std::string AgentCredentialSource::label(Kind kind)
{
    switch (kind) {
    case Kind::keyhold: return "Keyhold";
    case Kind::onePassword: return "1Password";
    case Kind::envFile: return "Env file";
    case Kind::awsProfile: return "AWS profile";
    }
    return {};
}

std::string AgentCredentialSource::id() const
{
    return storedValue(kind) + ":" + value.value_or("");
}

std::string AgentCredentialSource::label() const
{
    return value ? label(kind) + " \u00B7 " + *value : label(kind);
}

std::string AgentCredentialSource::agentLine() const
{
    const std::string word = shellWord(value.value_or(""));
    switch (kind) {
    case Kind::keyhold:
        return "**Keyhold**: the `keyhold` MCP server. `list_credentials` shows what this project folder is "
               "authorised for; `get_credential` reads one.";
    case Kind::onePassword:
        return "**1Password**: the `1password` MCP server (1Password Environments). `list_environments` and "
               "`list_local_env_files` show this project's Environment and the `.env` file it mounts; read the "
               "values from that file, only into the command that needs them.";
    case Kind::envFile:
        return "**Env file** `" + word + "`: load it into the command that needs it (`set -a; source " + word
            + "; set +a`). Never copy its values anywhere.";
    case Kind::awsProfile:
        return "**AWS**: the CLI profile `" + word + "` (`--profile " + word + "`, or `AWS_PROFILE=" + word
            + "`). Never another profile or account.";
    }
    return {};
}

} // namespace quorl
