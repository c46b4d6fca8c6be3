#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/json/json_value.h"
#include "shell/menus/native_commands_view.h"
#include "support/wait_until.h"
#include "workspace_kit/workspace_notice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class NativeCommandsViewTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    NativeCommandsViewTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
    }

    static void settle()
    {
        testing::runPostedEvents();
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
};

TEST(NativeCommandsRules, NamesCommandsAndAppendsThemToTheDraft)
{
    struct NameCase {
        const char *command;
        const char *name;
        const char *description;
    };
    const std::vector<NameCase> names{
        {R"({"name":"review","description":"Review the change"})", "review", "Review the change"},
        {R"({"command":"compact"})", "compact", ""},
        {R"({"name":7,"command":"fallback"})", "fallback", ""},
        {R"({"name":7})", "", ""},
        {R"({"description":5})", "", ""},
        {R"("not an object")", "", ""},
    };
    for (const NameCase &entry : names) {
        const JSONValue command = JSONValue::decode(entry.command);
        EXPECT_EQ(NativeCommandsView::commandName(command), entry.name) << entry.command;
        EXPECT_EQ(NativeCommandsView::commandDescription(command), entry.description) << entry.command;
    }

    struct DraftCase {
        std::string draft;
        std::string name;
        std::string after;
    };
    const std::vector<DraftCase> drafts{
        {"", "review", "/review "},
        {"Look at the cart", "review", "Look at the cart\n/review "},
        {"   ", "review", "   \n/review "},
        {"", "/init", "//init "},
    };
    for (const DraftCase &entry : drafts)
        EXPECT_EQ(NativeCommandsView::draftWithCommand(entry.draft, entry.name), entry.after) << entry.draft;
}

TEST_F(NativeCommandsViewTest, ListsTheSelectedConversationsCommandsAndInsertsWithoutSending)
{
    NativeCommandsView view(*session);
    view.resize(640, 480);
    view.show();
    settle();
    EXPECT_NE(view.findChild<QWidget *>(QStringLiteral("selectConversation")), nullptr);
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("runtimeCommands")), nullptr);

    auto runtime = listConversation(*root, "Checkout", project.string());
    session->setSelection(runtime->id());
    settle();
    auto *caption = view.findChild<QLabel *>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Claude · Checkout"));
    EXPECT_NE(view.findChild<WorkspaceNotice *>(QStringLiteral("noCommands")), nullptr) << "nothing advertised yet";

    runtime->setCommands({JSONValue::decode(R"({"name":"review","description":"Review the change"})"),
                          JSONValue::decode(R"({"command":"compact"})"), JSONValue::decode(R"({})"),
                          JSONValue::decode(R"({"name":"review"})")});
    settle();
    EXPECT_EQ(view.findChild<WorkspaceNotice *>(QStringLiteral("noCommands")), nullptr);
    QStringList shown;
    std::vector<bool> enabled;
    for (int position = 0; position < 4; ++position) {
        auto *row = view.findChild<QWidget *>(QStringLiteral("commandRow-%1").arg(position));
        ASSERT_NE(row, nullptr) << position;
        shown << row->findChild<QLabel *>(QStringLiteral("commandName"))->text();
        enabled.push_back(row->findChild<QPushButton *>(QStringLiteral("insert"))->isEnabled());
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("/review"), QStringLiteral("/compact"), QStringLiteral("/"),
                                  QStringLiteral("/review")}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true}));

    int reports = 0;
    bool immediate = true;
    runtime->localStateChanged = [&](bool now) {
        ++reports;
        immediate = now;
    };
    runtime->setDraft("Check the totals");
    session->setSection(WorkspaceSection::planning);
    settle();
    reports = 0;
    immediate = true;
    view.findChild<QWidget *>(QStringLiteral("commandRow-1"))->findChild<QPushButton *>(QStringLiteral("insert"))->click();
    settle();
    EXPECT_EQ(runtime->draft(), "Check the totals\n/compact ");
    EXPECT_GE(reports, 1) << "the changed draft is saved";
    EXPECT_FALSE(immediate) << "saved later, as a typed draft is";
    EXPECT_EQ(session->section(), WorkspaceSection::conversations);
    EXPECT_TRUE(runtime->dispatching().empty()) << "inserting never sends";
    EXPECT_FALSE(runtime->turnID().has_value());
}

} // namespace
} // namespace quorl
