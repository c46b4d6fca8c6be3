#include "project/knowledge_files.h"

#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/files/project_file.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Far above any CLAUDE.md or skill a person writes.
constexpr std::uintmax_t sizeLimit = 4 * 1024 * 1024;

bool isInside(const fs::path &resolved, const fs::path &root)
{
    const std::string prefix = root.string() + "/";
    return resolved.string().starts_with(prefix);
}

} // namespace

std::string readKnowledgeFile(const fs::path &file)
{
    const std::string name = file.filename().string();
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error)
        throw QuorlError(name + " could not be read: " + error.message());
    if (size > sizeLimit)
        throw QuorlError(name + " could not be read: it is larger than 4 MB.");
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw QuorlError(name + " could not be read: " + std::strerror(errno));
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    if (!stream.good() && !stream.eof())
        throw QuorlError(name + " could not be read: " + std::generic_category().message(EIO));
    std::string text = bytes.str();
    if (!isValidUTF8(text))
        throw QuorlError(file.string() + " is not UTF-8 text; Quorl will not rewrite it.");
    return text;
}

bool rewriteKnowledgeFile(const fs::path &file, const std::function<std::string(const std::string &)> &rewrite)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!knowledgePlaceTaken(file)) {
            try {
                writeNewFile(file, rewrite(std::string()), MissingFolders::refused);
                return true;
            } catch (const std::system_error &failure) {
                if (failure.code() != std::errc::file_exists)
                    throw;
                continue;
            }
        }
        const std::string current = readKnowledgeFile(file);
        const std::string wanted = rewrite(current);
        if (wanted == current)
            return false;
        if (replaceFileWhile(
                file, wanted, [&] { return readKnowledgeFile(file) == current; }, MissingFolders::refused))
            return true;
    }
    throw QuorlError(file.filename().string()
        + " kept changing while Quorl wrote its section into it, so Quorl left "
          "it as it was and writes the section when the project next opens.");
}

bool knowledgePlaceTaken(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

fs::path containedPath(const fs::path &root, const fs::path &relative)
{
    fs::path walked = root;
    fs::path named;
    for (const fs::path &part : relative) {
        walked /= part;
        named /= part;
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(walked, error);
        if (error || !isInside(resolved, root))
            throw QuorlError(named.string() + " points outside the project; Quorl will not write through it.");
    }
    return walked;
}

void makeKnowledgeFolder(const fs::path &root, const fs::path &folder)
{
    std::error_code made;
    try {
        makeFoldersInside(root, folder);
        return;
    } catch (const fs::filesystem_error &failure) {
        made = failure.code();
    }
    if (std::error_code ignored; !fs::is_directory(root, ignored))
        throw QuorlError(projectFolderGone(root));
    // Another program's file where a folder belongs is the likely cause,
    // and the file system library's own words for it are its programmers'.
    const fs::path below = folder.lexically_relative(root);
    fs::path walked = root;
    for (const fs::path &part : below) {
        walked /= part;
        std::error_code error;
        const fs::file_status status = fs::status(walked, error);
        if (fs::exists(status) && !fs::is_directory(status))
            throw QuorlError("The folder " + walked.lexically_relative(root).string()
                + " could not be made: a file stands in its place.");
    }
    throw QuorlError("The folder " + below.string() + " could not be made: " + made.message() + ".");
}

} // namespace quorl
