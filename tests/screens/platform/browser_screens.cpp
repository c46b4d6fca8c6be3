#include "platform/views/browser_alert.h"
#include "platform/views/browser_menus.h"
#include "platform/views/browser_picker.h"
#include "screens/screen_catalog.h"
#include "support/views/browser_catalog_fixture.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// Keeps a scene's catalog alive for as long as its widgets.
class CatalogHolder final : public QObject {
public:
    explicit CatalogHolder(QObject *parent) : QObject(parent), fixture(BrowserCatalogFixture::sample()) {}
    BrowserCatalogFixture fixture;
};

QWidget *browserPage(QBoxLayout *&layout, QBoxLayout::Direction direction)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QBoxLayout(direction, root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    return root;
}

// A menu drawn in place, as it looks when it is open.
QMenu *opened(QMenu *menu, QWidget *parent, const QString &name)
{
    menu->setParent(parent, Qt::Widget);
    menu->setObjectName(name);
    menu->setFixedSize(menu->sizeHint());
    return menu;
}

QMenu *submenu(QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

QWidget *openWith()
{
    QBoxLayout *layout = nullptr;
    QWidget *root = browserPage(layout, QBoxLayout::LeftToRight);
    auto *holder = new CatalogHolder(root);
    QMenu *menu = openWithItems(QUrl(QStringLiteral("https://example.com/docs")), holder->fixture.catalog,
                                holder->fixture.opener, root);
    layout->addWidget(opened(menu, root, QStringLiteral("open-with")), 0, Qt::AlignTop);
    for (const QString &title : {QStringLiteral("Chromium"), QStringLiteral("Firefox ESR"), QStringLiteral("Google Chrome")})
        layout->addWidget(opened(submenu(*menu, title), root, title), 0, Qt::AlignTop);
    layout->addStretch(1);
    return root;
}

QWidget *picker()
{
    QBoxLayout *layout = nullptr;
    QWidget *root = browserPage(layout, QBoxLayout::TopToBottom);
    auto *holder = new CatalogHolder(root);
    auto *button = new BrowserPicker(holder->fixture.catalog, root);
    button->setObjectName(QStringLiteral("picker"));
    button->setChoice("google-chrome.desktop", "Profile 1");
    button->rebuildMenu();
    layout->addWidget(button, 0, Qt::AlignLeft);
    auto *menus = new QHBoxLayout;
    menus->setSpacing(12);
    QMenu *menu = button->menu();
    QMenu *chrome = submenu(*menu, QStringLiteral("Google Chrome"));
    menus->addWidget(opened(menu, root, QStringLiteral("picker-menu")), 0, Qt::AlignTop);
    menus->addWidget(opened(chrome, root, QStringLiteral("Google Chrome")), 0, Qt::AlignTop);
    menus->addStretch(1);
    layout->addLayout(menus);
    layout->addStretch(1);
    return root;
}

QWidget *alert()
{
    QBoxLayout *layout = nullptr;
    QWidget *root = browserPage(layout, QBoxLayout::TopToBottom);
    QMessageBox *box = browserAlertBox({"Couldn’t open the link in Google Chrome · Work",
                                        "Google Chrome has no profile ‘Profile 1’ any more.",
                                        "https://example.com/docs?q=1#intro"})
                           .release();
    box->setParent(root);
    box->setObjectName(QStringLiteral("alert"));
    layout->addWidget(box);
    return root;
}

} // namespace

void addBrowserScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("browsers");
    catalog.add({area, QStringLiteral("open-with-menu"), {1000, 400}, [](ViewFixture &) { return openWith(); }});
    catalog.add({area, QStringLiteral("picker"), {640, 420}, [](ViewFixture &) { return picker(); }});
    catalog.add({area, QStringLiteral("alert"), {520, 220}, [](ViewFixture &) { return alert(); }});
}

} // namespace quorl::testing
