#include "app/agent_peer_fixture.h"
#include "app/agents/approval.h"
#include "conversations/views/transcript/approval_view.h"
#include "conversations/views/prompts/conversation_requests.h"
#include "conversations/views/prompts/question_option_row.h"
#include "conversations/views/prompts/question_prompt.h"
#include "support/wait_until.h"
#include "support/user_input.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace quorl::testing {
namespace {

JSONValue requestQuestion(const std::string &text, std::optional<std::string> header)
{
    JSONValue object = JSONValue::makeObject(
        {{"question", text},
         {"options", JSONValue::makeArray({JSONValue::makeObject({{"label", "Postgres"}}),
                                           JSONValue::makeObject({{"label", "SQLite"}})})}});
    if (header)
        object.set("header", *header);
    return object;
}

Approval request(const std::string &requestID, std::string title, JSONValue detail,
                 std::vector<JSONValue> questions = {}, std::optional<std::string> heldBy = std::nullopt)
{
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = JSONValue(requestID);
    approval.title = std::move(title);
    approval.detail = std::move(detail);
    approval.questions = std::move(questions);
    approval.heldBy = std::move(heldBy);
    return approval;
}

// A requests bar over a real runtime whose answers go to the fake bridge
// or the fake Codex, each a real child process.
class RequestsBarTest : public ::testing::Test {
protected:
    AgentPeerFixture peers;
    std::shared_ptr<ConversationRuntime> runtime;
    std::unique_ptr<ConversationRequests> bar;

    ConversationRequests &make(Provider provider, Approvals approvals)
    {
        runtime = peers.conversation(provider, "S1");
        runtime->setApprovals(std::move(approvals));
        bar = std::make_unique<ConversationRequests>(peers.model(), runtime);
        bar->resize(720, 480);
        bar->show();
        return *bar;
    }
    // The bar reads the runtime once a change is done.
    void settle() { QCoreApplication::processEvents(); }

