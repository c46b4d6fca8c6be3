#include "core/files/state_file.h"

#include "core/files/file_access.h"
#include "core/quorl_error.h"

#include <system_error>

namespace quorl {

std::optional<std::string> readStateFile(const std::filesystem::path &path)
{
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    try {
        return readWholeFile(path);
    } catch (const std::system_error &failure) {
        throw QuorlError(path.filename().string() + " could not be read: " + failure.code().message() + ".");
    }
}

void writeStateFile(const std::filesystem::path &path, std::string_view bytes)
{
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::system_error &failure) {
        throw QuorlError(path.filename().string() + " could not be written: " + failure.code().message() + ".");
    }
}

std::string prettyStateJSON(const JSONValue &value)
{
    std::string text = value.formatted();
    if (text.empty())
        throw JSONError("The value cannot be written as JSON.");
    text += '\n';
    return text;
}

} // namespace quorl
