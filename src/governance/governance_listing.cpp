#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "governance/governance_store.h"

#include <QCollator>
#include <QString>

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr int governanceListingEntryLimit = 10'000;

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
    } catch (...) {
        const std::string why = errorDescription(std::current_exception());
        walk.listing.issues.push_back(file.filename().string() + ": " + why);
        walk.listing.unreadable.push_back({walk.kind, file, why});
    }
}

void walkGovernanceFolder(GovernanceWalk &walk, const fs::path &folder)
{
    std::vector<fs::path> entries;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with("."))
            entries.push_back(entry.path());
    }
    for (const fs::path &entry : entries) {
        if (++walk.entries > governanceListingEntryLimit)
            throw QuorlError("This library is too large to load at once (10,000 entries).");
        const fs::file_status status = fs::symlink_status(entry);
        if (fs::is_symlink(status))
            continue;
        const fs::path resolved = fs::canonical(entry);
        if (fs::is_directory(status)) {
            if (walk.kind == GovernanceKind::principles)
                walkGovernanceFolder(walk, resolved);
        } else if (fs::is_regular_file(status) &&
                   QString::fromStdString(resolved.extension().string()).toLower() == QStringLiteral(".md")) {
            readGovernanceEntry(walk, resolved);
        }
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
    if (!fs::exists(fs::symlink_status(library)))
        return walk.listing;
    walkGovernanceFolder(walk, library);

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