    QComboBox *picker() const { return bar->findChild<QComboBox *>(QStringLiteral("picker")); }
    std::vector<QString> rows() const
    {
        std::vector<QString> shown;
        for (int index = 0; index < picker()->count(); ++index)
            shown.push_back(picker()->itemText(index));
        return shown;
    }
    QString label(const char *name) const
    {
        auto *found = bar->findChild<QLabel *>(QString::fromLatin1(name));
        return found && found->isVisibleTo(bar.get()) ? found->text() : QStringLiteral("<hidden>");
    }
    bool switcherShown() const { return bar->findChild<QWidget *>(QStringLiteral("switcher"))->isVisibleTo(bar.get()); }
    QString responseError() const
    {
        auto *row = bar->findChild<QWidget *>(QStringLiteral("responseError"));
        return row->isVisibleTo(bar.get()) ? row->findChild<QLabel *>()->text() : QStringLiteral("<none>");
    }
    QPushButton *button(const char *name) const
    {
        return bar->prompt() ? bar->prompt()->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
    void choose(int row)
    {
        picker()->setCurrentIndex(row);
        Q_EMIT picker()->activated(row);
        settle();
    }
};

TEST_F(RequestsBarTest, SwitchesBetweenRequestsAndKeepsUnfinishedAnswers)
{
    const Approval command = request("approval-1", "Bash", JSONValue::makeObject({{"command", "npm test"}}));
    const Approval asked = request("approval-2", "Questions", JSONValue(), {requestQuestion("Which database?", "Storage")});
    const Approval held = request("approval-3", "Questions", JSONValue(), {requestQuestion("Ship it?", std::nullopt)},
                                  "the coordinator");
    make(Provider::claude, {command, asked, held});

    EXPECT_TRUE(switcherShown());
    EXPECT_EQ(label("count"), QStringLiteral("3 requests"));
    EXPECT_EQ(label("kept"), QStringLiteral("Unfinished answers are kept."));
    EXPECT_EQ(rows(), (std::vector<QString>{QStringLiteral("1. Bash"), QStringLiteral("2. Storage"),
                                           QStringLiteral("3. Question")}));
    EXPECT_LE(picker()->maximumWidth(), 300);
    EXPECT_NE(qobject_cast<ApprovalView *>(bar->prompt()), nullptr);

    choose(1);
    EXPECT_EQ(runtime->selectedApprovalID(), asked.id);
    auto *prompt = qobject_cast<QuestionPrompt *>(bar->prompt());
    ASSERT_NE(prompt, nullptr);
    testing::keyClick(prompt, Qt::Key_2);
    settle();
    EXPECT_EQ(bar->prompt(), prompt) << "a draft change keeps the prompt it came from";
    const QuestionDraft typed = runtime->questionDraft(asked.id);
    EXPECT_NE(typed, QuestionDraft{});

    choose(2);
    ASSERT_NE(bar->prompt(), nullptr);
    EXPECT_EQ(bar->prompt()->findChild<QLabel *>(QStringLiteral("heldTitle"))->text(),
              QStringLiteral("Asked a question — the coordinator is handling it"));
    EXPECT_EQ(bar->prompt()->findChild<QLabel *>(QStringLiteral("heldQuestion"))->text(), QStringLiteral("Ship it?"));
    EXPECT_TRUE(bar->prompt()->findChildren<QAbstractButton *>().empty());

    choose(1);
    prompt = qobject_cast<QuestionPrompt *>(bar->prompt());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(runtime->questionDraft(asked.id), typed);
    EXPECT_TRUE(prompt->findChildren<QuestionOptionRow *>()[1]->selected());

    // The selected request is answered elsewhere: the first one shows, and
    // the switcher goes with the last but one.
    runtime->setApprovals({command, held});
    settle();
    EXPECT_EQ(picker()->currentText(), QStringLiteral("1. Bash"));
    EXPECT_NE(qobject_cast<ApprovalView *>(bar->prompt()), nullptr);
    runtime->setApprovals({held});
    settle();
    EXPECT_FALSE(switcherShown());
    runtime->setApprovals({});
    settle();
    EXPECT_EQ(bar->prompt(), nullptr);
}

TEST_F(RequestsBarTest, TwoQuickClicksSendOneAnswerAndAFailureShowsUntilTheNextAnswer)
{
    peers.bridge.on("approval/respond", FakeReaction::failure(-32000, "The bridge lost the request."))
        .on("approval/respond", FakeReaction::reply(JSONValue::makeObject({{"ok", true}})));
    const Approval command = request("approval-1", "Bash", JSONValue::makeObject({{"command", "npm test"}}));
    make(Provider::claude, {command});
    EXPECT_FALSE(switcherShown());

    QPushButton *allow = button("allowOnce");
    ASSERT_NE(allow, nullptr);
    allow->click();
    allow->click();
    ASSERT_TRUE(waitUntil([&] { return runtime->respondingApprovals().empty(); }));
    settle();
    EXPECT_EQ(peers.bridge.received("approval/respond").size(), 1u);
    EXPECT_EQ(responseError(),
              QStringLiteral("Response not confirmed: The bridge lost the request. Your answers are still here."));

    button("decline")->click();
    EXPECT_FALSE(runtime->approvals().front().responseError);
    settle();
    EXPECT_EQ(responseError(), QStringLiteral("<none>"));
    ASSERT_TRUE(waitUntil([&] { return runtime->approvals().empty(); }));
    EXPECT_EQ(peers.bridge.received("approval/respond").size(), 2u);
    EXPECT_EQ(peers.bridge.received("approval/respond").back()["params"]["allow"], JSONValue(false));
}

TEST_F(RequestsBarTest, OnlyClaudeConversationsOfferToAlwaysAllow)
{
    peers.bridge.on("approval/respond", FakeReaction::reply(JSONValue::makeObject({{"ok", true}})));
    const JSONValue detail = JSONValue::makeObject({{"command", "git status"}});
    for (const Provider provider : {Provider::claude, Provider::codex}) {
        SCOPED_TRACE(provider == Provider::claude ? "claude" : "codex");
        make(provider, {request("approval-1", "Bash", detail)});
        auto *view = qobject_cast<ApprovalView *>(bar->prompt());
        ASSERT_NE(view, nullptr);
        const auto grants = view->findChildren<QPushButton *>(QStringLiteral("grant"));
        EXPECT_EQ(grants.empty(), provider == Provider::codex);
        if (provider == Provider::claude) {
            grants.front()->click();
            ASSERT_TRUE(waitUntil([&] { return runtime->approvals().empty(); }));
            const JSONValue params = peers.bridge.received("approval/respond").back()["params"];
            EXPECT_EQ(params["allow"], JSONValue(true));
            EXPECT_FALSE(params["updatedPermissions"].isNull());
        }
    }
}

} // namespace
} // namespace quorl::testing
