#include "lifecycle_record_fixture.h"

#include "conversations/show_place.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "record/types/show.h"

#include <QDir>

namespace quorl::testing {
namespace {

using Opening = ShowPlace::Opening;

Surface surfaceOf(SurfaceKind kind, const std::string &target)
{
    return Surface("Board", kind, target, 1, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt);
}

QUrl home(const QString &rest)
{
    return QUrl::fromLocalFile(QDir::homePath() + rest);
}

TEST(ShowPlaceTest, WorksOutOpeningAndLineFromTargetAndAddress)
{
    struct Case {
        const char *name;
        SurfaceKind kind;
        std::string target;
        std::optional<std::string> address;
        std::optional<std::string> device;
        std::optional<Opening> opening;
        std::string line;
    };
    const std::string base = "http://localhost:3000";
    const Case cases[] = {
        {"path on a web target", SurfaceKind::browser, base, "/cart?step=2", {},
         Opening::web(QUrl(QStringLiteral("http://localhost:3000/cart?step=2"))), "http://localhost:3000/cart?step=2"},
        {"full https address wins", SurfaceKind::browser, base, "https://shop.example/x", {},
         Opening::web(QUrl(QStringLiteral("https://shop.example/x"))), "https://shop.example/x"},
        {"phone with https", SurfaceKind::phone, "Ann's phone", "https://m.shop.example", {},
         Opening::web(QUrl(QStringLiteral("https://m.shop.example"))), "https://m.shop.example"},
        {"phone with a screen name", SurfaceKind::phone, "Ann's phone", "Checkout screen", {}, std::nullopt,
         "Ann's phone · Checkout screen"},
        {"PNG in capitals", SurfaceKind::browser, base, "/tmp/shot.PNG", {}, Opening::file(QUrl(QStringLiteral("file:///tmp/shot.PNG"))),
         "/tmp/shot.PNG"},
        {"txt resolves as a web path", SurfaceKind::browser, base, "/notes.txt", {},
         Opening::web(QUrl(QStringLiteral("http://localhost:3000/notes.txt"))), "http://localhost:3000/notes.txt"},
        {"two lines never name a file", SurfaceKind::design, "Figma board", "/tmp/a.png\n/tmp/b.png", {}, std::nullopt,
         "Figma board · /tmp/a.png\n/tmp/b.png"},
        {"spaces only are no address", SurfaceKind::design, "Figma board", "   \n ", "", std::nullopt, "Figma board"},
        {"web target without address", SurfaceKind::browser, base, {}, {}, Opening::web(QUrl(QString::fromStdString(base))), base},
        {"simulator link", SurfaceKind::simulator, "UDID-T", "shop://cart", "UDID-E",
         Opening::simulator("UDID-E", "shop://cart"), "UDID-E · shop://cart"},
        {"simulator link with a space", SurfaceKind::simulator, "UDID-T", "shop://cart now", {},
         Opening::simulator("UDID-T", std::nullopt), "UDID-T · shop://cart now"},
        {"simulator without scheme", SurfaceKind::simulator, "UDID-T", "Cart tab", {},
         Opening::simulator("UDID-T", std::nullopt), "UDID-T · Cart tab"},
        {"simulator with http opens in a browser", SurfaceKind::simulator, "UDID-T", "http://localhost:8081", {},
         Opening::web(QUrl(QStringLiteral("http://localhost:8081"))), "http://localhost:8081"},
        // Agents write addresses, and the desktop runs some files: only
        // recordings, images and PDFs name files, in every form.
        {"home recording", SurfaceKind::design, "Board", "~/clip.mov", {}, Opening::file(home(QStringLiteral("/clip.mov"))),
         "~/clip.mov"},
        {"file URL of a PDF", SurfaceKind::design, "Board", "file:///tmp/a.pdf", {},
         Opening::file(QUrl(QStringLiteral("file:///tmp/a.pdf"))), "file:///tmp/a.pdf"},
        {"home script", SurfaceKind::design, "Board", "~/run.sh", {}, std::nullopt, "Board · ~/run.sh"},
        {"file URL of a program", SurfaceKind::design, "Board", "file:///usr/bin/x", {}, std::nullopt,
         "Board · file:///usr/bin/x"},
        {"home launcher", SurfaceKind::design, "Board", "~/x.desktop", {}, std::nullopt, "Board · ~/x.desktop"},
        {"absolute launcher on a web target", SurfaceKind::browser, base, "/usr/share/applications/x.desktop", {},
         Opening::web(QUrl(QStringLiteral("http://localhost:3000/usr/share/applications/x.desktop"))),
         "http://localhost:3000/usr/share/applications/x.desktop"},
        {"javascript is no web address", SurfaceKind::design, "Board", "javascript:alert(1)", {}, std::nullopt,
         "Board · javascript:alert(1)"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const ShowPlace place(surfaceOf(each.kind, each.target), each.address, each.device);
        EXPECT_EQ(place.opening(), each.opening);
        EXPECT_EQ(place.line(), each.line);
    }
}

TEST(ShowPlaceTest, TrimsAddressAndKeepsBrowserAndDeviceAsGiven)
{
    Surface surface = surfaceOf(SurfaceKind::simulator, "UDID-T");
    surface.browser = "firefox-esr.desktop";
    surface.browserProfile = "work";
    const ShowPlace place(surface, "  shop://cart \n", " UDID-E");
    EXPECT_EQ(place.surface, "Board");
    EXPECT_EQ(place.address, "shop://cart");
    EXPECT_EQ(place.device, " UDID-E");
    EXPECT_EQ(place.browser, (BrowserChoice{"firefox-esr.desktop", "work"}));
    EXPECT_EQ(place.simulatorID(), " UDID-E");
    EXPECT_EQ(ShowPlace(surfaceOf(SurfaceKind::browser, "x"), std::nullopt, std::nullopt).browser, std::nullopt);
    EXPECT_EQ(ShowPlace(surfaceOf(SurfaceKind::browser, "x"), std::nullopt, "UDID").simulatorID(), std::nullopt);
    // Field by field: another device is another place.
    EXPECT_NE(place, ShowPlace(surface, "shop://cart", "UDID-F"));
}

class ShowPlaceRecordTest : public LifecycleRecordTest {
protected:
    ShowPlace placeOf(const Show &show, const Surface &surface)
    {
        return runTask(store->perform([&](StoreSession &session) { return ShowPlace::of(show, surface, session); }));
    }

    Show showOn(const Item &story, const Surface &surface)
    {
        const QUuid developer = addRoleConversation(ConversationRole::developer, std::nullopt, std::nullopt, now).id;
        return add(Show(story.id, std::nullopt, surface.id, developer, "abc123", "the cart", "shop://cart", now));
    }

    Environment environmentWith(const std::string &simulator)
    {
        ++m_environments;
        Environment environment = addEnvironment(m_environments, EnvironmentMode::worktree,
                                                 "/tmp/shop-" + std::to_string(m_environments));
        environment.simulator = simulator;
        return change(environment);
    }

    Item pickedUp(const std::string &title, const Environment &environment)
    {
        Item story = addStory(title);
        story.environmentID = environment.id;
        return change(story);
    }

private:
    int m_environments = 0;
};

TEST_F(ShowPlaceRecordTest, SimulatorTakesEnvironmentsDevice)
{
    const Surface simulator = add(surfaceOf(SurfaceKind::simulator, "UDID-T"));
    const Environment live = environmentWith("UDID-LIVE");
    EXPECT_EQ(placeOf(showOn(pickedUp("Live", live), simulator), simulator).device, "UDID-LIVE");

    // A closed environment still names the simulator the story was built on.
    Environment closed = environmentWith("UDID-CLOSED");
    const Item closedStory = pickedUp("Closed", closed);
    closed.status = EnvironmentStatus::removed;
    closed.closedAt = now;
    change(closed);
    EXPECT_EQ(placeOf(showOn(closedStory, simulator), simulator).opening(),
              Opening::simulator("UDID-CLOSED", "shop://cart"));

    const Environment deleted = environmentWith("UDID-DELETED");
    const Item deletedStory = pickedUp("Deleted", deleted);
    runTask(store->remove<Environment>(deleted.id));
    EXPECT_EQ(placeOf(showOn(deletedStory, simulator), simulator).simulatorID(), "UDID-T");

    EXPECT_EQ(placeOf(showOn(addStory("Not picked up"), simulator), simulator).device, std::nullopt);
}

TEST_F(ShowPlaceRecordTest, OtherKindsReadNoDevice)
{
    const Surface phone = add(surfaceOf(SurfaceKind::phone, "Ann's phone"));
    const Show show = showOn(pickedUp("Phone story", environmentWith("UDID-LIVE")), phone);
    EXPECT_EQ(placeOf(show, phone), ShowPlace(phone, "shop://cart", std::nullopt));
}

} // namespace
} // namespace quorl::testing
