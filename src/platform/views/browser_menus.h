#pragma once

#include "platform/browsers/browser_choice.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QUrl;
class QWidget;

namespace quorl {

class BrowserCatalog;
class BrowserOpener;

// Makes the entry of one choice in a menu: an action that opens a link with
// it, or a checkable entry of a picker.
using BrowserEntry = std::function<QAction *(QMenu &menu, const QString &title, const std::optional<BrowserChoice> &)>;

// The choices of the catalog as it stands: the entry for no choice titled
// with its label, a divider when asked, then each browser in order, as one
// entry or, when it has profiles, an unread store or an issue, as a
// submenu of "Any profile", a divider, its profiles and the lines that say
// why its profiles are missing. The open-with menus and the picker share it.
void addBrowserChoices(QMenu &menu, BrowserCatalog &catalog, bool dividerAfterDefault, const BrowserEntry &entry);

// The open-with menu of a link: the heading "Open with" as a section, the
// choices, a divider and "Copy Link". Each entry opens the link once.
QMenu *openWithItems(const QUrl &link, BrowserCatalog &catalog, BrowserOpener &opener, QWidget *parent = nullptr);

// The same choices without heading and Copy Link, for a caller that hangs
// them under an item of its own and copies the link itself.
QMenu *openWithMenu(const QUrl &link, BrowserCatalog &catalog, BrowserOpener &opener, QWidget *parent = nullptr);

} // namespace quorl
