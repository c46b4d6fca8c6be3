#include "platform/views/browser_alert.h"
#include "platform/views/browser_menus.h"
#include "platform/views/browser_picker.h"

#include "support/views/browser_catalog_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QImage>
#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::BrowserCatalogFixture;

// A menu as lines: "[Open with]" for a section, "—" for a divider, "(x)"
// for a disabled line, "*" before a checked entry, and a submenu's lines
// indented under its title.
QStringList lines(const QMenu &menu, const QString &indent = {})
{
    QStringList result;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            result.append(indent + (action->text().isEmpty() ? QStringLiteral("—") : QLatin1Char('[') + action->text() + QLatin1Char(']')));
            continue;
        }
        QString line = action->text();
        if (!action->isEnabled())
            line = QLatin1Char('(') + line + QLatin1Char(')');
        if (action->isChecked())
            line = QLatin1Char('*') + line;
        result.append(indent + line);
        if (action->menu())
            result += lines(*action->menu(), indent + QStringLiteral("  "));
    }
    return result;
}

QAction *find(const QMenu &menu, const QString &path)
{
    const QStringList steps = path.split(QLatin1Char('/'));
    const QMenu *current = &menu;
    for (qsizetype index = 0; index < steps.size(); ++index) {
        QAction *found = nullptr;
        for (QAction *action : current->actions())
            if (action->text() == steps[index])
                found = action;
        if (!found || index + 1 == steps.size())
            return found;
        current = found->menu();
    }
    return nullptr;
}

const QUrl link(QStringLiteral("https://example.com/docs?q=1#intro"));

TEST(BrowserMenus, OfferEveryBrowserAndProfileAndWhyProfilesAreMissing)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    const std::unique_ptr<QMenu> items(openWithItems(link, fixture.catalog, fixture.opener));
    const QStringList browsers{
        QStringLiteral("Chromium"),         QStringLiteral("  Any profile"),
        QStringLiteral("  —"),              QStringLiteral("  Show Profiles…"),
        QStringLiteral("Epiphany"),         QStringLiteral("Firefox ESR"),
        QStringLiteral("  Any profile"),    QStringLiteral("  —"),
        QStringLiteral("  (The system has not let Quorl read Firefox ESR’s profiles)"),
        QStringLiteral("Google Chrome"),    QStringLiteral("  Any profile"),
        QStringLiteral("  —"),              QStringLiteral("  Person"),
        QStringLiteral("  Work"),
    };
    EXPECT_EQ(lines(*items), (QStringList{QStringLiteral("[Open with]"), QStringLiteral("Default browser (Firefox ESR)")}
                              + browsers + QStringList{QStringLiteral("—"), QStringLiteral("Copy Link")}));

    const std::unique_ptr<QMenu> menu(openWithMenu(link, fixture.catalog, fixture.opener));
    EXPECT_EQ(lines(*menu), (QStringList{QStringLiteral("Default browser (Firefox ESR)"), QStringLiteral("—")} + browsers));
}

TEST(BrowserMenus, WithoutBrowsersOfferTheDefaultAndCopyLink)
{
    BrowserCatalogFixture fixture({});
    const std::unique_ptr<QMenu> items(openWithItems(link, fixture.catalog, fixture.opener));
    EXPECT_EQ(lines(*items), (QStringList{QStringLiteral("[Open with]"), QStringLiteral("Default browser"),
                                          QStringLiteral("—"), QStringLiteral("Copy Link")}));
    const std::unique_ptr<QMenu> menu(openWithMenu(link, fixture.catalog, fixture.opener));
    EXPECT_EQ(lines(*menu), (QStringList{QStringLiteral("Default browser"), QStringLiteral("—")}));
}

TEST(BrowserMenus, OpenCopyAndShowProfilesFromTheirItems)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    const std::unique_ptr<QMenu> items(openWithItems(link, fixture.catalog, fixture.opener));

    find(*items, QStringLiteral("Default browser (Firefox ESR)"))->trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return !fixture.desktop.defaults.empty(); }));
    EXPECT_EQ(fixture.desktop.defaults, std::vector<QUrl>{link});

    find(*items, QStringLiteral("Google Chrome/Work"))->trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return !fixture.desktop.alerts.empty(); }));
    EXPECT_EQ(fixture.desktop.alerts.front().title, "Couldn’t open the link in Google Chrome · Work");

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    find(*items, QStringLiteral("Copy Link"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/docs?q=1#intro"));

    const int before = fixture.discoveries();
    for (int time = 0; time < 2; ++time) {
        find(*items, QStringLiteral("Chromium/Show Profiles…"))->trigger();
        fixture.settle();
    }
    EXPECT_EQ(fixture.discoveries(), before + 2);
    EXPECT_EQ(fixture.catalog.reading(), std::set<std::string>{"chromium.desktop"});
}

TEST(BrowserPicker, ChecksTheCurrentChoiceAndWritesANewOneBack)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    BrowserPicker picker(fixture.catalog);
    int chosen = 0;
    QObject::connect(&picker, &BrowserPicker::chosen, [&] { ++chosen; });

    picker.setChoice(std::nullopt, "Work");
    picker.rebuildMenu();
    EXPECT_EQ(picker.text(), QStringLiteral("Default browser (Firefox ESR)"));
    EXPECT_EQ(lines(*picker.menu()).mid(0, 3),
              (QStringList{QStringLiteral("*Default browser (Firefox ESR)"), QStringLiteral("—"), QStringLiteral("Chromium")}));

    // A record made on a Mac keeps its id; the same browser's entry is checked.
    picker.setChoice("com.google.Chrome", "Profile 1");
    picker.rebuildMenu();
    EXPECT_EQ(picker.text(), QStringLiteral("Google Chrome · Work"));
    EXPECT_EQ(lines(*picker.menu()).mid(11),
              (QStringList{QStringLiteral("Google Chrome"), QStringLiteral("  Any profile"), QStringLiteral("  —"),
                           QStringLiteral("  Person"), QStringLiteral("  *Work")}));
    find(*picker.menu(), QStringLiteral("Google Chrome/Work"))->trigger();
    EXPECT_EQ(picker.browser(), "com.google.Chrome");
    EXPECT_EQ(chosen, 0);

    picker.setChoice("org.gnome.Epiphany.desktop", std::nullopt);
    picker.rebuildMenu();
    EXPECT_TRUE(find(*picker.menu(), QStringLiteral("Epiphany"))->isChecked());
    find(*picker.menu(), QStringLiteral("Google Chrome/Person"))->trigger();
    EXPECT_EQ(picker.choice(), (BrowserChoice{"google-chrome.desktop", "Default"}));
    picker.rebuildMenu();
    find(*picker.menu(), QStringLiteral("Default browser (Firefox ESR)"))->trigger();
    EXPECT_EQ(picker.browser(), std::nullopt);
    EXPECT_EQ(picker.profile(), std::nullopt);
    EXPECT_EQ(chosen, 2);
}

