#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "governance/governance_store.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr int governanceListingEntryLimit = 10'000;
// Principles are grouped in folders a few levels deep. The bound keeps the
// walk's recursion short, and the paths it opens, each of which the system
// resolves name by name, short too.
constexpr int governanceFolderDepthLimit = 32;

struct GovernanceWalk {
    const fs::path &library;
    GovernanceKind kind;
    int entries = 0;
    GovernanceListing listing;
};

Date governanceModifiedAt(const fs::path &file)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (error)
        return Date::min();
    return std::chrono::time_point_cast<Date::duration>(fs::file_time_type::clock::to_sys(written));
}

std::string governanceFolderOf(const fs::path &file, const fs::path &library)
{
    std::string folder = file.parent_path().string();
    const std::string prefix = library.string();
    if (folder.starts_with(prefix))
        folder.erase(0, prefix.size());
    const std::size_t begin = folder.find_first_not_of('/');
    if (begin == std::string::npos)
        return "";
    return folder.substr(begin, folder.find_last_not_of('/') - begin + 1);
}

void noteUnreadableGovernanceFile(GovernanceWalk &walk, const fs::path &file, const std::string &why)
{
    walk.listing.issues.push_back(file.filename().string() + ": " + why);
    walk.listing.unreadable.push_back({walk.kind, file, why});
}

void readGovernanceEntry(GovernanceWalk &walk, const fs::path &file)
{
    try {
        const std::string folder = governanceFolderOf(file, walk.library);
        const fs::file_status status = fs::status(file);
        if (!fs::is_regular_file(status) || fs::file_size(file) > GovernanceStore::fileSizeLimit)
            throw QuorlError("Expected a regular file smaller than 2 MB.");
        GovernanceItem item =
            GovernanceStore::parse(QByteArray::fromStdString(readWholeFile(file)), file, walk.kind, folder);
        item.modifiedAt = governanceModifiedAt(file);
        walk.listing.items.push_back(std::move(item));
    } catch (const std::system_error &failure) {
        // The platform's description holds the whole path, which the line
        // already names by the file's name.
        noteUnreadableGovernanceFile(walk, file, "This file could not be read: " + failure.code().message() + ".");
    } catch (...) {
        noteUnreadableGovernanceFile(walk, file, errorDescription(std::current_exception()));
    }
}

// A folder or entry within the library as its issue names it: its path
// below the library, shortened to the first folder and its own name when
// deeper, as a whole deep path runs to thousands of characters.
std::string governanceEntryShown(const fs::path &entry, const fs::path &library)
{
    const fs::path relative = entry.lexically_relative(library);
    if (std::distance(relative.begin(), relative.end()) <= 3)
        return relative.string();
    return relative.begin()->string() + "/…/" + entry.filename().string();
}

void noteGovernanceEntryIssue(GovernanceWalk &walk, const fs::path &entry, const std::string &why)
{
    walk.listing.issues.push_back(governanceEntryShown(entry, walk.library) + ": " + why);
}

