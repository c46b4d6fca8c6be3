#include "platform/views/browser_menus.h"

#include "platform/browsers/browser_catalog.h"
#include "platform/browsers/browser_opener.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

namespace quorl {

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

bool hasSubmenu(const InstalledBrowser &browser)
{
    return !browser.profiles.empty() || browser.profilesIssue || browser.profilesUnread;
}

// Why a browser's profiles are missing: its store is unread until the
// person asks, or reading it failed.
void addProfilesIssue(QMenu &menu, BrowserCatalog &catalog, const InstalledBrowser &browser)
{
    if (browser.profilesUnread) {
        QAction *show = menu.addAction(QStringLiteral("Show Profiles…"));
        QObject::connect(show, &QAction::triggered, &catalog,
                         [&catalog, id = browser.bundleID] { catalog.showProfiles(id); });
    }
    if (browser.profilesIssue)
        menu.addAction(text(*browser.profilesIssue))->setEnabled(false);
}

BrowserEntry opening(const QUrl &link, BrowserOpener &opener)
{
    return [link, &opener](QMenu &menu, const QString &title, const std::optional<BrowserChoice> &choice) {
        QAction *action = menu.addAction(title);
        QObject::connect(action, &QAction::triggered, &opener, [link, &opener, choice] { opener.openOrAlert(link, choice); });
        return action;
    };
}

} // namespace

void addBrowserChoices(QMenu &menu, BrowserCatalog &catalog, bool dividerAfterDefault, const BrowserEntry &entry)
{
    entry(menu, text(catalog.label(std::nullopt)), std::nullopt);
    if (dividerAfterDefault)
        menu.addSeparator();
    for (const InstalledBrowser &browser : catalog.browsers()) {
        if (!hasSubmenu(browser)) {
            entry(menu, text(browser.name), BrowserChoice{browser.bundleID, std::nullopt});
            continue;
        }
        QMenu *submenu = menu.addMenu(text(browser.name));
        entry(*submenu, QStringLiteral("Any profile"), BrowserChoice{browser.bundleID, std::nullopt});
        submenu->addSeparator();
        for (const BrowserProfile &profile : browser.profiles)
            entry(*submenu, text(profile.name), BrowserChoice{browser.bundleID, profile.id});
        addProfilesIssue(*submenu, catalog, browser);
    }
}

QMenu *openWithItems(const QUrl &link, BrowserCatalog &catalog, BrowserOpener &opener, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addSection(QStringLiteral("Open with"));
    addBrowserChoices(*menu, catalog, false, opening(link, opener));
    menu->addSeparator();
    QAction *copy = menu->addAction(QStringLiteral("Copy Link"));
    QObject::connect(copy, &QAction::triggered, menu, [link] {
        QGuiApplication::clipboard()->setText(link.toString(QUrl::FullyEncoded));
    });
    return menu;
}

QMenu *openWithMenu(const QUrl &link, BrowserCatalog &catalog, BrowserOpener &opener, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    addBrowserChoices(*menu, catalog, true, opening(link, opener));
    return menu;
}

} // namespace quorl