TEST(BrowserPicker, KeepsAGapBetweenItsLabelAndItsArrow)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    BrowserPicker picker(fixture.catalog);
    picker.setChoice("com.google.Chrome", "Profile 1");
    picker.show();
    ASSERT_EQ(picker.size(), picker.sizeHint());
    const int label = picker.fontMetrics().horizontalAdvance(picker.text());
    ASSERT_LE(label, picker.labelRect().width()) << "the whole label shows";

    // Along the middle line, nothing is drawn between the label's end and
    // the arrow, and the arrow is drawn.
    const QImage drawn = picker.grab().toImage();
    const int middle = picker.arrowRect().center().y();
    const int gapStart = picker.labelRect().left() + label + 1;
    const QColor bevel = drawn.pixelColor(gapStart, middle);
    ASSERT_GE(picker.arrowRect().left() - gapStart, 6);
    for (int x = gapStart; x < picker.arrowRect().left(); ++x)
        EXPECT_EQ(drawn.pixelColor(x, middle), bevel) << x;
    bool arrow = false;
    for (int x = picker.arrowRect().left(); x <= picker.arrowRect().right(); ++x)
        arrow = arrow || drawn.pixelColor(x, middle) != bevel;
    EXPECT_TRUE(arrow);
}

// The label is measured as it is drawn, in fractions of a pixel: a width
// rounded down left it a fraction short, and the label was cut to
// "Default brow…" with room beside it. Each label in each of the sizes the
// windows use, the font the picker takes from its parent.
TEST(BrowserPicker, ShowsItsWholeLabelInTheFontItIsGiven)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    const std::pair<std::optional<std::string>, std::optional<std::string>> choices[] = {
        {std::nullopt, std::nullopt}, {"com.google.Chrome", "Profile 1"}, {"org.mozilla.firefox", std::nullopt}};
    for (const qreal points : {11.0, 12.0, 12.5, 13.0, 14.0, 16.0}) {
        for (const auto &[browser, profile] : choices) {
            QWidget parent;
            QFont font = parent.font();
            font.setPointSizeF(points);
            parent.setFont(font);
            auto *picker = new BrowserPicker(fixture.catalog, &parent);
            picker->setChoice(browser, profile);
            picker->resize(picker->sizeHint());
            parent.show();
            const QString drawn
                = picker->fontMetrics().elidedText(picker->text(), Qt::ElideRight, picker->labelRect().width());
            EXPECT_EQ(drawn.toStdString(), picker->text().toStdString()) << points << " points";
        }
    }
}

TEST(BrowserPicker, AsksForARefreshWhenItComesOnScreen)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    BrowserPicker picker(fixture.catalog);
    fixture.clock.advance(std::chrono::seconds(6));
    picker.show();
    fixture.settle();
    EXPECT_EQ(fixture.discoveries(), 2);
}

TEST(BrowserCatalogActivation, RefreshesWhenTheApplicationBecomesActive)
{
    BrowserCatalogFixture fixture(BrowserCatalogFixture::sample());
    fixture.clock.advance(std::chrono::seconds(6));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    fixture.settle();
    EXPECT_EQ(fixture.discoveries(), 2);
}

TEST(BrowserAlert, ShowsTheSentenceAndTheLinkWithOkAndCopyLinkOnly)
{
    const BrowserOpenFailure failure{"Couldn’t open the link in Chrome · <b>x</b>",
                                     "Chrome has no profile ‘<b>x</b>’ any more.", "https://example.com/a%20b"};
    const std::unique_ptr<QMessageBox> box = browserAlertBox(failure);
    box->show();
    const auto *title = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const auto *details = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(title && details);
    EXPECT_EQ(title->text(), QStringLiteral("Couldn’t open the link in Chrome · <b>x</b>"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(details->text(), QStringLiteral("Chrome has no profile ‘<b>x</b>’ any more.\n\nhttps://example.com/a%20b"));
    EXPECT_EQ(details->textFormat(), Qt::PlainText);
    QStringList buttons;
    for (QAbstractButton *button : box->buttons())
        buttons.append(button->text());
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Copy Link"), QStringLiteral("OK")}));
}

} // namespace
} // namespace quorl
