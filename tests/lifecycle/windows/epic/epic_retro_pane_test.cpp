#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/embedded_conversation.h"
#include "lifecycle/engine/snapshot/retro_rows.h"
#include "lifecycle/pages/retro_tick.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/windows/epic/epic_retro_pane.h"
#include "lifecycle/windows/epic/report_card_text.h"
#include "record/project_store.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::waitUntil;

// The root model with the conversation views' services, and an epic entry
// of the ready epic "Checkout" built by each case.
class EpicRetroPaneTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    testing::ConversationViewFixture host{app.clock, app.hub, reading()};
    QUuid retroID = QUuid::createUuid();

    EpicEntry epic(bool card, bool conversation)
    {
        EpicEntry entry;
        entry.id = QUuid::createUuid();
        entry.title = "Checkout";
        entry.readyAt = now;
        if (card) {
            entry.reportCard = "## Went well\n\nThe basket held.";
            entry.reportCardAt = now;
        } else {
            entry.retroStanding = RetroState::stopped;
        }
        if (conversation)
            entry.retroConversationID = retroID;
        return entry;
    }
    std::shared_ptr<ConversationRuntime> goLive()
    {
        auto live = runtime("Retro · Checkout");
        Conversation record = live->record();
        record.id = retroID;
        live = std::make_shared<ConversationRuntime>(record, app.clock);
        model.shared().setConversations({live});
        return live;
    }
    static std::vector<QString> controls(const EpicRetroPane &pane)
    {
        std::vector<QString> found;
        for (QAbstractButton *button : pane.header()->findChildren<QAbstractButton *>())
            found.push_back(button->text());
        return found;
    }
    static QString line(const EpicRetroPane &pane)
    {
        auto *label = pane.findChild<QLabel *>(QStringLiteral("retroLine"));
        return label ? label->text() : QString();
    }
};

TEST_F(EpicRetroPaneTest, ControlsAndBodyFollowTheCardTheConversationAndWhetherItIsLive)
{
    struct Case {
        const char *label;
        bool card;
        bool conversation;
        bool live;
        std::vector<QString> controls;
        const char *body;
    };
    const Case cases[] = {
        {"nothing yet", false, false, false, {QStringLiteral("Start")}, "No retro has started for this epic."},
        {"conversation gone", false, true, false, {QStringLiteral("Start again")},
         "The retro's conversation is not in this app."},
        {"conversation live", false, true, true, {QStringLiteral("Start again")}, "conversation"},
        {"card, not live", true, true, false, {QStringLiteral("Act on it"), QStringLiteral("Tick off")}, "card"},
        {"card and live", true, true, true,
         {QStringLiteral("Conversation"), QStringLiteral("Act on it"), QStringLiteral("Tick off")}, "card"},
    };
    for (const Case &c : cases) {
        model.shared().setConversations({});
        if (c.live)
            goLive();
        EpicRetroPane pane(model, store, epic(c.card, c.conversation), &host.services);
        pane.resize(1000, 700);
        pane.show();
        EXPECT_EQ(controls(pane), c.controls) << c.label;
        const std::string body = c.body;
        EXPECT_EQ(pane.card() != nullptr, body == "card") << c.label;
        EXPECT_EQ(pane.embedded() != nullptr, body == "conversation") << c.label;
        if (body != "card" && body != "conversation") {
            EXPECT_EQ(line(pane), QString::fromStdString(body)) << c.label;
        }
        if (pane.startControl()) {
            EXPECT_EQ(pane.startControl()->toolTip(), QString::fromLatin1(EpicRetroPane::startHelp)) << c.label;
        }
        EXPECT_EQ(pane.header()->note()->text(), QString::fromStdString(RetroTexts::note(epic(c.card, false))))
            << c.label;
    }
}

TEST_F(EpicRetroPaneTest, ABusyConversationHoldsTheStartControlUntilItStops)
{
    auto live = goLive();
    EpicRetroPane pane(model, store, epic(false, true), &host.services);
    ASSERT_TRUE(pane.startControl());
    EXPECT_TRUE(pane.startControl()->isEnabled());
    live->setTurnID(std::string("turn-1"));
    ASSERT_TRUE(waitUntil([&] { return !pane.startControl()->isEnabled(); }));
    EXPECT_EQ(pane.startControl()->toolTip(), QStringLiteral("The retro is working"));
    live->setTurnID(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return pane.startControl()->isEnabled(); }));
    EXPECT_EQ(pane.startControl()->toolTip(), QString::fromLatin1(EpicRetroPane::startHelp));
}

TEST_F(EpicRetroPaneTest, AStartWithoutTheEngineSaysWhyNothingStarted)
{
    EpicRetroPane pane(model, store, epic(false, false), &host.services);
    pane.startControl()->click();
    ASSERT_TRUE(model.issue().has_value());
    EXPECT_EQ(*model.issue(), "The retro could not start: No project record is open.");
    EXPECT_FALSE(pane.starting());
    EXPECT_TRUE(pane.startControl()->isEnabled());
}

TEST_F(EpicRetroPaneTest, TheCardsActionsHandTheTitleOnUnchangedAndTurnTheTickOver)
{
    EpicEntry shown = epic(true, false);
    shown.title = "Bob's \u2018big\u2019 basket";
    const Epic record = addEpic("Checkout");
    shown.id = record.id;
    {
        Epic written = record;
        written.reportCard = shown.reportCard;
        change(written);
    }
    EpicRetroPane pane(model, store, shown, &host.services);
    auto *act = pane.header()->findChild<ProjectManagerCommand *>();
    ASSERT_TRUE(act);
    EXPECT_EQ(act->request(),
              QStringLiteral("Act on the report card of the epic \u2018Bob's \u2018big\u2019 basket\u2019 (read_record on "
                             "the epic shows it): make the changes to the project's setup it addresses to you, and say "
                             "in a few lines what you changed, and what you left and why."));
    ASSERT_TRUE(pane.tick());
    EXPECT_FALSE(pane.tick()->closed());
    pane.tick()->click();
    ASSERT_TRUE(waitUntil([&] { return testing::runTask(store->fetch<Epic>(record.id))->retroClosedAt.has_value(); }));

    shown.retroClosedAt = now;
    pane.setEpic(shown);
    ASSERT_TRUE(pane.tick()->closed());
    pane.tick()->click();
    ASSERT_TRUE(waitUntil([&] { return !testing::runTask(store->fetch<Epic>(record.id))->retroClosedAt.has_value(); }));
}

TEST_F(EpicRetroPaneTest, TheCardStaysAtMostItsWidthAtTheLeadingEdge)
{
    EpicRetroPane pane(model, store, epic(true, false), &host.services);
    auto *inset = pane.findChild<QWidget *>(QStringLiteral("cardInset"));
    ASSERT_TRUE(inset);
    for (const int width : {1400, 600}) {
        pane.resize(width, 600);
        pane.show();
        QCoreApplication::processEvents();
        EXPECT_LE(inset->width(), qRound(EpicRetroPane::cardWidth) + 1) << width;
        EXPECT_EQ(inset->x(), 0) << width;
        if (width < EpicRetroPane::cardWidth) {
            EXPECT_GE(inset->width(), width - 40) << width;
        }
    }
}

} // namespace
} // namespace quorl
