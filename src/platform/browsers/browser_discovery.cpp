#include "platform/browsers/browser_discovery.h"

#include "platform/browsers/browser_families.h"
#include "platform/browsers/browser_places.h"
#include "platform/browsers/browser_profile_stores.h"
#include "platform/desktop/desktop_entry.h"

#include <QString>

#include <algorithm>
#include <fstream>

namespace quorl {

namespace fs = std::filesystem;

namespace {

bool isBrowser(const DesktopEntry &entry)
{
    const std::vector<std::string> types = entry.list("MimeType");
    const auto lists = [&types](std::string_view type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    return lists("x-scheme-handler/https") && lists("text/html");
}

void readProfiles(InstalledBrowser &browser, const std::set<std::string> &reading)
{
    if (browser.family.kind == BrowserFamily::Kind::plain)
        return;
    if (!reading.contains(browser.bundleID)) {
        browser.profilesUnread = true;
        return;
    }
    try {
        browser.profiles = browser.family.kind == BrowserFamily::Kind::chromium ? chromiumProfiles(browser.family.store)
                                                                                 : firefoxProfiles(browser.family.store);
    } catch (...) {
        browser.profilesIssue = profileReadIssue(std::current_exception(), browser.name);
    }
}

// The ids listed under "[Default Applications]" for the type, in order.
std::vector<std::string> listedDefaults(const fs::path &file, const std::string &mimeType)
{
    std::ifstream stream(file);
    std::vector<std::string> ids;
    bool inDefaults = false;
    std::string line;
    while (std::getline(stream, line)) {
        const QString trimmed = QString::fromStdString(line).trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inDefaults = trimmed == QStringLiteral("[Default Applications]");
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (!inDefaults || equals < 0 || trimmed.left(equals).trimmed().toStdString() != mimeType)
            continue;
        for (const QString &id : trimmed.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ids.push_back(id.trimmed().toStdString());
    }
    return ids;
}

bool hasEntry(const std::string &id, const BrowserPlaces &places)
{
    const auto file = desktopEntryFile(places.applicationFolders, id);
    if (!file)
        return false;
    const auto entry = readDesktopEntry(*file);
    return entry && !entry->hidden();
}

// Compares a run of digits by value: fewer significant digits is smaller.
int compareNumbers(QStringView left, QStringView right)
{
    while (left.size() > 1 && left.front() == QLatin1Char('0'))
        left = left.mid(1);
    while (right.size() > 1 && right.front() == QLatin1Char('0'))
        right = right.mid(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

qsizetype digitRunEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && text[from].isDigit())
        ++from;
    return from;
}

} // namespace

bool naturallyBefore(const std::string &leftText, const std::string &rightText)
{
    const QString left = QString::fromStdString(leftText);
    const QString right = QString::fromStdString(rightText);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left[i].isDigit() && right[j].isDigit()) {
            const qsizetype leftEnd = digitRunEnd(left, i);
            const qsizetype rightEnd = digitRunEnd(right, j);
            if (const int order = compareNumbers(QStringView(left).mid(i, leftEnd - i),
                                                 QStringView(right).mid(j, rightEnd - j)))
                return order < 0;
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        const QChar a = left[i].toCaseFolded();
        const QChar b = right[j].toCaseFolded();
        if (a != b)
            return a < b;
        ++i;
        ++j;
    }
    return left.size() - i < right.size() - j;
}

std::optional<std::string> defaultApplication(const std::string &mimeType, const BrowserPlaces &places)
{
    for (const fs::path &file : places.mimeAppsLists)
        for (const std::string &id : listedDefaults(file, mimeType))
            if (hasEntry(id, places))
                return id;
    return std::nullopt;
}

BrowserScan discoverBrowsers(const std::set<std::string> &reading, const BrowserPlaces &places)
{
    BrowserScan scan;
    for (const DesktopEntryFile &file : desktopEntryFiles(places.applicationFolders)) {
        const auto entry = readDesktopEntry(file.path);
        if (!entry || entry->hidden())
            continue;
        const std::optional<std::string> name = entry->value("Name");
        if (name)
            scan.entryNames[file.id] = *name;
        if (!isBrowser(*entry) || file.id == places.ownDesktopID)
            continue;
        InstalledBrowser browser;
        browser.bundleID = file.id;
        browser.name = name.value_or(file.id);
        browser.app = file.path;
        browser.family = browserFamily(file.id, places);
        readProfiles(browser, reading);
        scan.browsers.push_back(std::move(browser));
    }
    std::stable_sort(scan.browsers.begin(), scan.browsers.end(),
                     [](const InstalledBrowser &a, const InstalledBrowser &b) { return naturallyBefore(a.name, b.name); });
    scan.defaultBrowser = defaultApplication("x-scheme-handler/https", places);
    return scan;
}

} // namespace quorl
