#include "app/agents/approval.h"
#include "conversations/views/transcript/approval_view.h"
#include "support/user_input.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace quorl {
namespace {

Approval approvalOf(std::string title, JSONValue detail)
{
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.title = std::move(title);
    approval.detail = std::move(detail);
    return approval;
}

std::vector<std::string> buttonTitles(QWidget &view)
{
    std::vector<std::string> titles;
    for (QPushButton *button : view.findChildren<QPushButton *>())
        titles.push_back(button->text().toStdString());
    return titles;
}

QString labelText(QWidget &view, const char *name)
{
    auto *label = view.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

TEST(ApprovalViewTest, ShowsFirstMatchingDetailAndOffersGrantsInOrder)
{
    using Kind = ApprovalDetails::Kind;
    const JSONValue gitStatus = JSONValue::makeObject({{"command", "git status --short"}, {"cwd", "/tmp/x"}});
    struct Case {
        const char *name;
        std::string title;
        JSONValue detail;
        bool always;
        ApprovalDetails shown;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"command with folder", "Bash", gitStatus, true, {Kind::command, "git status --short", "/tmp/x", {}},
         {"Decline", "Always allow git status", "Always allow Bash", "Allow Once"}},
        {"without always", "Bash", gitStatus, false, {Kind::command, "git status --short", "/tmp/x", {}},
         {"Decline", "Allow Once"}},
        {"command and grant root", "Bash",
         JSONValue::makeObject({{"command", "ls"}, {"grantRoot", "/repo"}, {"reason", "List it"}}), true,
         {Kind::command, "ls", {}, "List it"}, {"Decline", "Always allow ls", "Always allow Bash", "Allow Once"}},
        {"grant root", "Edit", JSONValue::makeObject({{"grantRoot", "/repo"}}), true,
         {Kind::grantRoot, "Allow the proposed changes in /repo", {}, {}},
         {"Decline", "Always allow Edit", "Allow Once"}},
        {"JSON with sorted keys and the reason last", "Read",
         JSONValue::makeObject({{"reason", "To see it"}, {"file_path", "/a"}, {"b", "x"}}), true,
         {Kind::json, "{\n  \"b\": \"x\",\n  \"file_path\": \"/a\",\n  \"reason\": \"To see it\"\n}", {}, "To see it"},
         {"Decline", "Always allow Read", "Allow Once"}},
        {"a command that is no text", "Bash", JSONValue::makeObject({{"command", 5}}), true,
         {Kind::json, JSONValue::makeObject({{"command", 5}}).formatted(), {}, {}},
         {"Decline", "Always allow Bash", "Allow Once"}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(ApprovalDetails::of(each.detail), each.shown);
        ApprovalView::Always always;
        if (each.always)
            always = [](const PermissionGrant &) {};
        ApprovalView view(approvalOf(each.title, each.detail), false, [](bool, const auto &) {}, always);
        EXPECT_EQ(buttonTitles(view), each.buttons);
        if (each.shown.kind == Kind::command) {
            EXPECT_EQ(labelText(view, "command").toStdString(), each.shown.text);
            EXPECT_EQ(labelText(view, "folder"),
                      each.shown.folder ? QString::fromStdString("Folder: " + *each.shown.folder)
                                        : QStringLiteral("<none>"));
        }
        EXPECT_EQ(labelText(view, "reason"),
                  each.shown.reason ? QString::fromStdString(*each.shown.reason) : QStringLiteral("<none>"));
    }
}

TEST(ApprovalViewTest, ReportsEachChoiceThroughOneCallback)
{
    struct Reply {
        bool allow;
        std::map<std::string, std::string> answers;
    };
    std::vector<Reply> replies;
    std::vector<PermissionGrant> grants;
    const Approval approval = approvalOf("Bash", JSONValue::makeObject({{"command", "git status --short"}}));
    ApprovalView view(
        approval, false, [&](bool allow, const auto &answers) { replies.push_back({allow, answers}); },
        [&](const PermissionGrant &grant) { grants.push_back(grant); });
    view.show();
    auto *allow = view.findChild<QPushButton *>(QStringLiteral("allowOnce"));
    EXPECT_TRUE(allow->isDefault());
    testing::mouseClick(allow, Qt::LeftButton);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].allow);
    EXPECT_TRUE(replies[0].answers.empty());

    testing::mouseClick(view.findChildren<QPushButton *>(QStringLiteral("grant")).front(), Qt::LeftButton);
    EXPECT_EQ(grants, std::vector<PermissionGrant>{PermissionGrant::commandPrefix("git status")});
    EXPECT_EQ(replies.size(), 1u);

    testing::mouseClick(view.findChild<QPushButton *>(QStringLiteral("decline")), Qt::LeftButton);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_FALSE(replies[1].allow);
    EXPECT_TRUE(replies[1].answers.empty());
}

TEST(ApprovalViewTest, DisablesEverythingWhileResponding)
{
    int calls = 0;
    std::string longCommand;
    for (int line = 0; line < 40; ++line)
        longCommand += "echo line " + std::to_string(line) + " &&\n";
    ApprovalView view(
        approvalOf("Bash", JSONValue::makeObject({{"command", longCommand}})), true,
        [&](bool, const auto &) { ++calls; }, [&](const PermissionGrant &) { ++calls; });
    view.resize(520, 400);
    view.show();
    ASSERT_NE(view.findChild<QWidget *>(QStringLiteral("responding")), nullptr);
    for (QPushButton *button : view.findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        testing::mouseClick(button, Qt::LeftButton);
    }
    for (QLabel *label : view.findChildren<QLabel *>())
        EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(calls, 0);
    // A long command stops the box at its limit and scrolls.
    EXPECT_LE(view.findChild<QScrollArea *>(QStringLiteral("detailsBox"))->height(), 150);
}

} // namespace
} // namespace quorl
