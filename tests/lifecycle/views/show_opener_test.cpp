#include "lifecycle/views/cards/where_to_look_card.h"
#include "lifecycle/views/place_line.h"
#include "lifecycle/views/show_opener.h"
#include "platform/desktop/desktop_files.h"
#include "record/setup/surface.h"
#include "support/refused_opening.h"
#include "support/user_input.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace quorl::testing {
namespace {

using Opening = ShowPlace::Opening;

// Records what was handed to the desktop, and refuses when told.
class RecordingDesktopFiles final : public DesktopFiles {
public:
    bool accepts = true;
    std::vector<QUrl> opened;

    void open(const QUrl &file, QObject &caller, DesktopOpenFailed failed) override
    {
        opened.push_back(file);
        if (!accepts)
            refuseOpening(caller, std::move(failed));
    }
};

class ShowOpenerTest : public ::testing::Test {
protected:
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    RecordingDesktopFiles files;
    std::vector<QString> alerts;
    ShowOpener opener{browsers.opener, files, [this](const QString &reason) { alerts.push_back(reason); }};
    QTemporaryDir folder;

    std::string file(const std::string &name, std::filesystem::perms perms = std::filesystem::perms::owner_read
                                                                            | std::filesystem::perms::owner_write)
    {
        const std::string path = folder.path().toStdString() + "/" + name;
        std::ofstream(path) << "bytes";
        std::filesystem::permissions(path, perms);
        return path;
    }

    static Surface surface(SurfaceKind kind, const std::string &target, std::optional<std::string> browser = {})
    {
        return Surface("Board", kind, target, 1, std::nullopt, std::nullopt, false, std::move(browser), std::nullopt);
    }
};

TEST_F(ShowOpenerTest, HandsOnlyPlainRecordingsThatExistToTheDesktop)
{
    using std::filesystem::perms;
    const std::string good = file("clip.mov");
    const std::string runnable = file("shot.png", perms::owner_read | perms::owner_exec);
    std::filesystem::create_directory(folder.path().toStdString() + "/folder.png");
    const std::string refused = file("odd.heic");
    struct Case {
        const char *name;
        std::string path;
        bool desktopAccepts;
        std::optional<std::string> alert;
        bool handedOver;
    };
    const std::string missing = folder.path().toStdString() + "/gone.mp4";
    const std::string directory = folder.path().toStdString() + "/folder.png";
    const std::string script = file("run.sh");
    const Case cases[] = {
        {"a missing file", missing, true, missing + " is not on this computer.", false},
        {"an executable image", runnable, true, runnable + " is not a recording or an image.", false},
        {"a folder named like an image", directory, true, directory + " is not a recording or an image.", false},
        {"a script made into an opening", script, true, script + " is not a recording or an image.", false},
        {"a refused open", refused, false, "No application on this computer opens " + refused + ".", true},
        {"a good one", good, true, std::nullopt, true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        alerts.clear();
        files.opened.clear();
        files.accepts = each.desktopAccepts;
        opener.open(Opening::file(QUrl::fromLocalFile(QString::fromStdString(each.path))), std::nullopt);
        // The desktop answers once its handler has ended.
        if (each.alert) {
            ASSERT_TRUE(waitUntil([this] { return !alerts.empty(); }));
            runPostedEvents();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts.front().toStdString(), *each.alert);
        } else {
            runPostedEvents();
            EXPECT_TRUE(alerts.empty());
        }
        EXPECT_EQ(files.opened.size(), each.handedOver ? 1u : 0u);
    }
}

TEST_F(ShowOpenerTest, WebGoesToTheBrowserAndSimulatorsAreTold)
{
    opener.open(Opening::web(QUrl(QStringLiteral("https://shop.example/cart"))), std::nullopt);
    waitUntil([&] { return !browsers.desktop.defaults.empty(); });
    EXPECT_EQ(browsers.desktop.defaults, std::vector<QUrl>{QUrl(QStringLiteral("https://shop.example/cart"))});

    opener.open(Opening::simulator("UDID", "shop://cart"), std::nullopt);
    EXPECT_EQ(alerts, std::vector<QString>{QStringLiteral("Simulators are not available on this computer.")});
    EXPECT_TRUE(files.opened.empty());

    EXPECT_EQ(ShowOpener::help(Opening::web(QUrl(QStringLiteral("https://x.example"))), "Default browser"),
              QStringLiteral("Open in Default browser"));
    EXPECT_EQ(ShowOpener::help(Opening::simulator("UDID", std::nullopt), "x"),
              QStringLiteral("Simulators are not available on this computer."));
    EXPECT_EQ(ShowOpener::help(Opening::file(QUrl(QStringLiteral("file:///tmp/a.png"))), "x"), QStringLiteral("Open the recording"));
}

TEST_F(ShowOpenerTest, PlaceLineTakesTheFormOfItsOpening)
{
    const std::string clip = file("clip.png");
    const ShowPlace web(surface(SurfaceKind::browser, "http://localhost:3000", "google-chrome.desktop"), "/cart", {});
    const ShowPlace local(surface(SurfaceKind::design, "Board"), clip, {});
    const ShowPlace none(surface(SurfaceKind::design, "Figma board"), "Checkout frame", {});

    PlaceLine webLine(web, 13, opener, browsers.catalog);
    EXPECT_TRUE(webLine.font().underline());
    EXPECT_EQ(webLine.toolTip().toStdString(),
              "Open in " + browsers.catalog.label(web.browser) + "; right-click to open elsewhere or copy");
    std::unique_ptr<QMenu> menu(webLine.openWithMenu(nullptr));
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    EXPECT_TRUE(std::any_of(actions.begin(), actions.end(),
                            [](QAction *action) { return action->text() == QStringLiteral("Copy Link"); }));

    PlaceLine fileLine(local, 13, opener, browsers.catalog);
    EXPECT_FALSE(fileLine.font().underline());
    EXPECT_EQ(fileLine.toolTip(), QStringLiteral("Open the recording\n") + QString::fromStdString(clip));
    EXPECT_EQ(fileLine.openWithMenu(nullptr), nullptr);
    fileLine.resize(fileLine.sizeHint());
    testing::mouseClick(&fileLine, Qt::LeftButton);
    EXPECT_EQ(files.opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(clip))});

    PlaceLine plain(none, 13, opener, browsers.catalog);
    EXPECT_FALSE(plain.opens());
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Figma board · Checkout frame"));
    plain.resize(plain.sizeHint());
    testing::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(files.opened.size(), 1u);
    EXPECT_TRUE(alerts.empty());

    // Cut in the middle, never wrapped.
    webLine.resize(webLine.minimumSizeHint().width() + 40, webLine.sizeHint().height());
    const QString shown = webLine.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("http")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("rt")));
}

