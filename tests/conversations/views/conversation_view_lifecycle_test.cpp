#include "app/conversations/conversation_commands.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/recording_actions.h"
#include "conversations/views/composer/conversation_composer.h"
#include "conversations/views/composer/conversation_input_region.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/prompts/conversation_delivery_recovery.h"
#include "conversations/views/prompts/conversation_green_light_prompt.h"
#include "conversations/views/prompts/conversation_questions_bar.h"
#include "conversations/views/prompts/conversation_review_prompt.h"
#include "core/json/state_json.h"
#include "core/scheduled/scheduled_message.h"
#include "platform/views/focused_values.h"
#include "record/project_store.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>

namespace quorl::testing {
namespace {

// Conversation views of role conversations over a real migrated record,
// open in the root model, whose page actions are recorded; the views' timers
// run on the record's manual clock and they hear the store's own
// announcements.
class ConversationViewLifecycleTest : public ViewFixture {
protected:
    ConversationViewFixture host{clock, hub, reading()};
    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
    Item story = addStory("Checkout");
    RoleConversation developerRow = addRoleConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                        story.id, minutesAgo(60));
    std::vector<std::unique_ptr<ConversationView>> views;

    ConversationViewLifecycleTest()
    {
        root().setRecord(store);
        root().pageActions = acting;
    }
    ~ConversationViewLifecycleTest() override { drop(); }

    // Closes every view once the loads it started have ended, so no read
    // of the record outlives the test.
    void drop()
    {
        for (const auto &view : views)
            EXPECT_TRUE(waitUntil([&] { return view->lifecycleLoadsEnded() == view->lifecycleLoads(); }));
        views.clear();
    }

    std::shared_ptr<ConversationRuntime> developer()
    {
        Conversation saved = conversation(ConversationRole::developer, subjectOf("story", story.id), minutesAgo(60),
                                          projectRoot.string());
        saved.id = developerRow.id;
        saved.title = "Checkout";
        return std::make_shared<ConversationRuntime>(saved, app.clock);
    }
    std::shared_ptr<ConversationRuntime> planner(const Item &plan)
    {
        const RoleConversation row =
            addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, plan.id, minutesAgo(30));
        Conversation saved =
            conversation(ConversationRole::planner, subjectOf("item", plan.id), minutesAgo(30), projectRoot.string());
        saved.id = row.id;
        return std::make_shared<ConversationRuntime>(saved, app.clock);
    }
    void addReview()
    {
        const Surface surface = addSurface("Staging site");
        const Show show = addShow(story.id, std::nullopt, surface.id, developerRow.id, minutesAgo(20));
        addInput(InputKind::look, show.id, minutesAgo(20));
    }
    void addAsked(const QUuid &conversation, const std::string &text)
    {
        const Question question = addQuestion(conversation, text, minutesAgo(10));
        addInput(InputKind::answer, question.id, minutesAgo(10));
    }

    ConversationView &make(std::shared_ptr<ConversationRuntime> runtime, ConversationViewOptions options = {})
    {
        // Announcements of the writes made so far are heard before the view
        // comes.
        QCoreApplication::processEvents();
        views.push_back(std::make_unique<ConversationView>(root(), std::move(runtime), host.services, std::move(options)));
        ConversationView &view = *views.back();
        view.resize(1100, 820);
        view.show();
        return view;
    }
    // Waits until the view's loads so far have all ended.
    static bool loaded(ConversationView &view, int loads)
    {
        const bool ended = waitUntil([&] { return view.lifecycleLoadsEnded() == loads; });
        QCoreApplication::processEvents();
        return ended && view.lifecycleLoads() == loads;
    }
    template<typename T>
    static std::vector<T *> shown(ConversationView &view)
    {
        std::vector<T *> found;
        for (T *widget : view.findChildren<T *>())
            if (widget->isVisibleTo(&view))
                found.push_back(widget);
        return found;
    }
};

