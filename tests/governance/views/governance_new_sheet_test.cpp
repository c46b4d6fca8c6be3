#include "core/files/file_access.h"
#include "core/notification_hub.h"
#include "governance/governance_notifications.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_new_sheet.h"
#include "widgets/buttons/return_presses_buttons.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class GovernanceNewSheetTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    NotificationHub hub;
    GovernanceUpdates updates{hub};
    std::vector<std::pair<GovernanceItem, std::string>> created;
    int saves = 0;
    NotificationHub::Subscription heard =
        hub.subscribe(governanceSavedNotification, [this](QObject *) { ++saves; });

    void SetUp() override { fs::create_directories(project); }

    std::unique_ptr<GovernanceNewSheet> sheet(GovernanceKind kind)
    {
        auto made = std::make_unique<GovernanceNewSheet>(
            GovernanceStore(project, kind), &updates,
            [this](const GovernanceItem &item, const std::string &brief) { created.emplace_back(item, brief); });
        made->show();
        EXPECT_TRUE(testing::waitForWindowExposed(made.get()));
        return made;
    }

    static void fill(GovernanceNewSheet &sheet, const QString &name, const QString &brief)
    {
        sheet.nameField().setText(name);
        sheet.briefEditor().setPlainText(brief);
    }

    static void settle(GovernanceNewSheet &sheet) { EXPECT_TRUE(waitUntil([&] { return !sheet.working(); })); }
};

TEST_F(GovernanceNewSheetTest, CreateWaitsForANameAndABrief)
{
    struct Case {
        QString name;
        QString brief;
        bool enabled;
    };
    const Case cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("Money"), QString(), false},
        {QString(), QStringLiteral("Integer cents."), false},
        {QStringLiteral(" \n\t"), QStringLiteral("Integer cents."), false},
        {QStringLiteral("Money"), QStringLiteral("\n  \n"), false},
        {QStringLiteral("Money"), QStringLiteral("Integer cents."), true},
    };
    auto shown = sheet(GovernanceKind::patterns);
    for (const Case &test : cases) {
        SCOPED_TRACE((test.name + QStringLiteral(" / ") + test.brief).toStdString());
        fill(*shown, test.name, test.brief);
        EXPECT_EQ(shown->createButton().isEnabled(), test.enabled);
        if (!test.enabled) {
            // Ctrl+Return does nothing either.
            testing::keyClick(&shown->briefEditor(), Qt::Key_Return, Qt::ControlModifier);
            EXPECT_FALSE(shown->working());
        }
    }
    EXPECT_FALSE(fs::exists(project / ".quorl/patterns"));
    EXPECT_TRUE(created.empty());
}

TEST_F(GovernanceNewSheetTest, ReturnInTheNameMovesToTheBriefAndEscapeWritesNothing)
{
    auto shown = sheet(GovernanceKind::patterns);
    EXPECT_TRUE(shown->nameField().hasFocus());
    fill(*shown, QStringLiteral("Money"), QStringLiteral("Integer cents."));
    shown->nameField().setFocus();
    testing::keyClick(&shown->nameField(), Qt::Key_Return);
    EXPECT_TRUE(shown->briefEditor().hasFocus());
    EXPECT_FALSE(shown->working());
    EXPECT_TRUE(shown->isVisible());
    testing::keyClick(&shown->briefEditor(), Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(fs::exists(project / ".quorl/patterns"));
    EXPECT_TRUE(created.empty());
}

TEST_F(GovernanceNewSheetTest, CreatingWritesOnlyTheNameAndHandsOverTheBriefAsTyped)
{
    struct Case {
        GovernanceKind kind;
        fs::path file;
        QString title;
        QString hint;
    };
    const Case cases[] = {
        {GovernanceKind::patterns, ".quorl/patterns/money-in-cents.md", QStringLiteral("New pattern"),
         QStringLiteral("Point at the code that already does it. Claude reads the project, writes the pattern and sets "
                        "where it applies.")},
        {GovernanceKind::principles, "docs/money-in-cents.md", QStringLiteral("New principle"),
         QStringLiteral("Say what this project holds true. Claude reads the project, writes the principle and sets "
                        "what it covers.")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title.toStdString());
        created.clear();
        saves = 0;
        auto shown = sheet(test.kind);
        EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("title"))->text(), test.title);
        EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("hint"))->text(), test.hint);
        fill(*shown, QStringLiteral("  Money in cents "), QStringLiteral("\n  Keep money in integer cents.\n"));
        testing::keyClick(&shown->briefEditor(), Qt::Key_Return, Qt::ControlModifier);
        settle(*shown);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created.front().first.url, project / test.file);
        EXPECT_EQ(created.front().first.name, "Money in cents");
        EXPECT_EQ(created.front().first.kind, test.kind);
        EXPECT_EQ(created.front().first.content, "");
        EXPECT_EQ(created.front().second, "\n  Keep money in integer cents.\n");
        EXPECT_EQ(saves, 1);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(shown->result(), QDialog::Accepted);
    }
}

// Return on a focused Create creates and on a focused Cancel cancels, as
// Space does: the sheet's buttons take no Return of their own, which
// belongs to its fields.
TEST_F(GovernanceNewSheetTest, ReturnOnAFocusedButtonPressesIt)
{
    const ReturnPressesButtons returnPresses;
    for (const char *button : {"create", "cancel"}) {
        SCOPED_TRACE(button);
        created.clear();
        auto shown = sheet(GovernanceKind::patterns);
        fill(*shown, QStringLiteral("Money in cents %1").arg(QString::fromLatin1(button)),
             QStringLiteral("Keep money in integer cents."));
        QWidget *focused = shown->findChild<QWidget *>(QString::fromLatin1(button));
        ASSERT_NE(focused, nullptr);
        focused->setFocus(Qt::TabFocusReason);
        testing::keyClick(focused, Qt::Key_Return);
        settle(*shown);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(created.size(), std::string(button) == "create" ? 1u : 0u);
        EXPECT_EQ(shown->result(), std::string(button) == "create" ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(GovernanceNewSheetTest, AFailureKeepsTheSheetAndItsInputsUntilAnAttemptSucceeds)
{
    fs::create_directories(project / ".quorl/patterns");
    writeFileAtomically(project / ".quorl/patterns/money.md", "---\nname: Money\n---\n");
    auto shown = sheet(GovernanceKind::patterns);
    fill(*shown, QStringLiteral("Money"), QStringLiteral("Integer cents."));
    testing::mouseClick(&shown->createButton(), Qt::LeftButton);
    settle(*shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->errorLine().isVisible());
    const QString first = shown->errorLine().text();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(shown->nameField().text(), QStringLiteral("Money"));
    EXPECT_EQ(shown->briefEditor().toPlainText(), QStringLiteral("Integer cents."));
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(readWholeFile(project / ".quorl/patterns/money.md"), "---\nname: Money\n---\n");

    // Typing leaves the sentence; the next attempt that succeeds closes.
    shown->nameField().setText(QStringLiteral("Money too"));
    EXPECT_EQ(shown->errorLine().text(), first);
    testing::mouseClick(&shown->createButton(), Qt::LeftButton);
    settle(*shown);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().first.url, project / ".quorl/patterns/money-too.md");
    EXPECT_FALSE(shown->isVisible());
}

} // namespace
} // namespace quorl::testing
