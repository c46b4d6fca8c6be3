#include "conversations/views/conversation_fork_control.h"
#include "conversations/windows/rename_conversation_dialog.h"
#include "governance/views/governance_audit.h"
#include "governance/views/governance_new_sheet.h"
#include "lifecycle/pages/epic_settings_pane.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/pages/releases/new_release_dialog.h"
#include "lifecycle/pages/start_service_sheet.h"
#include "platform/views/browser_alert.h"
#include "screens/tab_walk_check.h"
#include "shell/help/about_box.h"
#include "shell/start/waiting_start_notice.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"
#include "window_kit/app_delegate.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// A sheet or dialog as it opens, and what the keyboard does in it: the
// field it opens in, the button Return presses, the way Escape leaves.
struct SheetCase {
    const char *name;
    // Builds the sheet as a window, with what its default button needs
    // typed already typed.
    std::function<QDialog *(ViewFixture &, const QString &folder)> make;
    // The field it opens in; none for a sheet without a field.
    QString firstField;
    // The button Return presses; none where Return belongs to the sheet's
    // own lines.
    QString defaultButton;
    // The button Escape presses in a message box; a sheet's Escape is
    // Cancel, which rejects it.
    QString escapeButton;
};

std::vector<SheetCase> sheets()
{
    return {
        {"RenameConversation",
         [](ViewFixture &, const QString &) { return new RenameConversationDialog(QStringLiteral("Login flow")); },
         QStringLiteral("name"), QStringLiteral("Save"), {}},
        {"ForkConversation", [](ViewFixture &, const QString &) { return new ConversationForkDialog(false); }, {},
         QStringLiteral("Create fork"), {}},
        {"StartService",
         [](ViewFixture &, const QString &) {
             auto *sheet = new StartServiceSheet(std::nullopt, [](StartServiceForm &) -> QCoro::Task<bool> {
                 co_return false;
             });
             StartServiceForm form;
             form.name = "web";
             form.command = "yarn dev";
             sheet->setForm(form);
             return sheet;
         },
         QStringLiteral("name"), QStringLiteral("Start"), {}},
        {"NewRelease",
         [](ViewFixture &fixture, const QString &) {
             return new NewReleaseDialog(fixture.root(), std::nullopt, std::nullopt, {});
         },
         {}, QStringLiteral("Create"), {}},
        // Return in the name moves on to the brief and makes lines there;
        // Ctrl+Return creates.
        {"NewPattern",
         [](ViewFixture &, const QString &folder) {
             return new GovernanceNewSheet(GovernanceStore(folder.toStdString(), GovernanceKind::patterns), nullptr,
                                           {});
         },
         QStringLiteral("name"), {}, {}},
        {"CategoryAudit", [](ViewFixture &, const QString &folder) { return new GovernanceAudit(folder.toStdString(), {}); },
         {}, {}, {}},
        {"About", [](ViewFixture &, const QString &) { return new AboutBox; }, {}, QStringLiteral("Close"), {}},
        {"DeleteItem",
         [](ViewFixture &, const QString &) {
             return LifecyclePlanningPage::deleteConfirmation(std::optional<std::string>("Card form"), nullptr);
         },
         {}, QStringLiteral("Cancel"), QStringLiteral("Cancel")},
        {"DeleteEpic",
         [](ViewFixture &, const QString &) { return EpicSettingsPane::confirmationDialog("Checkout", nullptr); }, {},
         QStringLiteral("Cancel"), QStringLiteral("Cancel")},
        {"QuitWhileRecording", [](ViewFixture &, const QString &) { return quitAlertBox(QuitAlert::recording); }, {},
         QStringLiteral("OK"), QStringLiteral("OK")},
        {"QuitRunningWork", [](ViewFixture &, const QString &) { return quitAlertBox(QuitAlert::runningWork); }, {},
         QStringLiteral("Keep Working"), QStringLiteral("Keep Working")},
        {"BrowserFailed",
         [](ViewFixture &, const QString &) {
             return browserAlertBox({"The browser could not be opened", "Firefox did not start.", "https://x.test"})
                 .release();
         },
         {}, QStringLiteral("OK"), QStringLiteral("OK")},
        {"WaitingStart",
         [](ViewFixture &, const QString &) { return showWaitingStartNotice("It holds the state folder.", [] {}).release(); },
         {}, QStringLiteral("Stop Waiting"), QStringLiteral("Stop Waiting")},
    };
}

QPushButton *defaultButtonOf(QDialog &sheet)
{
    for (QPushButton *button : sheet.findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisible())
            return button;
    return nullptr;
}

class SheetKeyboardTest : public ::testing::TestWithParam<SheetCase> {
protected:
    std::unique_ptr<QDialog> open()
    {
        std::unique_ptr<QDialog> sheet(GetParam().make(fixture, folder.path()));
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        QApplication::setActiveWindow(sheet.get());
        EXPECT_TRUE(waitForWindowActive(sheet.get()));
        return sheet;
    }

    // Tab goes through the sheets in reading order, as in the program.
    const ReadingTabOrder readingTabOrder;
    ViewFixture fixture;
    QTemporaryDir folder;
};

TEST_P(SheetKeyboardTest, OpensInItsFieldWalksWithTabAndTakesReturnAndEscape)
{
    const SheetCase &sheetCase = GetParam();
    {
        const std::unique_ptr<QDialog> sheet = open();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (!sheetCase.firstField.isEmpty())
            EXPECT_EQ(focused->objectName(), sheetCase.firstField);
        const FocusRing ring;
        const TabWalk walk = walkWithTab(*sheet, *sheet, ring);
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1String("; ")).toStdString();
    }
    {
        const std::unique_ptr<QDialog> sheet = open();
        QPushButton *pressed = defaultButtonOf(*sheet);
        if (sheetCase.defaultButton.isEmpty()) {
            EXPECT_EQ(pressed, nullptr) << pressed->text().toStdString();
        } else {
            ASSERT_NE(pressed, nullptr);
            EXPECT_EQ(pressed->text(), sheetCase.defaultButton);
            int clicks = 0;
            QObject::connect(pressed, &QAbstractButton::clicked, sheet.get(), [&clicks] { ++clicks; });
            keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(clicks, 1);
        }
    }
    const std::unique_ptr<QDialog> sheet = open();
    keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    if (auto *box = qobject_cast<QMessageBox *>(sheet.get())) {
        ASSERT_NE(box->clickedButton(), nullptr);
        EXPECT_EQ(box->clickedButton()->text(), sheetCase.escapeButton);
    } else {
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySheet, SheetKeyboardTest, ::testing::ValuesIn(sheets()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorl::testing