TEST_F(ConversationViewLifecycleTest, FactsLoadEveryFiveSecondsAndAtEachRecordChangeUntilTheViewCloses)
{
    ConversationView &view = make(developer());
    ASSERT_TRUE(loaded(view, 1)) << "the first load comes when the view is shown";
    EXPECT_TRUE(shown<ConversationReviewPrompt>(view).empty());
    EXPECT_EQ(view.aura(), ConversationAuraState::idle);

    clock.advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(view.lifecycleLoads(), 1);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(view.lifecycleLoads(), 2);
    ASSERT_TRUE(loaded(view, 2));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(view.lifecycleLoads(), 3);
    ASSERT_TRUE(loaded(view, 3));

    hub.post(ProjectStore::didChange, nullptr);
    EXPECT_EQ(view.lifecycleLoads(), 4) << "one more load per announcement";
    ASSERT_TRUE(loaded(view, 4));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(view.lifecycleLoads(), 5) << "the loop keeps its own pace";

    // A review written to the record shows at the next announcement.
    addReview();
    ASSERT_TRUE(waitUntil([&] { return !shown<ConversationReviewPrompt>(view).empty(); }));
    EXPECT_EQ(view.aura(), ConversationAuraState::review);
    EXPECT_EQ(view.headerInputs().statusLabel, QStringLiteral("Ready for review"));
    EXPECT_EQ(view.headerInputs().state, ConversationHeaderState::waitingOnYou);

    const int before = view.lifecycleLoads();
    view.close();
    clock.advance(std::chrono::seconds(30));
    hub.post(ProjectStore::didChange, nullptr);
    EXPECT_EQ(view.lifecycleLoads(), before) << "a closed view loads nothing";
    drop();
    clock.advance(std::chrono::seconds(30));
    hub.post(ProjectStore::didChange, nullptr);
}

TEST_F(ConversationViewLifecycleTest, HostsThatShowQuestionsAndReviewThemselvesStillGetGreenLights)
{
    addReview();
    addAsked(developerRow.id, "Card or cash?");
    const Item plan = addItem("Plan");
    const Epic epic = addEpic("Payments", plan.id);
    addInput(InputKind::greenLight, epic.id, minutesAgo(5));
    const auto plannerRuntime = planner(plan);
    addAsked(plannerRuntime->id(), "Which region first?");

    struct Case {
        int hosting;
        bool review;
        bool questions;
    };
    for (const Case test : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(test.hosting);
        ConversationViewOptions options;
        options.hosting.rawValue = test.hosting;
        ConversationView &story = make(developer(), options);
        ConversationView &planning = make(plannerRuntime, options);
        ASSERT_TRUE(loaded(story, 1));
        ASSERT_TRUE(loaded(planning, 1));
        EXPECT_EQ(shown<ConversationReviewPrompt>(story).size(), test.review ? 1u : 0u);
        EXPECT_EQ(shown<ConversationQuestionsBar>(story).size(), test.questions ? 1u : 0u);
        EXPECT_EQ(shown<ConversationQuestionsBar>(planning).size(), test.questions ? 1u : 0u);
        EXPECT_EQ(shown<ConversationGreenLightPrompt>(planning).size(), 1u) << "green lights always show";
        // The review colours the conversation whether or not its prompt shows.
        EXPECT_EQ(story.aura(), ConversationAuraState::review);
        drop();
    }
}

