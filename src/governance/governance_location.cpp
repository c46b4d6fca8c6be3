#include "core/files/file_access.h"
#include "core/files/project_file.h"
#include "core/quorl_error.h"
#include "core/text/user_characters.h"
#include "governance/governance_store.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

#include <QString>

namespace quorl {

namespace fs = std::filesystem;

namespace {

const char *const governanceRegularFileSentence = "Expected a regular file smaller than 2 MB.";

OrderedJSON governanceSettingsDocument(const fs::path &project)
{
    try {
        return ProjectQueueSettings::document(project);
    } catch (const ProjectFileRefusal &refusal) {
        if (refusal.reason() == ProjectFileRefusal::Reason::outsideProject)
            throw;
        throw QuorlError(governanceRegularFileSentence);
    }
}

// The path without "." and ".." and without a closing "/".
fs::path governanceNormalPath(const fs::path &path)
{
    fs::path normal = path.lexically_normal();
    if (normal.has_parent_path() && normal.filename().empty())
        normal = normal.parent_path();
    return normal;
}

// The path with its links resolved. The library's own failure names its
// function and brackets the path, and the page shows the failure alone, so
// a loop of links is said in words, with the path as the person knows it.
fs::path resolvedOrSaid(const fs::path &path, const fs::path &project)
{
    try {
        return fs::weakly_canonical(path);
    } catch (const fs::filesystem_error &error) {
        const fs::path inside = path.lexically_relative(project);
        const fs::path shown = inside.empty() || *inside.begin() == ".." ? path : inside;
        throw QuorlError("\u2018" + shown.string() + "\u2019 could not be read: " + error.code().message() + ".");
    }
}

bool isPathInside(const std::string &path, const std::string &folder)
{
    return path == folder || path.starts_with(folder + "/");
}

} // namespace

fs::path GovernanceStore::directory() const
{
    const bool principles = m_kind == GovernanceKind::principles;
    std::string path = principles ? "docs" : ".quorl/patterns";
    const OrderedJSON settings = governanceSettingsDocument(m_project);
    const char *key = principles ? "principlesDirectory" : "patternsDirectory";
    const OrderedJSON *value = settings[key];
    if (!value && principles)
        value = settings["docsDirectory"];
    if (value) {
        if (value->kind() != OrderedJSON::Kind::string || QString::fromStdString(value->text()).trimmed().isEmpty())
            throw QuorlError(std::string("The project’s ") + key + " setting must be a nonempty path.");
        path = value->text();
    }
    const fs::path location = governanceNormalPath(fs::path(path).is_absolute() ? fs::path(path) : m_project / path);
    validateLocation(location);
    return resolvedOrSaid(location, m_project);
}

void GovernanceStore::validateLocation(const fs::path &url) const
{
    const std::string project = governanceNormalPath(resolvedOrSaid(m_project, m_project)).string();
    const std::string location = governanceNormalPath(resolvedOrSaid(url, m_project)).string();
    if (!isPathInside(location, project))
        throw QuorlError("This library points outside the project. The native preview currently supports libraries "
                         "inside the project folder.");
    const fs::file_status status = fs::symlink_status(url);
    if (fs::exists(status) && fs::is_symlink(status))
        throw QuorlError("Open the original file instead of editing through a symbolic link.");
}

void GovernanceStore::verify(const GovernanceItem &item) const
{
    const fs::path folder = directory();
    if (item.kind != m_kind || !item.url.string().starts_with(folder.string() + "/"))
        throw QuorlError("This file is no longer in the selected library.");
    validateLocation(item.url);
    const fs::file_status status = fs::status(item.url);
    if (!fs::is_regular_file(status) || fs::file_size(item.url) > fileSizeLimit)
        throw QuorlError(governanceRegularFileSentence);
    const std::string bytes = readWholeFile(item.url);
    if (std::string_view(item.source.constData(), static_cast<std::size_t>(item.source.size())) != bytes)
        throw QuorlError("This file changed on disk. Reload and review it before continuing.");
}

std::string GovernanceStore::slug(std::string_view name)
{
    const std::u32string lowered = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                                       .toLower()
                                       .toStdU32String();
    std::u32string slugged;
    bool pieceOpen = false;
    for (char32_t character : lowered) {
        if (QChar::isLetterOrNumber(character) || QChar::isMark(character)) {
            if (!pieceOpen && !slugged.empty())
                slugged += U'-';
            slugged += character;
            pieceOpen = true;
        } else {
            pieceOpen = false;
        }
    }
    if (slugged.empty())
        return "untitled";
    QString text = QString::fromStdU32String(slugged);
    if (const std::optional<qsizetype> cut = offsetAfterCharacters(text, 120))
        text.truncate(*cut);
    // A file name holds at most 255 bytes here, and ".md" takes three of
    // them: 120 letters of a script of three bytes each, or letters with
    // marks, are more.
    constexpr qsizetype longestStem = 252;
    if (const std::optional<qsizetype> cut = offsetWithinBytes(text, longestStem))
        text.truncate(*cut);
    return text.toStdString();
}

} // namespace quorl
