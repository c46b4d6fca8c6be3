#include "platform/views/browser_picker.h"

#include "platform/browsers/browser_catalog.h"
#include "platform/views/browser_menus.h"

#include <QAction>
#include <QMenu>

namespace quorl {

BrowserPicker::BrowserPicker(BrowserCatalog &catalog, QWidget *parent) : QPushButton(parent), m_catalog(catalog)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, &BrowserPicker::rebuildMenu);
    connect(&m_catalog, &BrowserCatalog::changed, this, [this] {
        updateTitle();
        // An open menu shows the profiles that a forced refresh has read.
        if (menu()->isVisible())
            rebuildMenu();
    });
    updateTitle();
}

std::optional<BrowserChoice> BrowserPicker::choice() const
{
    if (!m_browser)
        return std::nullopt;
    return BrowserChoice{*m_browser, m_profile};
}

void BrowserPicker::setChoice(std::optional<std::string> browser, std::optional<std::string> profile)
{
    m_browser = std::move(browser);
    m_profile = std::move(profile);
    updateTitle();
}

void BrowserPicker::rebuildMenu()
{
    QMenu &entries = *menu();
    entries.clear();
    // A record made on a Mac names its browser by a macOS id; its entry is
    // the same browser's here, and the stored text stays until the person
    // picks another.
    const std::optional<BrowserChoice> current = m_catalog.resolved(choice());
    addBrowserChoices(entries, m_catalog, true,
                      [this, current](QMenu &into, const QString &title, const std::optional<BrowserChoice> &entry) {
                          QAction *action = into.addAction(title);
                          action->setCheckable(true);
                          action->setChecked(entry == current);
                          connect(action, &QAction::triggered, this, [this, entry, on = entry == current] {
                              if (on)
                                  return;
                              setChoice(entry ? std::optional(entry->bundleID) : std::nullopt,
                                        entry ? entry->profile : std::nullopt);
                              Q_EMIT chosen();
                          });
                          return action;
                      });
}

void BrowserPicker::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    m_catalog.refresh(false);
}

void BrowserPicker::updateTitle()
{
    setText(QString::fromStdString(m_catalog.label(choice())));
    adjustSize();
}

} // namespace quorl