TEST_F(ConversationViewLifecycleTest, WritingAVerdictSendsTheWordsToTheRecordInsteadOfTheAgent)
{
    addReview();
    const auto runtime = developer();
    ConversationView &view = make(runtime);
    ASSERT_TRUE(loaded(view, 1));
    ASSERT_TRUE(view.lifecycle().facts()->review);
    auto *placeholder = view.findChild<QLabel *>(QStringLiteral("placeholder"));
    auto *send = view.findChild<QPushButton *>(QStringLiteral("send"));
    auto *attach = view.findChild<QPushButton *>(QStringLiteral("attach"));
    EXPECT_EQ(placeholder->text(), QStringLiteral("Message the developer…"));
    EXPECT_EQ(send->text(), QStringLiteral("Send"));
    EXPECT_TRUE(attach->isEnabled());

    view.lifecycle().setWriting(InputVerdict::sentBack);
    QCoreApplication::processEvents();
    EXPECT_EQ(placeholder->text(), QStringLiteral("What should change?"));
    EXPECT_EQ(send->text(), QStringLiteral("Send back"));
    EXPECT_EQ(send->property("symbol").toString(), QStringLiteral("arrow.uturn.backward"));
    EXPECT_EQ(send->toolTip(), QStringLiteral("Writes your verdict and these words to the record"));
    EXPECT_FALSE(attach->isEnabled());
    EXPECT_FALSE(send->isEnabled()) << "no words yet";

    runtime->setDraft("  The total is wrong.\n");
    QCoreApplication::processEvents();
    ASSERT_TRUE(send->isEnabled());
    testing::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !view.lifecycle().sending(); }));
    ASSERT_EQ(acting->answers.size(), 1u);
    EXPECT_EQ(acting->answers[0].verdict, InputVerdict::sentBack);
    EXPECT_EQ(acting->answers[0].note, "The total is wrong.");
    EXPECT_EQ(runtime->draft(), "") << "the words went to the record";
    EXPECT_TRUE(runtime->outgoing().empty()) << "and nothing to the agent";

    view.lifecycle().setWriting(InputVerdict::redirect);
    QCoreApplication::processEvents();
    EXPECT_EQ(placeholder->text(), QStringLiteral("Which way instead?"));
    EXPECT_EQ(send->text(), QStringLiteral("Redirect"));
}

TEST_F(ConversationViewLifecycleTest, SendIsOfferedByTheRuleTheMenuReadsToo)
{
    struct Case {
        const char *name;
        bool preview;
        std::optional<InputVerdict> writing;
        std::function<void(ConversationRuntime &)> prepare;
        bool enabled;
    };
    Approval asked;
    asked.id = QUuid::createUuid();
    asked.questions = {JSONValue::makeObject({{"question", "Ship it?"}})};
    const std::vector<Case> cases{
        {"a draft", false, std::nullopt, [](ConversationRuntime &) {}, true},
        {"forking", false, std::nullopt, [](ConversationRuntime &r) { r.setForking(true); }, false},
        {"record to save", false, std::nullopt, [](ConversationRuntime &r) { r.setNeedsRecordSave(true); }, false},
        {"a question waits", false, InputVerdict::sentBack, [&](ConversationRuntime &r) { r.setApprovals({asked}); },
         false},
        {"a verdict's words", true, InputVerdict::sentBack, [](ConversationRuntime &) {}, true},
        {"a verdict without words", false, InputVerdict::sentBack, [](ConversationRuntime &r) { r.setDraft(" "); },
         false},
        {"a preview's draft", true, std::nullopt, [](ConversationRuntime &) {}, false},
        {"an empty draft", false, std::nullopt, [](ConversationRuntime &r) { r.setDraft(""); }, false},
        {"attachments being read", false, std::nullopt, [](ConversationRuntime &r) { r.setStagingAttachments(1); },
         false},
        {"a busy agent", false, std::nullopt, [](ConversationRuntime &r) { r.setDispatching({"m1"}); }, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = developer();
        runtime->setDraft("Words");
        test.prepare(*runtime);
        ConversationViewOptions options;
        options.preview = test.preview;
        ConversationView &view = make(runtime, options);
        view.lifecycle().setWriting(test.writing);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.inputRegion().composer().canSend(), test.enabled);
        EXPECT_EQ(view.findChild<QPushButton *>(QStringLiteral("send"))->isEnabled(), test.enabled);
        drop();
    }
}