TEST_F(ShowOpenerTest, CardOffersOpenMenuAndCopyByItsPlace)
{
    struct Case {
        const char *name;
        ShowPlace place;
        bool open;
        bool menu;
        QString openTip;
    };
    const Case cases[] = {
        {"web", ShowPlace(surface(SurfaceKind::browser, "http://localhost:3000"), "/cart", {}), true, true,
         QString::fromStdString("Open in " + browsers.catalog.label(std::nullopt))},
        {"file", ShowPlace(surface(SurfaceKind::phone, "Ann's phone"), "~/clip.mov", {}), true, false,
         QStringLiteral("Open the recording")},
        {"simulator", ShowPlace(surface(SurfaceKind::simulator, "UDID-T"), "shop://cart", {}), true, false,
         QStringLiteral("Simulators are not available on this computer.")},
        {"no opening", ShowPlace(surface(SurfaceKind::design, "Figma board"), "Checkout frame", {}), false, false, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        WhereToLookCard card(each.place, opener, browsers.catalog);
        auto *open = card.findChild<QPushButton *>(QStringLiteral("open"));
        EXPECT_EQ(open != nullptr, each.open);
        if (open) {
            EXPECT_EQ(open->toolTip(), each.openTip);
        }
        EXPECT_EQ(card.findChild<QToolButton *>(QStringLiteral("openWith")) != nullptr, each.menu);
        const QString line = QString::fromStdString(each.place.line());
        EXPECT_EQ(card.accessibleName(), QStringLiteral("Where to look: Board, ") + line);
        auto *copy = card.findChild<QToolButton *>(QStringLiteral("copy"));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy ") + line);
        copy->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
    }
    EXPECT_EQ(alerts.size(), 0u);
}

} // namespace
} // namespace quorl::testing
