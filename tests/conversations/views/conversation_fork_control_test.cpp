#include "app/agent_peer_fixture.h"
#include "app/agents/approval.h"
#include "app/model/app_shared.h"
#include "conversations/views/conversation_fork_control.h"
#include "conversations/views/conversation_save_record_control.h"
#include "core/conversations/conversation_repository.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace quorl::testing {
namespace {

struct Opened {
    QUuid conversation;
    bool preview = false;
};

// A fork control over a listed Claude conversation whose forks go to the
// fake bridge, a real child process.
class ForkControlTest : public ::testing::Test {
protected:
    AgentPeerFixture peers;
    std::shared_ptr<ConversationRuntime> runtime;
    std::unique_ptr<ConversationForkControl> control;
    std::vector<Opened> opened;

    ConversationForkControl &make(AppModel &model, std::optional<std::string> session, bool preview)
    {
        runtime = peers.conversation(Provider::claude, std::move(session));
        Conversation record = runtime->record();
        record.title = "Plan";
        runtime->setRecord(record);
        model.shared().setConversations({runtime});
        control = std::make_unique<ConversationForkControl>(
            model, runtime, preview, [this](const QUuid &id, bool shown) { opened.push_back({id, shown}); });
        control->resize(420, 200);
        control->show();
        return *control;
    }
    // The control reads the runtime once a change is done.
    void settle() { QCoreApplication::processEvents(); }
    QPushButton *forkButton() const { return control->findChild<QPushButton *>(QStringLiteral("fork")); }
    QString shownError() const
    {
        auto *label = control->findChild<QLabel *>(QStringLiteral("forkError"));
        return label->isVisibleTo(control.get()) ? label->text() : QStringLiteral("<none>");
    }
    bool saveRecordShown() const
    {
        return control->findChild<ConversationSaveRecordControl *>()->isVisibleTo(control.get());
    }
    QPushButton *dialogButton(const char *name) const
    {
        return control->dialog() ? control->dialog()->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
};

TEST_F(ForkControlTest, TheButtonWaitsForASettledConversation)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> prepare;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"idle", [](ConversationRuntime &) {}, true},
        {"forking", [](ConversationRuntime &r) { r.setForking(true); }, false},
        {"reload pending", [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }, false},
        {"busy", [](ConversationRuntime &r) { r.setDispatching({"m1"}); }, false},
        {"loading history", [](ConversationRuntime &r) { r.setLoadingHistory(true); }, false},
        {"record save pending", [](ConversationRuntime &r) { r.setNeedsRecordSave(true); }, false},
        {"approval waiting", [](ConversationRuntime &r) { r.setApprovals({Approval{}}); }, false},
    };
    for (const Case &test : cases) {
        make(peers.model(), "S1", false);
        test.prepare(*runtime);
        settle();
        EXPECT_EQ(forkButton()->isEnabled(), test.enabled) << test.name;
    }
    EXPECT_EQ(forkButton()->text(), QStringLiteral("Fork conversation…"));
    runtime->setApprovals({});
    runtime->setForking(true);
    settle();
    EXPECT_EQ(forkButton()->text(), QStringLiteral("Forking conversation…"));

    // Outside a preview there must be a saved session; a sample needs none.
    make(peers.model(), std::nullopt, false);
    EXPECT_FALSE(forkButton()->isEnabled());
    make(peers.model(), std::nullopt, true);
    EXPECT_TRUE(forkButton()->isEnabled());
}

TEST_F(ForkControlTest, ConfirmingForksAndOpensTheNewConversation)
{
    peers.bridge.on("session/fork", FakeReaction::reply(JSONValue::makeObject({{"sessionId", "S2"}})));
    make(peers.model(), "S1", false);
    forkButton()->click();
    ASSERT_TRUE(control->confirming());
    EXPECT_EQ(control->dialog()->findChild<QLabel *>(QStringLiteral("title"))->text(),
              QStringLiteral("Fork this conversation?"));
    EXPECT_EQ(control->dialog()->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("The saved conversation is copied into a separate conversation. Your current draft "
                             "stays here. Project files and the original conversation stay as they are. No prompt "
                             "is sent."));

    // Dismissing does nothing.
    dialogButton("cancel")->click();
    settle();
    EXPECT_FALSE(control->confirming());

    forkButton()->click();
    ASSERT_EQ(dialogButton("create")->text(), QStringLiteral("Create fork"));
    dialogButton("create")->click();
    ASSERT_TRUE(waitUntil([this] { return !opened.empty(); }));
    EXPECT_EQ(peers.bridge.received("session/fork").size(), 1u);
    const auto made = peers.model().conversations().front();
    EXPECT_EQ(made->record().title, "Plan (fork)");
    EXPECT_EQ(opened[0].conversation, made->id());
    EXPECT_FALSE(opened[0].preview);
    settle();
    EXPECT_FALSE(control->confirming());
    EXPECT_TRUE(forkButton()->isEnabled());
}

TEST_F(ForkControlTest, ASampleIsForkedWithItsOwnWords)
{
    AppModel preview(peers.base.codex, peers.base.claude, peers.base.services(), peers.base.state, false, false,
                     false, std::nullopt);
    make(preview, std::nullopt, true);
    forkButton()->click();
    ASSERT_TRUE(control->confirming());
    EXPECT_EQ(control->dialog()->windowTitle(), QStringLiteral("Fork this sample conversation?"));
    EXPECT_EQ(dialogButton("create")->text(), QStringLiteral("Create sample fork"));
    dialogButton("create")->click();
    ASSERT_TRUE(waitUntil([this] { return !opened.empty(); }));
    EXPECT_TRUE(opened[0].preview);
    EXPECT_EQ(preview.conversations().front()->id(), opened[0].conversation);
}

TEST_F(ForkControlTest, AFailureShowsInPlaceWithTheSaveControlWhenTheRecordIsUnsaved)
{
    make(peers.model(), "S1", false);
    EXPECT_EQ(shownError(), QStringLiteral("<none>"));
    EXPECT_FALSE(saveRecordShown());

    runtime->setForkError("Wait for current work and requests to finish before forking.");
    settle();
    EXPECT_EQ(shownError(), QStringLiteral("Wait for current work and requests to finish before forking."));
    EXPECT_FALSE(saveRecordShown());

    runtime->setForkError("The provider created session S2, but saving its native record failed: disk is full");
    runtime->setNeedsRecordSave(true);
    settle();
    EXPECT_TRUE(saveRecordShown());
    auto *save = control->findChild<ConversationSaveRecordControl *>();
    EXPECT_EQ(save->text(), QStringLiteral("Save native record again"));
    runtime->setForking(true);
    settle();
    EXPECT_FALSE(save->isEnabled());
    runtime->setForking(false);
    settle();
    save->click();
    settle();
    EXPECT_EQ(shownError(), QStringLiteral("<none>"));
    EXPECT_FALSE(saveRecordShown());
    EXPECT_FALSE(runtime->needsRecordSave());
    EXPECT_EQ(ConversationRepository(peers.base.state / "quorl.sqlite").all().front().id, runtime->id());

    // A preview's sample record is never saved.
    ConversationSaveRecordControl inPreview(peers.model(), runtime, true);
    EXPECT_FALSE(inPreview.isEnabled());
}

} // namespace
} // namespace quorl::testing