TEST_F(ConversationViewLifecycleTest, TheHostDecidesWhatTheHeaderOffers)
{
    int dockPopOuts = 0, dockCloses = 0, hostPopOuts = 0, previewPopOuts = 0;
    struct Case {
        const char *name;
        std::function<void(ConversationViewOptions &)> prepare;
        int *popOut;
        bool close;
    };
    const std::vector<Case> cases{
        {"docked",
         [&](ConversationViewOptions &o) {
             o.dock = ConversationDock{[&] { ++dockPopOuts; }, [&] { ++dockCloses; }};
             o.detached = true;
         },
         &dockPopOuts, true},
        {"detached",
         [&](ConversationViewOptions &o) {
             o.detached = true;
             o.popOutAction = [&] { ++hostPopOuts; };
         },
         nullptr, false},
        {"host's own",
         [&](ConversationViewOptions &o) {
             o.popOutAction = [&] { ++hostPopOuts; };
             o.previewPopOut = [&] { ++previewPopOuts; };
         },
         &hostPopOuts, false},
        {"preview's", [&](ConversationViewOptions &o) { o.previewPopOut = [&] { ++previewPopOuts; }; },
         &previewPopOuts, false},
        {"nothing to open", [](ConversationViewOptions &) {}, nullptr, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ConversationViewOptions options;
        test.prepare(options);
        ConversationView &view = make(developer(), options);
        const ConversationHeader::Inputs inputs = view.headerInputs();
        EXPECT_EQ(inputs.docked, options.dock.has_value());
        ASSERT_EQ(bool(inputs.popOut), test.popOut != nullptr);
        EXPECT_EQ(bool(inputs.close), test.close);
        if (test.popOut) {
            const int before = *test.popOut;
            inputs.popOut();
            EXPECT_EQ(*test.popOut, before + 1);
        }
        if (test.close)
            inputs.close();
        drop();
    }
    EXPECT_EQ(dockCloses, 1);
}

TEST_F(ConversationViewLifecycleTest, TheComposerOffersRecoveryForUndeliveredMessagesButNotScheduledOnes)
{
    using State = OutgoingMessage::State;
    const ScheduledMessage scheduled =
        ScheduledMessage::create(QUuid::createUuid(), "At nine", "default", clock.now(), clock.now());
    root().shared().setScheduledMessages({scheduled});
    const auto runtime = developer();
    runtime->setOutgoing({{"M-1", "Sent", State::consumed, std::nullopt},
                          {"M-2", "Refused", State::rejected, std::nullopt},
                          {uppercaseUUID(scheduled.id), "At nine", State::unknown, std::nullopt},
                          {"M-3", "In doubt", State::unknown, std::nullopt}});
    runtime->setGalleryHoldingQuestions({"the coordinator", "the pattern checker"});
    ConversationView &view = make(runtime);
    QCoreApplication::processEvents();
    std::vector<std::string> cards;
    for (ConversationDeliveryRecovery *card : shown<ConversationDeliveryRecovery>(view))
        cards.push_back(card->input().id);
    EXPECT_EQ(cards, (std::vector<std::string>{"M-2", "M-3"}));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("heldQuestions"))->text(),
              QStringLiteral("2 questions waiting from the coordinator, the pattern checker. It gets to them once you "
                             "answer its question below."));

    // The scheduled message is gone from the schedule: its failure is now
    // this conversation's to recover.
    root().shared().setScheduledMessages({});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<ConversationDeliveryRecovery>(view).size(), 3u);
}

TEST_F(ConversationViewLifecycleTest, TheViewPublishesItsViewportAndCommandsForTheMenus)
{
    const auto runtime = developer();
    ConversationView &view = make(runtime);
    QCoreApplication::processEvents();
    const FocusedValues values = focusedValuesOf(view.window());
    EXPECT_EQ(values.transcriptViewport, &view.viewport());
    EXPECT_EQ(values.composerEditor, &view.editorHandle());
    ASSERT_TRUE(values.conversationCommands);
    EXPECT_EQ(values.conversationCommands->runtime, runtime);
    EXPECT_FALSE(values.conversationCommands->canSend());
    runtime->setDraft("Ship it");
    QCoreApplication::processEvents();
    EXPECT_TRUE(focusedValuesOf(view.window()).conversationCommands->canSend());
    EXPECT_EQ(&view.viewport(), &conversationViewport(*runtime)) << "the conversation's own viewport";
}

} // namespace
} // namespace quorl::testing
