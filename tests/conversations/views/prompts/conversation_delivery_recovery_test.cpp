#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/prompts/conversation_delivery_recovery.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/scheduled/scheduled_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace quorl::testing {
namespace {

using State = OutgoingMessage::State;

QString text(QWidget &card, const char *name)
{
    return card.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

QPushButton *namedButton(QWidget &card, const char *name)
{
    return card.findChild<QPushButton *>(QString::fromLatin1(name));
}

TEST(DeliveryRecoveryTest, TheCardSaysWhatHappenedAndOffersItsThreeActions)
{
    ManualClock clock;
    struct Case {
        State state;
        std::string text;
        const char *symbol;
        const char *title;
        const char *line;
        const char *explanation;
    };
    const Case cases[] = {
        {State::unknown, "", "questionmark.circle", "Delivery unconfirmed", "Attachment message",
         "It may already have reached the agent. Check the conversation before sending it again."},
        {State::rejected, "Fix the build", "exclamationmark.circle", "Message not sent", "Fix the build",
         "The provider did not accept this message. Restore it to edit and send when ready."},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.title);
        ConversationRuntime runtime(Conversation::create(Provider::claude, "/work/p", clock.now()), clock);
        const OutgoingMessage message{"M-1", each.text, each.state, std::nullopt};
        const OutgoingMessage other{"M-2", "Later", State::unknown, std::nullopt};
        runtime.setOutgoing({message, other, message});
        runtime.sentAttachments["M-1"] = {ConversationAttachment{"A", "a.png", "image/png", {}, {}}};
        ConversationDeliveryRecovery card(runtime, message);
        EXPECT_EQ(card.findChild<SymbolView *>(QStringLiteral("symbol"))->name(), QString::fromUtf8(each.symbol));
        EXPECT_EQ(text(card, "title"), QString::fromUtf8(each.title));
        EXPECT_EQ(text(card, "text"), QString::fromUtf8(each.line));
        EXPECT_EQ(text(card, "explanation"), QString::fromUtf8(each.explanation));
        EXPECT_EQ(namedButton(card, "restore")->toolTip(),
                  QStringLiteral("Restore text and attachments for editing; never retries automatically"));
        EXPECT_EQ(namedButton(card, "dismiss")->toolTip(),
                  QStringLiteral("Dismiss this recovery notice; saved provider history is unchanged"));

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        namedButton(card, "copy")->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(each.text));

        namedButton(card, "restore")->click();
        EXPECT_EQ(runtime.draft(), each.text);
        EXPECT_EQ(runtime.stagedAttachments().size(), 1u);
        EXPECT_EQ(runtime.outgoing().size(), 3u);

        namedButton(card, "dismiss")->click();
        EXPECT_EQ(runtime.outgoing(), std::vector<OutgoingMessage>{other});
        EXPECT_EQ(runtime.sentAttachments.count("M-1"), 1u);
    }
}

TEST(DeliveryRecoveryTest, CardsAreForRecoverableMessagesThatAreNotScheduled)
{
    ManualClock clock;
    const ScheduledMessage scheduled =
        ScheduledMessage::create(QUuid::createUuid(), "At nine", "default", clock.now(), clock.now());
    const std::vector<OutgoingMessage> outgoing{
        {"M-1", "Sent", State::consumed, std::nullopt},
        {"M-2", "Refused", State::rejected, std::nullopt},
        {uppercaseUUID(scheduled.id), "At nine", State::unknown, std::nullopt},
        {"M-3", "In doubt", State::unknown, std::nullopt},
        {"M-4", "Going", State::sending, std::nullopt},
    };
    std::vector<std::string> ids;
    for (const OutgoingMessage &card : ConversationDeliveryRecovery::shown(outgoing, {scheduled}))
        ids.push_back(card.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"M-2", "M-3"}));
}

TEST(DeliveryRecoveryTest, ADismissedCardIsGoneAfterARestartAndAnotherComesBack)
{
    AppModelFixture app;
    Conversation record = Conversation::create(Provider::claude, app.makeProject("shop").string(), app.clock.now());
    ConversationRepository(app.state / "quorl.sqlite").save(record);
    {
        std::unique_ptr<AppModel> model = app.makeRoot(false);
        const auto runtime = model->runtime(record.id);
        ASSERT_TRUE(runtime);
        runtime->setOutgoing({{"M-1", "Fix the build", State::rejected, std::nullopt},
                              {"M-2", "Ship it", State::unknown, std::nullopt}});
        const auto cards = ConversationDeliveryRecovery::shown(runtime->outgoing(), {});
        ASSERT_EQ(cards.size(), 2u);
        ConversationDeliveryRecovery dismissed(*runtime, cards[0]);
        namedButton(dismissed, "dismiss")->click();
        // The state is written on a worker; quitting waits for it, as the
        // program's quit does, or the next start may read no file at all.
        ASSERT_TRUE(model->saveConversationDrafts());
    }
    std::unique_ptr<AppModel> model = app.makeRoot(false);
    const auto runtime = model->runtime(record.id);
    ASSERT_TRUE(runtime);
    const auto cards = ConversationDeliveryRecovery::shown(runtime->outgoing(), {});
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0], (OutgoingMessage{"M-2", "Ship it", State::unknown, std::nullopt}));
}

} // namespace
} // namespace quorl::testing
