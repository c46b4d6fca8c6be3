#include "platform/views/desktop_failure_alert.h"

#include "platform/desktop/desktop_files.h"
#include "platform/views/browser_alert.h"
#include "support/fake_xdg_open.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QMessageBox>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace quorl {
namespace {

QMessageBox *shownAlert()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    return nullptr;
}

// The desktop's own implementations, which tests otherwise replace, hand
// the link to xdg-open and hear its refusal.
TEST(SystemDesktop, TellsWhatXdgOpenRefused)
{
    struct Case {
        const char *name;
        std::function<void(const QUrl &, QObject &, DesktopOpenFailed)> open;
    };
    SystemDesktopFiles files;
    SystemBrowserDesktop browser;
    const std::vector<Case> cases{
        {"a file", [&files](const QUrl &url, QObject &caller, DesktopOpenFailed failed) {
             files.open(url, caller, std::move(failed));
         }},
        {"a link", [&browser](const QUrl &url, QObject &caller, DesktopOpenFailed failed) {
             browser.openWithDefault(url, caller, std::move(failed));
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        testing::FakeXdgOpen desktop;
        desktop.exitWith(3);
        QObject caller;
        std::optional<std::string> cause;
        each.open(QUrl::fromLocalFile(QStringLiteral("/tmp/show.mov")), caller,
                  [&cause](const std::string &said) { cause = said; });
        ASSERT_TRUE(testing::waitUntil([&cause] { return cause.has_value(); }));
        EXPECT_EQ(*cause, "nothing on this computer is set up to open it");
        EXPECT_EQ(desktop.opened(), std::vector<std::string>{"file:///tmp/show.mov"});
    }
}

TEST(DesktopFailureAlert, NamesWhatCouldNotBeOpenedAndWhy)
{
    struct Case {
        QUrl url;
        int code;
        QString sentence;
    };
    const std::vector<Case> cases{
        {QUrl::fromLocalFile(QStringLiteral("/tmp/quorl state")), 3,
         QStringLiteral("Quorl could not open /tmp/quorl state: nothing on this computer is set up to open it.")},
        {QUrl(QStringLiteral("mailto:help@quorl.app")), 4,
         QStringLiteral("Quorl could not open mailto:help@quorl.app: xdg-open failed (exit code 4).")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.sentence.toStdString());
        testing::FakeXdgOpen desktop;
        desktop.exitWith(each.code);
        openOnDesktopOrAlert(each.url);
        ASSERT_TRUE(testing::waitUntil([] { return shownAlert() != nullptr; }));
        QMessageBox *box = shownAlert();
        EXPECT_EQ(box->text(), each.sentence);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        box->close();
        testing::runPostedEvents();
        EXPECT_EQ(shownAlert(), nullptr);
    }
}

TEST(DesktopFailureAlert, SaysNothingOfWhatOpened)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(0);
    openOnDesktopOrAlert(QUrl(QStringLiteral("https://quorl.app/")));
    ASSERT_TRUE(testing::waitUntil([&desktop] { return !desktop.opened().empty(); }));
    // A refused one after it is the only one alerted.
    desktop.exitWith(3);
    openOnDesktopOrAlert(QUrl(QStringLiteral("https://quorl.app/other")));
    ASSERT_TRUE(testing::waitUntil([] { return shownAlert() != nullptr; }));
    testing::runPostedEvents();
    QMessageBox *box = shownAlert();
    EXPECT_EQ(box->text(),
              QStringLiteral("Quorl could not open https://quorl.app/other: nothing on this computer is set up to open it."));
    box->close();
    testing::runPostedEvents();
    EXPECT_EQ(shownAlert(), nullptr);
}

} // namespace
} // namespace quorl
