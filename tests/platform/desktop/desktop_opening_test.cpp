#include "platform/desktop/desktop_opening.h"

#include "support/fake_xdg_open.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {
namespace {

TEST(DesktopOpening, TellsTheCallerWhyNothingOpened)
{
    struct Case {
        int code;
        std::string cause;
    };
    const std::vector<Case> cases{
        {2, "it is not there"},
        {3, "nothing on this computer is set up to open it"},
        {4, "xdg-open failed (exit code 4)"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.code);
        testing::FakeXdgOpen desktop;
        desktop.exitWith(each.code);
        QObject caller;
        std::optional<std::string> cause;
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a recording.mov"));
        openOnDesktop(file, caller, [&cause](const std::string &said) { cause = said; });
        ASSERT_TRUE(testing::waitUntil([&cause] { return cause.has_value(); }));
        EXPECT_EQ(*cause, each.cause);
        EXPECT_EQ(desktop.opened(), std::vector<std::string>{"file:///tmp/a%20recording.mov"});
    }
}

TEST(DesktopOpening, SaysNothingOfAnOpeningThatWorked)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(0);
    QObject caller;
    std::vector<std::string> causes;
    openOnDesktop(QUrl(QStringLiteral("https://quorl.app/")), caller,
                  [&causes](const std::string &said) { causes.push_back(said); });
    ASSERT_TRUE(testing::waitUntil([&desktop] { return !desktop.opened().empty(); }));
    // A failing opening after it: its answer comes once the first has ended too.
    desktop.exitWith(3);
    openOnDesktop(QUrl(QStringLiteral("https://quorl.app/other")), caller,
                  [&causes](const std::string &said) { causes.push_back(said); });
    ASSERT_TRUE(testing::waitUntil([&causes] { return !causes.empty(); }));
    testing::runPostedEvents();
    EXPECT_EQ(causes, std::vector<std::string>{"nothing on this computer is set up to open it"});
}

TEST(DesktopOpening, NamesWhyXdgOpenCouldNotStart)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    QObject caller;
    std::optional<std::string> cause;
    openOnDesktop(QUrl(QStringLiteral("https://quorl.app/")), caller,
                  [&cause](const std::string &said) { cause = said; });
    qputenv("PATH", path);
    ASSERT_TRUE(testing::waitUntil([&cause] { return cause.has_value(); }));
    EXPECT_EQ(cause->rfind("xdg-open could not be started: ", 0), 0u) << *cause;
}

TEST(DesktopOpening, TellsNoCallerThatHasGone)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(3);
    auto caller = std::make_unique<QObject>();
    bool told = false;
    openOnDesktop(QUrl(QStringLiteral("https://quorl.app/")), *caller, [&told](const std::string &) { told = true; });
    caller.reset();
    // A caller that stays learns of its own failure after the gone one's.
    QObject staying;
    bool stayingTold = false;
    openOnDesktop(QUrl(QStringLiteral("https://quorl.app/later")), staying,
                  [&stayingTold](const std::string &) { stayingTold = true; });
    ASSERT_TRUE(testing::waitUntil([&desktop] { return desktop.opened().size() == 2; }));
    ASSERT_TRUE(testing::waitUntil([&stayingTold] { return stayingTold; }));
    testing::runPostedEvents();
    EXPECT_FALSE(told);
}

} // namespace
} // namespace quorl
