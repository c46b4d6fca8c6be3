#include "core/files/file_access.h"
#include "core/files/project_file.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

#include <mutex>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The file's bytes; none when nothing is there. A cloned repository's file
// is outside input, so it is read only inside the project and when it is a
// regular file of a sane size.
std::optional<std::string> settingsBytes(const fs::path &project, std::size_t limit = ProjectQueueSettings::sizeLimit)
{
    return readProjectFile(project, fs::path(".quorl") / "project.json", limit);
}

OrderedJSON parsedDocument(const std::optional<std::string> &text)
{
    if (!text)
        return OrderedJSON::object();
    OrderedJSON document = OrderedJSON::parse(*text);
    if (!document.isObject())
        throw QuorlError("Project settings must be a JSON object.");
    return document;
}

// Whether the text was written; false when the file no longer holds the
// bytes the change was made on.
bool writeChanged(const fs::path &project, const std::optional<std::string> &readBytes,
                  const std::function<void(OrderedJSON &)> &change)
{
    const std::optional<std::string> readText =
        readBytes ? std::optional(replacingInvalidUTF8(*readBytes)) : std::nullopt;
    OrderedJSON document = parsedDocument(readText);
    change(document);
    std::string text = document.rendered(0);
    if (!readText || readText->ends_with('\n'))
        text += '\n';
    if (readText && *readText == text)
        return true;
    // Reading puts U+FFFD in place of invalid bytes; writing that back
    // would change parts of the person's file nobody edited.
    if (readBytes && !isValidUTF8(*readBytes))
        throw QuorlError("The project's settings file is not UTF-8 text, so Quorl left it as it was and saved "
                         "nothing. Fix the file's encoding, then save again.");
    if (settingsBytes(project) != readBytes)
        return false;
    writeFileAtomically(projectStateFolderForWriting(project) / "project.json", text);
    return true;
}

} // namespace

OrderedJSON ProjectQueueSettings::value(const fs::path &project)
{
    const std::optional<std::string> bytes = settingsBytes(project);
    // Its reader shows the failure on a page of its own, where "the
    // settings file" would not say which file to mend.
    return bytes ? OrderedJSON::parse(replacingInvalidUTF8(*bytes), (project / ".quorl" / "project.json").string())
                 : OrderedJSON::object();
}

OrderedJSON ProjectQueueSettings::document(const fs::path &project, std::size_t limit)
{
    const std::optional<std::string> bytes = settingsBytes(project, limit);
    return parsedDocument(bytes ? std::optional(replacingInvalidUTF8(*bytes)) : std::nullopt);
}

void ProjectQueueSettings::edit(const fs::path &project, const std::function<void(OrderedJSON &)> &change)
{
    // This program's own saves run on pool threads: one at a time, so that
    // none reads the file between another's read and write and undoes it.
    static std::mutex editing;
    const std::lock_guard<std::mutex> held(editing);
    // A second program may save the file between the read and the write;
    // its edit is kept by making the same change again on what it wrote.
    for (int attempt = 0; attempt < 2; ++attempt)
        if (writeChanged(project, settingsBytes(project), change))
            return;
    throw QuorlError("The project's settings file kept changing while Quorl saved it, so Quorl left it as it was "
                     "and saved nothing. Try again.");
}

} // namespace quorl
