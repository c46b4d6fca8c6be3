#include "governance/views/governance_conversation_pane.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/embedded_conversation.h"
#include "support/views/conversation_view_fixture.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class GovernanceConversationPaneTest : public ViewFixture {
protected:
    fs::path project = app.makeProject("shop");
    ConversationViewFixture host{app.clock, app.hub, reading()};
    std::vector<bool> working;

    GovernanceItem document(const std::string &file, const std::string &name)
    {
        GovernanceItem item;
        item.url = project / file;
        item.name = name;
        return item;
    }

    std::unique_ptr<GovernanceConversationPane> pane(AppModel &model, const GovernanceItem &item)
    {
        auto made = std::make_unique<GovernanceConversationPane>(
            model, project, item, [this](bool busy) { working.push_back(busy); }, host.services);
        made->resize(600, 500);
        made->show();
        QApplication::processEvents();
        return made;
    }
};

TEST_F(GovernanceConversationPaneTest, ShowingThePaneCreatesTheConversationAndReportsItIdle)
{
    AppModel &model = root();
    const GovernanceItem money = document(".quorl/patterns/money.md", "Money");
    auto shown = pane(model, money);
    ASSERT_TRUE(waitUntil([&] { return shown->runtime() != nullptr; }));
    EXPECT_EQ(shown->runtime(), model.documentConversation(money, project));
    EXPECT_EQ(shown->runtime()->record().document, ".quorl/patterns/money.md");
    EXPECT_EQ(shown->runtime()->record().role, ConversationRole::adhoc);
    ASSERT_NE(shown->conversation(), nullptr);
    EXPECT_TRUE(shown->conversation()->isVisible());
    EXPECT_TRUE(app.client.dispatches.empty());
    EXPECT_EQ(working, std::vector<bool>{false});

    // A second window on the same document shows the same conversation and
    // reports to its own window.
    std::vector<bool> secondWorking;
    GovernanceConversationPane second(model, project, money, [&](bool busy) { secondWorking.push_back(busy); },
                                      host.services);
    second.show();
    QApplication::processEvents();
    EXPECT_EQ(second.runtime(), shown->runtime());
    EXPECT_EQ(model.conversations().size(), 1u);
    EXPECT_EQ(secondWorking, std::vector<bool>{false});

    // The pop-out opens the conversation's own window, not as a sample.
    shown->conversation()->popOut();
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows.front(), std::make_pair(shown->runtime()->id(), false));
}

TEST_F(GovernanceConversationPaneTest, ReportsEachChangeOfTheAgentsBusyStateOnce)
{
    AppModel &model = root();
    const GovernanceItem money = document(".quorl/patterns/money.md", "Money");
    auto runtime = model.openDocumentConversation(money, project);
    ASSERT_NE(runtime, nullptr);
    // Already at work when the window opens: locked from the start.
    runtime->setTurnID("turn-1");
    auto shown = pane(model, money);
    EXPECT_EQ(working, std::vector<bool>{true});
    runtime->setDispatching({"message-2"});
    QApplication::processEvents();
    EXPECT_EQ(working, std::vector<bool>{true});
    runtime->setTurnID(std::nullopt);
    runtime->setDispatching({});
    ASSERT_TRUE(waitUntil([&] { return working.size() == 2; }));
    EXPECT_EQ(working, (std::vector<bool>{true, false}));
}

TEST_F(GovernanceConversationPaneTest, AfterARenameThePaneFollowsTheMovedConversation)
{
    AppModel &model = root();
    const GovernanceItem money = document(".quorl/patterns/money.md", "Money");
    auto shown = pane(model, money);
    ASSERT_TRUE(waitUntil([&] { return shown->runtime() != nullptr; }));
    const auto before = shown->runtime();
    EmbeddedConversation *view = shown->conversation();
    const GovernanceItem cents = document(".quorl/patterns/cents.md", "Cents");
    model.documentMoved(money.url, cents, project);
    shown->setItem(cents);
    QApplication::processEvents();
    EXPECT_EQ(shown->runtime(), before);
    EXPECT_EQ(shown->conversation(), view);
    EXPECT_EQ(model.conversations().size(), 1u);
    EXPECT_EQ(before->record().title, "Cents");
}

// A turn Quorl sent for the document that the agent program refuses, once
// the document's first turn was answered, offers to start it again in the
// document's window, as a role's failed opening does; started again, the
// same turn goes once more as it went.
TEST_F(GovernanceConversationPaneTest, ALaterTurnThatCouldNotStartOffersToStartAgainAndGoesOnceMore)
{
    AppModel &model = root();
    const GovernanceItem money = document(".quorl/patterns/money.md", "Money");
    auto shown = pane(model, money);
    ASSERT_TRUE(waitUntil([&] { return shown->runtime() != nullptr; }));
    ASSERT_NE(model.writeDocument(money, project, "Write the pattern."), nullptr);
    shown->runtime()->replyCompleted(std::nullopt);
    const std::string refused = "This model is not available to your organization.";
    app.client.onDispatch = [&](ConversationRuntime &runtime, const DispatchRequest &) {
        if (app.client.dispatches.size() == 2)
            runtime.setError(refused);
    };
    ASSERT_NE(model.writeDocument(money, project, "Work out the globs."), nullptr);
    auto *again = shown->findChild<QPushButton *>(QStringLiteral("startAgain"));
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil([&] { return again->isVisible(); })) << shown->runtime()->error().value_or("no error");

    testing::mouseClick(again, Qt::LeftButton);
    ASSERT_EQ(app.client.dispatches.size(), 3u);
    const DispatchRequest &first = app.client.dispatches[1].request;
    const DispatchRequest &resent = app.client.dispatches[2].request;
    EXPECT_EQ(resent.text, "Work out the globs.");
    EXPECT_EQ(resent.sender(), first.sender());
    EXPECT_EQ(resent.restoreDraftOnFailure(), first.restoreDraftOnFailure());
    EXPECT_NE(resent.id, first.id);
    EXPECT_EQ(shown->runtime()->error(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !again->isVisible(); }));
}

TEST_F(GovernanceConversationPaneTest, WithoutStorageThePaneShowsWhy)
{
    // A folder where the list's file belongs: nothing can open it.
    std::filesystem::create_directories(app.state / "quorl.sqlite");
    AppModel &model = root();
    ASSERT_EQ(model.repository(), nullptr);
    auto shown = pane(model, document(".quorl/patterns/money.md", "Money"));
    ASSERT_TRUE(waitUntil([&] { return !shown->issueText().isEmpty(); }));
    EXPECT_EQ(shown->issueText(), QStringLiteral("Native conversation storage is unavailable."));
    EXPECT_EQ(shown->runtime(), nullptr);
    EXPECT_TRUE(working.empty());
}

} // namespace
} // namespace quorl::testing
