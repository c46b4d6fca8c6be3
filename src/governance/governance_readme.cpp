#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "governance/governance_file_lock.h"
#include "governance/governance_store.h"
#include "project/project_readme.h"

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view governanceReadmeStart = "<!-- quorl:docs-start -->";
constexpr std::string_view governanceReadmeEnd = "<!-- quorl:docs-end -->";

std::size_t governanceOccurrences(const std::string &text, std::string_view marker)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size()))
        ++count;
    return count;
}

// Built anew rather than replaced in place: g++ 12 at -O3 takes the
// in-place replace for a copy past any object's size and fails the
// release build, which treats warnings as errors.
void governanceReplaceAll(std::string &text, std::string_view from, std::string_view to)
{
    std::string replaced;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        replaced.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    replaced.append(text, start);
    text = std::move(replaced);
}

// A table cell keeps to its cell: "|" would end it, a line feed or a
// carriage return (markdown ends a line at either) the row and brackets the
// link. "<" is written as an entity (it renders the same), so no cell can
// ever form one of the marker comments. A name taken from a file named in
// another encoding than UTF-8 is made UTF-8, or the README would be no UTF-8
// text, which every later refresh refuses to rewrite.
std::string governanceCellText(std::string text)
{
    text = replacingInvalidUTF8(text);
    governanceReplaceAll(text, "|", "\\|");
    governanceReplaceAll(text, "\n", " ");
    governanceReplaceAll(text, "\r", " ");
    governanceReplaceAll(text, "[", "\\[");
    governanceReplaceAll(text, "]", "\\]");
    governanceReplaceAll(text, "<", "&lt;");
    return text;
}

// Percent-encoded with what a URL path allows, less "(", ")", "#" and "?",
// which would end a markdown link or the path.
std::string governanceLinkPath(const std::string &path)
{
    static constexpr std::string_view allowed = "-._~!$&'*+,;=:@/";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char byte : path) {
        if (std::isalnum(byte) && byte < 0x80) {
            encoded += static_cast<char>(byte);
        } else if (allowed.find(static_cast<char>(byte)) != std::string_view::npos) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

std::string governanceTrimmedOfLineBreaks(const std::string &text)
{
    const std::size_t begin = text.find_first_not_of("\r\n");
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of("\r\n") - begin + 1);
}

// The project's README by the names people give it, in that order;
// "README.md" when it has none yet.
fs::path governanceReadmeLocation(const fs::path &project)
{
    for (std::string_view name : ProjectReadme::names) {
        if (fs::exists(fs::symlink_status(project / name)))
            return project / name;
    }
    return project / "README.md";
}

} // namespace

std::string GovernanceStore::readme(const std::string &text, const std::vector<GovernanceItem> &items,
                                    const fs::path &project)
{
    const std::size_t starts = governanceOccurrences(text, governanceReadmeStart);
    const std::size_t ends = governanceOccurrences(text, governanceReadmeEnd);
    const std::size_t start = text.find(governanceReadmeStart);
    const std::size_t end = text.find(governanceReadmeEnd);
    const bool marked = starts == 1 && ends == 1 && start + governanceReadmeStart.size() < end;
    if (!(starts == 0 && ends == 0) && !marked)
        throw QuorlError("The README contains incomplete or duplicated Quorl markers. Repair those markers and retry; "
                         "the README was not changed.");
    if (items.empty() && !marked)
        return text;

    std::string table = "## Principles\n\n| Principle | Description |\n| --- | --- |\n";
    const std::string projectPrefix = project.string() + "/";
    for (std::size_t index = 0; index < items.size(); ++index) {
        std::string path = items[index].url.string();
        if (path.starts_with(projectPrefix))
            path.erase(0, projectPrefix.size());
        if (index > 0)
            table += "\n";
        table += "| [" + governanceCellText(items[index].name) + "](" + governanceLinkPath(path) + ") | " +
                 governanceCellText(items[index].summary) + " |";
    }
    if (!marked)
        return governanceTrimmedOfLineBreaks(text) + "\n\n" + std::string(governanceReadmeStart) + "\n" + table +
               "\n" + std::string(governanceReadmeEnd) + "\n";
    return text.substr(0, start + governanceReadmeStart.size()) + "\n" + table + "\n" + text.substr(end);
}

void GovernanceStore::syncReadme() const
{
    if (m_kind == GovernanceKind::patterns)
        return;
    const GovernanceListing listing = list();
    if (!listing.issues.empty())
        throw QuorlError("Principles saved, but README cannot be refreshed while library files are unreadable.");
    const fs::path location = governanceReadmeLocation(m_project);
    validateLocation(location);

    GovernanceFileLock lock({location});
    validateLocation(location);
    const bool exists = fs::exists(fs::symlink_status(location));
    // The title is written as UTF-8 whatever the folder's name is encoded in.
    std::string current = "# " + replacingInvalidUTF8(fs::weakly_canonical(m_project).filename().string()) + "\n";
    if (exists) {
        if (!fs::is_regular_file(fs::status(location)) || fs::file_size(location) > fileSizeLimit)
            throw QuorlError("Expected a regular file smaller than 2 MB.");
        current = readWholeFile(location);
        // Rewriting a README read with replacement characters would change
        // the person's bytes outside the table.
        if (!isValidUTF8(current))
            throw QuorlError("The README is not UTF-8 text, so its principles table was not updated. Fix the "
                             "README's encoding, then retry.");
    }
    const std::string updated = readme(current, listing.items, fs::weakly_canonical(m_project));
    if (updated == current)
        return;
    if (exists)
        writeFileAtomically(location, updated, MissingFolders::refused);
    else
        writeNewFile(location, updated, MissingFolders::refused);
}

} // namespace quorl
