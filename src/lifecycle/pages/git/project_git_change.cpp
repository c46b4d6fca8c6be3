#include "lifecycle/pages/git/project_git_change.h"

#include "conversations/conversation_git.h"
#include "conversations/transcript/claude_transcript.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"

#include <fstream>
#include <iterator>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// A preview is text to read, not a file to load whatever its size.
constexpr std::uintmax_t previewLimit = 1'048'576;

// The untracked file's text. A cloned repository is outside input: a link
// may lead anywhere and a "file" may be a pipe that never ends.
std::string untrackedText(const fs::path &repository, const std::string &path)
{
    const fs::path location = (repository / path).lexically_normal();
    std::error_code error;
    const fs::path resolvedFile = fs::weakly_canonical(location, error);
    const fs::path resolvedFolder = fs::weakly_canonical(repository, error);
    if (!resolvedFile.string().starts_with(resolvedFolder.string() + "/"))
        throw QuorlError("This file points outside the project.");
    const fs::file_status status = fs::status(location);
    std::uintmax_t size = 0;
    if (fs::is_regular_file(status))
        size = fs::file_size(location);
    if (!fs::is_regular_file(status) || size > previewLimit)
        throw QuorlError("This file is not a regular text file, or is too large for a preview.");
    std::ifstream stream(location, std::ios::binary);
    if (!stream)
        throw QuorlError(location.string() + " could not be read.");
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!isValidUTF8(bytes) || bytes.find('\0') != std::string::npos)
        throw QuorlError("This file has binary content. Open it with its usual application.");
    const std::string extension = location.extension().string();
    return ClaudeTranscript::fenced(bytes, extension.empty() ? std::string() : extension.substr(1));
}

} // namespace

std::string ProjectGitChange::id() const
{
    return (staged ? "index:" : "work:") + path;
}

std::string ProjectGitChange::label() const
{
    if (code == "??")
        return "Untracked";
    if (code.find('U') != std::string::npos || code == "AA" || code == "DD")
        return "Conflict";
    const char letter = code.empty() ? ' ' : staged ? code.front() : code.back();
    switch (letter) {
    case 'A':
        return "Added";
    case 'D':
        return "Deleted";
    case 'R':
        return "Renamed";
    case 'C':
        return "Copied";
    default:
        return "Modified";
    }
}

QCoro::Task<std::string> ProjectGitChange::content(fs::path repository, const ConversationGitReads &git) const
{
    if (code != "??") {
        auto reading = git.diff(repository.string(), path, staged);
        const std::string diff = co_await std::move(reading);
        co_return diff.empty() ? std::string() : ClaudeTranscript::fenced(diff, "diff");
    }
    auto text = std::make_shared<std::string>();
    auto reading = runInBackground([repository, path = path, text] { *text = untrackedText(repository, path); });
    co_await std::move(reading);
    co_return *text;
}

} // namespace quorl
