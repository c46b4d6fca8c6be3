#include "platform/browsers/browser_launch.h"

#include "platform/browsers/browser_families.h"
#include "platform/browsers/browser_places.h"
#include "platform/browsers/browser_profile.h"
#include "platform/browsers/browser_profile_stores.h"
#include "platform/desktop/desktop_entry.h"

#include <QUrl>

#include <algorithm>

namespace quorl {

namespace {

struct ResolvedBrowser {
    std::string id;
    DesktopEntry entry;
};

std::optional<ResolvedBrowser> resolve(const std::string &bundleID, const BrowserPlaces &places)
{
    for (const std::string &id : desktopIDsFor(bundleID)) {
        const auto file = desktopEntryFile(places.applicationFolders, id);
        if (!file)
            continue;
        auto entry = readDesktopEntry(*file);
        // A hidden entry stands for a removed application; it hides the
        // entries of its id further down, so the next alias is tried.
        if (entry && !entry->hidden())
            return ResolvedBrowser{id, std::move(*entry)};
    }
    return std::nullopt;
}

std::vector<BrowserProfile> profilesOf(const BrowserFamily &family, const std::string &name)
{
    try {
        return family.kind == BrowserFamily::Kind::chromium ? chromiumProfiles(family.store)
                                                             : firefoxProfiles(family.store);
    } catch (...) {
        std::string issue = profileReadIssue(std::current_exception(), name);
        // Some readers' failures are sentences already.
        if (!issue.ends_with('.'))
            issue += '.';
        throw BrowserOpenError(issue);
    }
}

QStringList profileSwitch(const BrowserFamily &family, const std::string &profile, const std::string &name)
{
    if (family.kind == BrowserFamily::Kind::plain)
        throw BrowserOpenError("Quorl cannot choose a profile in " + name + ".");
    const std::vector<BrowserProfile> profiles = profilesOf(family, name);
    if (std::none_of(profiles.begin(), profiles.end(), [&](const BrowserProfile &p) { return p.id == profile; }))
        throw BrowserOpenError(name + " has no profile ‘" + profile + "’ any more.");
    if (family.kind == BrowserFamily::Kind::chromium)
        return {QStringLiteral("--profile-directory=") + QString::fromStdString(profile)};
    return {QStringLiteral("-P"), QString::fromStdString(profile)};
}

} // namespace

void openInBrowser(const std::string &link, const std::string &bundleID, const std::optional<std::string> &profile,
                   const BrowserPlaces &places)
{
    // The link is an argument of the browser's command line; one without a
    // scheme could begin with "-" and be read as a switch.
    if (QUrl(QString::fromStdString(link)).scheme().isEmpty())
        throw BrowserOpenError("Only a full link opens in a browser; " + link + " has no scheme such as https.");
    const auto browser = resolve(bundleID, places);
    if (!browser)
        throw BrowserOpenError("The browser chosen for this link (" + bundleID + ") is not on this computer.");
    const std::string name = browser->entry.value("Name").value_or(browser->id);
    const std::string exec = browser->entry.value("Exec").value_or(std::string());

    QStringList words;
    if (!profile) {
        words = execWords(exec, link);
    } else {
        const QStringList chosen = profileSwitch(browserFamily(browser->id, places), *profile, name);
        words = execWords(exec, std::nullopt) + chosen;
        words.append(QString::fromStdString(link));
    }
    if (const auto failure = startDetachedWords(std::move(words)))
        throw BrowserOpenError(name + " could not be started: " + *failure + ".");
}

} // namespace quorl