// The library's own folder is at depth 0. A folder within it that cannot be
// read, or lies too deep, is one issue of the listing and the rest still
// lists; the library's own folder unreadable fails the listing.
void walkGovernanceFolder(GovernanceWalk &walk, const fs::path &folder, int depth)
{
    if (depth > governanceFolderDepthLimit) {
        noteGovernanceEntryIssue(walk, folder,
                                 "This folder lies more than " + std::to_string(governanceFolderDepthLimit) +
                                     " folders deep in the library, so what it holds was not listed.");
        return;
    }
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    for (; !error && iterator != fs::directory_iterator(); iterator.increment(error)) {
        if (!iterator->path().filename().string().starts_with("."))
            entries.push_back(*iterator);
    }
    if (error && depth == 0)
        throw QuorlError("The library folder could not be read: " + error.message() + ".");
    if (error)
        noteGovernanceEntryIssue(walk, folder, "This folder could not be read: " + error.message() + ".");
    for (const fs::directory_entry &entry : entries) {
        if (++walk.entries > governanceListingEntryLimit)
            throw QuorlError("This library is too large to load at once (10,000 entries).");
        // Whether it is a link, a folder or a file came with the folder's
        // names where the file system tells it, so no path is looked up again.
        std::error_code typeError;
        const bool link = entry.is_symlink(typeError);
        const bool subfolder = !typeError && !link && entry.is_directory(typeError);
        const bool markdown = !typeError && !link && !subfolder && entry.is_regular_file(typeError) &&
                              QString::fromStdString(entry.path().extension().string()).toLower() ==
                                  QStringLiteral(".md");
        if (typeError)
            noteGovernanceEntryIssue(walk, entry.path(),
                                     "Quorl could not tell what this is: " + typeError.message() + ".");
        else if (subfolder && walk.kind == GovernanceKind::principles)
            walkGovernanceFolder(walk, entry.path(), depth + 1);
        else if (markdown)
            readGovernanceEntry(walk, entry.path());
    }
}

// The order of the file browser: digit runs compare by their value, the
// text between them case-insensitively by the locale's collation (which on
// its own may lack a numeric mode, as it does without ICU).
int governanceNaturalCompare(const QCollator &collator, const QString &left, const QString &right)
{
    qsizetype leftAt = 0;
    qsizetype rightAt = 0;
    auto run = [](const QString &text, qsizetype &at) {
        const qsizetype start = at;
        const bool digits = text[at].isDigit();
        while (at < text.size() && text[at].isDigit() == digits)
            ++at;
        return text.mid(start, at - start);
    };
    while (leftAt < left.size() && rightAt < right.size()) {
        const QString leftRun = run(left, leftAt);
        const QString rightRun = run(right, rightAt);
        int order = 0;
        if (leftRun[0].isDigit() && rightRun[0].isDigit()) {
            auto significant = [](const QString &digits) {
                qsizetype zeros = 0;
                while (zeros + 1 < digits.size() && digits[zeros] == u'0')
                    ++zeros;
                return digits.mid(zeros);
            };
            const QString leftNumber = significant(leftRun);
            const QString rightNumber = significant(rightRun);
            order = leftNumber.size() != rightNumber.size() ? (leftNumber.size() < rightNumber.size() ? -1 : 1)
                                                            : leftNumber.compare(rightNumber);
        } else {
            order = collator.compare(leftRun, rightRun);
        }
        if (order != 0)
            return order;
    }
    if (leftAt < left.size())
        return 1;
    return rightAt < right.size() ? -1 : 0;
}

} // namespace

GovernanceListing GovernanceStore::list() const
{
    const fs::path library = directory();
    GovernanceWalk walk{library, m_kind, 0, {}};
    walk.listing.directory = library;
    // A library not made yet lists empty; a file standing where a folder on
    // its way belongs (".quorl" written as a file) holds one that cannot be
    // read, which is not an empty one.
    std::error_code looked;
    const fs::file_status status = fs::symlink_status(library, looked);
    if (looked.value() == ENOTDIR)
        throw QuorlError("The library folder could not be read: " + looked.message() + ".");
    if (!fs::exists(status))
        return walk.listing;
    walkGovernanceFolder(walk, library, 0);

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(walk.listing.items.begin(), walk.listing.items.end(),
                     [&](const GovernanceItem &left, const GovernanceItem &right) {
                         if (left.folder != right.folder) {
                             if (left.folder.empty() || right.folder.empty())
                                 return left.folder.empty();
                             const int order = governanceNaturalCompare(collator, QString::fromStdString(left.folder),
                                                                        QString::fromStdString(right.folder));
                             if (order != 0)
                                 return order < 0;
                         }
                         return governanceNaturalCompare(collator, QString::fromStdString(left.name),
                                                         QString::fromStdString(right.name)) < 0;
                     });
    return walk.listing;
}

} // namespace quorl
