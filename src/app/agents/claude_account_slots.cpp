#include "app/agents/claude_account_slots.h"

#include "core/quorl_error.h"

#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

bool entryPresent(const fs::path &path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

void check(const std::error_code &error, const std::string &what)
{
    if (error)
        throw QuorlError(what + ": " + error.message() + ".");
}

} // namespace

void ClaudeAccountSlots::prepare(const fs::path &folder, const fs::path &claudeHome)
{
    std::error_code error;
    fs::create_directories(folder, error);
    check(error, "The folder " + folder.string() + " could not be made");
    if (!entryPresent(claudeHome / "projects")) {
        fs::create_directories(claudeHome / "projects", error);
        check(error, "The folder " + (claudeHome / "projects").string() + " could not be made");
    }
    const fs::path credentials = folder / credentialsFile;
    if (fs::is_symlink(fs::symlink_status(credentials, error))) {
        fs::remove(credentials, error);
        check(error, "The link " + credentials.string() + " could not be removed");
    }
    for (std::string_view name : shared) {
        if (name == credentialsFile)
            continue;
        const fs::path source = claudeHome / name;
        const fs::path link = folder / name;
        if (!fs::exists(source, error) || entryPresent(link))
            continue;
        fs::create_symlink(source, link, error);
        check(error, "The link " + link.string() + " could not be made");
    }
}

void ClaudeAccountSlots::remove(const fs::path &folder)
{
    // remove_all removes a symbolic link itself instead of what it points to,
    // for the folder as for every entry below it.
    std::error_code error;
    fs::remove_all(folder, error);
}

} // namespace quorl
