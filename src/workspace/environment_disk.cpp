#include "workspace/environment_disk.h"

#include "workspace/du_run.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <sys/statvfs.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr double kilobytesPerGigabyte = 1'048'576.0;

std::string standardizedPath(const std::string &path)
{
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

std::string rounded(double value)
{
    return std::to_string(static_cast<long long>(std::round(value)));
}

// The text under the top-level dictionary's "WorkspacePath" key of an XML
// property list; none for anything else.
std::optional<std::string> workspacePath(const fs::path &plist)
{
    QFile file(QString::fromStdString(plist.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&file);
    int depth = 0;
    bool inTopDictionary = false;
    bool wantValue = false;
    QString key;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = xml.name();
            if (depth == 1 && name != u"plist")
                return std::nullopt;
            if (depth == 2) {
                if (name != u"dict")
                    return std::nullopt;
                inTopDictionary = true;
                continue;
            }
            if (depth == 3 && inTopDictionary) {
                if (name == u"key") {
                    key = xml.readElementText();
                    --depth;
                    wantValue = key == u"WorkspacePath";
                    continue;
                }
                if (wantValue) {
                    if (name != u"string")
                        return std::nullopt;
                    return xml.readElementText().toStdString();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3)
                wantValue = false;
            --depth;
        }
    }
    return std::nullopt;
}

// A floor or an average far out of scale makes the quotient too large for
// an integer either way; the room is never negative.
std::int64_t roomCount(double fits)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // 2^63 exactly: the first whole double past the largest integer.
    if (fits >= static_cast<double>(largest))
        return largest;
    return fits > 0 ? static_cast<std::int64_t>(fits) : 0;
}

} // namespace

std::optional<std::int64_t> EnvironmentsSnapshot::freeKB(const fs::path &path)
{
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize / 1024);
}

std::optional<EnvironmentRoom> EnvironmentRoom::compute(std::int64_t freeKB, std::int64_t floorGB,
                                                        std::int64_t averageKB)
{
    if (averageKB < 1)
        return std::nullopt;
    const double free = static_cast<double>(freeKB) / kilobytesPerGigabyte;
    const double average = static_cast<double>(averageKB) / kilobytesPerGigabyte;
    const double fits = std::floor((free - static_cast<double>(floorGB)) / average);
    return EnvironmentRoom{roomCount(fits),
                           "(" + rounded(free) + " \u2212 " + std::to_string(floorGB) + ") \u00F7 " + rounded(average)};
}

QCoro::Task<std::optional<EnvironmentDisk>> EnvironmentDisk::measure(fs::path folder, CancellationToken cancel)
{
    std::vector<std::string> arguments{std::string("-k"), std::string("-d"), std::string("1"), folder.string()};
    const DuOutput output = co_await runDu(std::move(arguments), 300, std::move(cancel));
    co_return parse(output.text, folder.string());
}

std::optional<EnvironmentDisk> EnvironmentDisk::parse(const std::string &text, const std::string &root)
{
    const std::string top = standardizedPath(root);
    std::optional<std::int64_t> total;
    std::vector<Part> parts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string::npos || tab + 1 >= line.size())
            continue;
        const std::string size = line.substr(0, tab);
        if (size.size() > 18 || !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::int64_t kb = std::stoll(size);
        const std::string path = standardizedPath(line.substr(tab + 1));
        if (path == top)
            total = kb;
        else
            parts.push_back(Part{fs::path(path).filename().string(), kb});
    }
    if (!total || *total < 1)
        return std::nullopt;
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.kb > b.kb; });
    if (parts.size() > 4)
        parts.resize(4);
    std::int64_t sum = 0;
    for (const Part &part : parts)
        sum += part.kb;
    if (*total - sum >= 1)
        parts.push_back(Part{"other", *total - sum});
    return EnvironmentDisk{*total, std::move(parts)};
}

fs::path DerivedData::defaultRoot(const fs::path &home)
{
    return home / "Library" / "Developer" / "Xcode" / "DerivedData";
}

std::vector<fs::path> DerivedData::folders(const fs::path &folder, const fs::path &root)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename().string());
    if (error)
        return {};
    std::sort(names.begin(), names.end());
    const std::string owner = standardizedPath(fs::absolute(folder).string());
    std::vector<fs::path> kept;
    for (const std::string &name : names) {
        const std::optional<std::string> workspace = workspacePath(root / name / "info.plist");
        if (!workspace)
            continue;
        const std::string path = standardizedPath(*workspace);
        if (path == owner || path.starts_with(owner + "/"))
            kept.push_back(root / name);
    }
    return kept;
}

} // namespace quorl
