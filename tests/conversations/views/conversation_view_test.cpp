#include "app/agent_client_fixture.h"
#include "app/agents/approval.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/fake_peer_script.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_view_rules.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer.h"
#include "conversations/views/composer/conversation_input_region.h"
#include "conversations/views/composer/conversation_schedule.h"
#include "conversations/views/conversation_history_sheet.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/inspector/conversation_inspector.h"
#include "conversations/views/inspector/conversation_inspector_open.h"
#include "conversations/views/inspector/conversation_inspector_picker.h"
#include "conversations/views/prompts/conversation_delivery_recovery.h"
#include "conversations/views/prompts/conversation_requests.h"
#include "conversations/views/prompts/question_prompt.h"
#include "conversations/views/transcript/transcript_navigation.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace quorl::testing {
namespace {

JSONValue claudeApproval(const std::string &id, const std::string &tool, JSONValue input)
{
    return notifyStep("approval/request", JSONValue::makeObject({{"conversationId", "$params.conversationId"},
                                                                 {"id", id},
                                                                 {"tool", tool},
                                                                 {"input", std::move(input)}}));
}

// A conversation view over a saved Claude conversation of a root model
// whose agent client talks to the fake bridge, a real child process; the
// model's clock is the manual one.
class ConversationViewTest : public AgentClientTest {
protected:
    FakePeerScript bridge{FakePeer::bridge};
    ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    std::shared_ptr<ConversationRuntime> runtime;
    std::unique_ptr<ConversationView> view;

    // Saved before the model is made, which lists it.
    Conversation saved(std::optional<std::string> session = std::nullopt)
    {
        Conversation conversation = save(Provider::claude);
        if (session) {
            conversation.sessionID = session;
            ConversationRepository(state / "quorl.sqlite").save(conversation);
        }
        return conversation;
    }
    AppModel &model()
    {
        if (!root) {
            usePeer(FakePeer::bridge, bridge);
            makeRoot();
        }
        return *root;
    }
    // A saved conversation's runtime in the model's list.
    std::shared_ptr<ConversationRuntime> listed(const Conversation &conversation)
    {
        model();
        if (auto found = AgentClientTest::runtime(conversation))
            return found;
        auto made = std::make_shared<ConversationRuntime>(conversation, clock);
        RuntimeList all = root->conversations();
        all.push_back(made);
        root->shared().setConversations(all);
        return made;
    }
    std::shared_ptr<ConversationRuntime> listed(std::optional<std::string> session)
    {
        return listed(saved(std::move(session)));
    }
    ConversationView &make(std::optional<std::string> session = std::nullopt)
    {
        runtime = listed(std::move(session));
        view = std::make_unique<ConversationView>(model(), runtime, host.services, ConversationViewOptions{});
        view->resize(1100, 820);
        view->show();
        settle();
        return *view;
    }
    void settle() { QCoreApplication::processEvents(); }
    // Drags the message box's handle by `by` (up is negative), in steps as
    // a person's pointer moves.
    void dragResizeHandle(double by)
    {
        QWidget *handle = named("resizeHandle");
        const QPointF start(handle->width() / 2.0, 4);
        const QPointF global = handle->mapToGlobal(start);
        QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &press);
        // Steps smaller than the drag distance start nothing.
        for (const double step : {by / 100, by / 3, by}) {
            const QPointF to = global + QPointF(0, step);
            QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
        }
        const QPointF end = global + QPointF(0, by);
        QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(end), end, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &release);
        settle();
    }
    // Entries are published a moment after they arrive.
    bool publishedUntil(const std::function<bool()> &done)
    {
        return waitUntil([&] {
            clock.advance(ConversationRuntime::publicationDelay);
            return done();
        });
    }
    template<typename T = QWidget>
    T *named(const char *name) const
    {
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *promptButton(const char *name) const
    {
        QWidget *prompt = view->inputRegion().requests().prompt();
        return prompt ? prompt->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
    QPlainTextEdit *editor() const { return view->inputRegion().composer().editor().textView(); }
    bool composerShown() const { return view->inputRegion().composer().isVisibleTo(view.get()); }
    QString transcriptText() const
    {
        return view->findChild<TranscriptView *>()->textView().toPlainText();
    }
};

TEST_F(ConversationViewTest, ATypedDraftGoesToTheAgentAndItsStreamedReplyShows)
{
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), claudeReply("Hello back.")));
    make();
    EXPECT_EQ(named<QLabel>("emptyTitle")->text(), QStringLiteral("Start a conversation"));
    EXPECT_TRUE(named<QLabel>("placeholder")->isVisibleTo(view.get()));
    EXPECT_EQ(named<QLabel>("placeholder")->text(), QStringLiteral("Message Claude…"));
    EXPECT_TRUE(view->inputRegion().composer().composing()) << "a live conversation writes in its editor";
    auto *send = named<QPushButton>("send");
    EXPECT_FALSE(send->isEnabled()) << "nothing to send yet";

    testing::keyClicks(editor(), QStringLiteral("Build the parser"));
    settle();
    EXPECT_EQ(runtime->draft(), "Build the parser");
    EXPECT_FALSE(named<QLabel>("placeholder")->isVisibleTo(view.get()));
    ASSERT_TRUE(send->isEnabled());
    testing::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(runtime->draft(), "");

    ASSERT_TRUE(publishedUntil([&] { return transcriptText().contains(QStringLiteral("Hello back.")); }))
        << transcriptText().toStdString() << runtime->error().value_or("no error") << [&] {
               std::string all;
               for (const JSONValue &message : bridge.received())
                   all += message.formatted() + "\n";
               return all;
           }();
    EXPECT_TRUE(transcriptText().contains(QStringLiteral("Build the parser")));
    EXPECT_EQ(bridge.onlyParams("turn/start")["text"], JSONValue("Build the parser"));
    EXPECT_TRUE(view->inputRegion().composer().composing()) << "the editor keeps the focus after Send";
}

// A role's agent whose opening the agent program refused (as it does
// without a sign-in) offers to start again: the opening goes once more, and
// the offer goes with the error.
TEST_F(ConversationViewTest, AnOpeningThatFailedOffersToStartAgainAndSendsItOnceMore)
{
    bridge.on("turn/start", FakeReaction::failure(-32000, "Not logged in · Please run /login"));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    make();
    auto *again = named<QPushButton>("startAgain");
    ASSERT_TRUE(again);
    model().sendOpening(*runtime, "# Your role: Project manager");
    ASSERT_TRUE(publishedUntil([&] { return again->isVisible(); })) << runtime->error().value_or("no error");
    EXPECT_TRUE(named<QLabel>("error")->text().contains(QStringLiteral("Not logged in")));

    testing::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 2; }));
    EXPECT_EQ(bridge.received("turn/start")[1]["params"]["text"], JSONValue("# Your role: Project manager"));
    ASSERT_TRUE(publishedUntil([&] { return !named<QWidget>("errorRow")->isVisible(); }));
    EXPECT_FALSE(again->isVisible());
}

// Start again that runs into the same failure, as a model service that
// refuses the account each time does: the error came back word for word and
// nothing on screen told that it had gone again. While it goes, the row says
// it starts again; once refused again, the error says it failed again.
TEST_F(ConversationViewTest, AStartAgainThatFailsTheSameWayShowsItWentAgain)
{
    bridge.on("turn/start", FakeReaction::failure(-32000, "Not logged in · Please run /login"));
    bridge.on("turn/start", FakeReaction::failure(-32000, "Not logged in · Please run /login"));
    make();
    auto *again = named<QPushButton>("startAgain");
    ASSERT_TRUE(again);
    model().sendOpening(*runtime, "# Your role: Project manager");
    ASSERT_TRUE(publishedUntil([&] { return again->isVisible(); })) << runtime->error().value_or("no error");
    auto *startingAgain = named<QWidget>("startingAgainRow");
    auto *failedAgain = named<QLabel>("failedAgain");
    ASSERT_TRUE(startingAgain && failedAgain);
    EXPECT_FALSE(startingAgain->isVisible());
    EXPECT_FALSE(failedAgain->isVisible()) << "it has not gone again yet";

    const std::string first = runtime->error().value_or("");
    testing::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(publishedUntil([&] { return startingAgain->isVisible(); })) << "the row tells that it starts again";
    EXPECT_FALSE(named<QWidget>("errorRow")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 2; }));
    ASSERT_TRUE(publishedUntil([&] { return again->isVisible(); })) << runtime->error().value_or("no error");
    EXPECT_EQ(runtime->error().value_or(""), first);
    EXPECT_FALSE(startingAgain->isVisible());
    EXPECT_TRUE(failedAgain->isVisible());
    EXPECT_EQ(failedAgain->text(), QStringLiteral("Started again; it failed the same way."));
}

// A turn the agent program ends with its own reason: the error says it, and
// "Show log" lays open the log line that Quorl wrote of it, with its time,
// even once the conversation took its first message's title; an error the
// log holds nothing behind offers no log.
TEST_F(ConversationViewTest, AFailedTurnsErrorShowsItsLogLineOnAsk)
{
    const std::string reason = "--dangerously-skip-permissions cannot be used with root/sudo privileges";
    bridge.on("turn/start",
              FakeReaction::reply(JSONValue::makeObject(),
                                  {notifyStep("session/ended", JSONValue::makeObject({{"conversationId",
                                                                                       "$params.conversationId"},
                                                                                      {"unfinished", true},
                                                                                      {"reason", reason}}))}));
    make();
    auto *showLog = named<QPushButton>("showLog");
    auto *logLine = named<QLabel>("errorLog");
    ASSERT_TRUE(showLog && logLine);
    EXPECT_FALSE(showLog->isVisible()) << "no error, no log";

    testing::keyClicks(editor(), QStringLiteral("Build the parser"));
    settle();
    testing::mouseClick(named<QPushButton>("send"), Qt::LeftButton);
    ASSERT_TRUE(publishedUntil([&] { return named<QWidget>("errorRow")->isVisible(); }))
        << runtime->error().value_or("no error");
    settle();
    EXPECT_TRUE(named<QLabel>("error")->text().contains(QString::fromStdString(reason)));
    EXPECT_FALSE(named<QPushButton>("startAgain")->isVisible()) << "the person's own message started nothing";
    ASSERT_TRUE(showLog->isVisible()) << root->log().tail(5);
    EXPECT_EQ(showLog->text(), QStringLiteral("Show log"));
    EXPECT_FALSE(logLine->isVisible());

    testing::mouseClick(showLog, Qt::LeftButton);
    EXPECT_TRUE(logLine->isVisible());
    EXPECT_EQ(showLog->text(), QStringLiteral("Hide log"));
    const QString logged = logLine->text();
    // The line names the conversation by the title it had when it was
    // logged: "New conversation", or the first message's title once that
    // was taken first.
    EXPECT_TRUE(logged.contains(QStringLiteral("Session ended with unfinished work ("))
                && logged.endsWith(QStringLiteral("): ") + QString::fromStdString(reason)))
        << logged.toStdString();
    EXPECT_FALSE(logged.startsWith(QStringLiteral("Session"))) << "the line starts with its time";
    EXPECT_TRUE(logLine->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    testing::mouseClick(showLog, Qt::LeftButton);
    EXPECT_FALSE(logLine->isVisible());
    EXPECT_EQ(showLog->text(), QStringLiteral("Show log"));

    root->log().record("Session error (Build the parser): Claude Code process exited with code 1", LogCategory::app);
    runtime->setError("Provider connection closed.");
    settle();
    EXPECT_FALSE(showLog->isVisible()) << "the log holds nothing behind this error";
    runtime->setError("Claude Code process exited with code 1");
    settle();
    EXPECT_TRUE(showLog->isVisible()) << "the latest line behind the error";
    testing::mouseClick(showLog, Qt::LeftButton);
    EXPECT_TRUE(logLine->text().endsWith(QStringLiteral("(Build the parser): Claude Code process exited with code 1")))
        << logLine->text().toStdString();
    runtime->setError(std::nullopt);
    settle();
    EXPECT_FALSE(logLine->isVisible());
}

// An agent's message reaches these rows as it came; one of megabytes,
// wrapped whole in a label, held the window for seconds at each layout.
TEST_F(ConversationViewTest, AnAgentsMessageOfMegabytesShowsItsBeginningInItsRow)
{
    make();
    const std::string huge = "Provider failed: " + std::string(2'000'000, 'x');
    runtime->setError(huge);
    runtime->setNotice(huge);
    settle();
    for (const char *row : {"error", "notice"}) {
        SCOPED_TRACE(row);
        const QString shown = named<QLabel>(row)->text();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Provider failed: xxx")));
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_LT(shown.size(), 1000);
    }
}

TEST_F(ConversationViewTest, AnApprovalIsAnsweredInPlaceWithItsButtonsHeldUntilTheAnswerEnds)
{
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                      {claudeState("requires_action"),
                                                       claudeApproval("approval-1", "Bash",
                                                                      JSONValue::makeObject({{"command", "npm test"}}))}));
    bridge.on("approval/respond", FakeReaction::reply(JSONValue::makeObject({{"ok", true}})));
    make();
    runtime->setDraft("Run the tests");
    settle();
    view->inputRegion().composer().send();
    ASSERT_TRUE(waitUntil([&] { return promptButton("allowOnce") != nullptr; }));
    EXPECT_EQ(view->aura(), ConversationAuraState::needsAnswer);
    EXPECT_EQ(view->headerInputs().state, ConversationHeaderState::question);
    EXPECT_TRUE(composerShown()) << "an approval without questions leaves the composer in place";

    QPushButton *allow = promptButton("allowOnce");
    ASSERT_TRUE(allow->isEnabled());
    testing::mouseClick(allow, Qt::LeftButton);
    settle();
    if (!runtime->approvals().empty()) {
        // Still waiting for the bridge: no second answer can be given.
        for (const char *name : {"allowOnce", "decline"}) {
            if (QPushButton *button = promptButton(name)) {
                EXPECT_FALSE(button->isEnabled()) << name;
            }
        }
    }
    ASSERT_TRUE(waitUntil([&] { return runtime->approvals().empty(); }));
    EXPECT_EQ(bridge.onlyParams("approval/respond"),
              JSONValue::makeObject({{"id", "approval-1"}, {"allow", true}, {"answers", JSONValue::makeObject()}}));
    settle();
    EXPECT_EQ(view->inputRegion().requests().prompt(), nullptr);
}

TEST_F(ConversationViewTest, AQuestionTakesTheComposersPlaceAndIsAnsweredByKeyAndSubmit)
{
    const JSONValue question = JSONValue::makeObject(
        {{"question", "Which database?"},
         {"header", "Storage"},
         {"options", JSONValue::makeArray({JSONValue::makeObject({{"label", "Postgres"}}),
                                           JSONValue::makeObject({{"label", "SQLite"}})})}});
    bridge.on("turn/start",
                    FakeReaction::reply(JSONValue::makeObject(),
                                        {claudeApproval("approval-2", "AskUserQuestion",
                                                        JSONValue::makeObject(
                                                            {{"questions", JSONValue::makeArray({question})}}))}));
    bridge.on("approval/respond", FakeReaction::reply(JSONValue::makeObject({{"ok", true}})));
    make();
    view->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(view.get()));
    editor()->setFocus();
    runtime->setDraft("Set up storage");
    settle();
    view->inputRegion().composer().send();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QuestionPrompt *>(view->inputRegion().requests().prompt()); }));
    settle();
    EXPECT_FALSE(composerShown());
    EXPECT_FALSE(named<QPushButton>("send")->isEnabled() && named<QPushButton>("send")->isVisibleTo(view.get()));
    EXPECT_GE(named("transcriptColumn")->minimumHeight(), 140);

    // The question took the keyboard from the message box it replaced, so
    // the person's next key answers it.
    auto *prompt = qobject_cast<QuestionPrompt *>(view->inputRegion().requests().prompt());
    const auto holdsKeyboard = [prompt] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == prompt || prompt->isAncestorOf(focus));
    };
    ASSERT_TRUE(waitUntil(holdsKeyboard));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_2);
    // The card is drawn again from the stored draft once the change is done.
    QPushButton *submit = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        submit = promptButton("submit");
        return submit && submit->isEnabled();
    }));
    testing::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return runtime->approvals().empty(); }));
    const JSONValue answered = bridge.onlyParams("approval/respond");
    EXPECT_EQ(answered["allow"], JSONValue(true));
    EXPECT_EQ(answered["answers"]["Which database?"], JSONValue("SQLite"));
    settle();
    EXPECT_TRUE(composerShown());
    EXPECT_EQ(named("transcriptColumn")->minimumHeight(), ConversationViewRules::transcriptMinimumHeight);
}

// A question already asked when the conversation opens holds the message
// box's place from the start, and so the keyboard.
TEST_F(ConversationViewTest, AQuestionShowingWhenTheConversationOpensHasTheKeyboard)
{
    runtime = listed(std::nullopt);
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = JSONValue("approval-1");
    approval.title = "AskUserQuestion";
    approval.questions = {JSONValue::makeObject(
        {{"question", "Which database?"},
         {"header", "Storage"},
         {"options", JSONValue::makeArray({JSONValue::makeObject({{"label", "Postgres"}}),
                                           JSONValue::makeObject({{"label", "SQLite"}})})}})};
    runtime->setApprovals({approval});
    view = std::make_unique<ConversationView>(model(), runtime, host.services, ConversationViewOptions{});
    view->resize(1100, 820);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(view.get()));
    settle();
    auto *prompt = qobject_cast<QuestionPrompt *>(view->inputRegion().requests().prompt());
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(composerShown());
    ASSERT_TRUE(waitUntil([prompt] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == prompt || prompt->isAncestorOf(focus));
    }));
}

// Counts the paints of every widget under a view, the caret's own editor
// aside.
class PaintCounter final : public QObject {
public:
    PaintCounter(QWidget &view, QWidget *caret) : m_caret(caret)
    {
        view.installEventFilter(this);
        for (QWidget *child : view.findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    std::map<std::string, int> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget != m_caret
            && !(m_caret && m_caret->isAncestorOf(widget)))
            ++painted[widget->metaObject()->className() + std::string(":") + widget->objectName().toStdString()];
        return false;
    }

private:
    QWidget *m_caret;
};

// An idle conversation's refreshes change nothing, so they draw nothing.
TEST_F(ConversationViewTest, AnIdleConversationRepaintsNothingOnItsRefreshes)
{
    make();
    ASSERT_TRUE(waitUntil([&] { return view->lifecycleLoadsEnded() >= 1; }));
    for (int turn = 0; turn < 10; ++turn)
        settle();
    PaintCounter counter(*view, editor());
    const int loads = view->lifecycleLoadsEnded();
    for (int round = 1; round <= 3; ++round) {
        clock.advance(ConversationView::lifecycleInterval);
        ASSERT_TRUE(waitUntil([&] { return view->lifecycleLoadsEnded() >= loads + round; }));
        for (int turn = 0; turn < 5; ++turn)
            settle();
    }
    EXPECT_EQ(counter.painted, (std::map<std::string, int>{}));
}

TEST_F(ConversationViewTest, StopInterruptsTheRunningTurn)
{
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), {claudeState("running")}));
    make();
    auto *stop = named<QPushButton>("stop");
    EXPECT_FALSE(stop->isVisibleTo(view.get()));
    runtime->setDraft("Refactor everything");
    view->inputRegion().composer().send();
    ASSERT_TRUE(waitUntil([&] { return runtime->claudeActivity().working(); }));
    settle();
    ASSERT_TRUE(stop->isVisibleTo(view.get()));
    // The send row reads: schedule, key hint, Stop, Send.
    QWidget *sendRow = named("sendRow");
    const auto leftOf = [&](QWidget *widget) { return widget->mapTo(sendRow, QPoint(0, 0)).x(); };
    auto *schedule = sendRow->findChild<ConversationScheduleButton *>();
    ASSERT_NE(schedule, nullptr);
    EXPECT_LT(leftOf(schedule), leftOf(named("keyHint")));
    EXPECT_LT(leftOf(named("keyHint")), leftOf(stop));
    EXPECT_LT(leftOf(stop), leftOf(named("send")));
    EXPECT_TRUE(named("busyHint")->isVisibleTo(view.get()));
    EXPECT_TRUE(view->aura() == ConversationAuraState::working);
    EXPECT_TRUE(view->inputRegion().edge()->findChild<QWidget *>(QStringLiteral("glow"))->isVisibleTo(view.get()));

    const int revision = runtime->stopRevision;
    testing::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(runtime->cancelRequested);
    EXPECT_EQ(runtime->stopRevision, revision + 1);
    ASSERT_TRUE(waitUntil([&] { return !bridge.received("turn/interrupt").empty(); }));
    EXPECT_EQ(bridge.onlyParams("turn/interrupt")["conversationId"], JSONValue(uppercaseUUID(runtime->id())));
}

// From the message, Tab walks the composer's controls: the clock that
// schedules the draft is one of them, reached before Send and opened with
// Space. The provider's pill only names the conversation's agent and takes
// no stop.
TEST_F(ConversationViewTest, TabReachesTheScheduleButtonBeforeSendAndSpaceOpensIt)
{
    make();
    view->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(view.get()));
    editor()->setFocus(Qt::TabFocusReason);
    editor()->insertPlainText(QStringLiteral("Refactor everything"));
    settle();
    auto *schedule = named<QPushButton>("schedule");
    ASSERT_TRUE(schedule);
    ASSERT_TRUE(schedule->isEnabled()) << "a written draft can be scheduled";
    std::vector<QWidget *> reached;
    QWidget *at = editor();
    for (int press = 0; press < 12 && at != named("send"); ++press) {
        testing::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        ASSERT_TRUE(at) << "Tab leaves the keyboard on nothing after " << reached.size() << " stops";
        reached.push_back(at);
    }
    ASSERT_EQ(at, named("send"));
    EXPECT_NE(std::find(reached.begin(), reached.end(), schedule), reached.end());
    EXPECT_EQ(std::find(reached.begin(), reached.end(), named("providerPill")), reached.end());

    auto *owner = qobject_cast<ConversationScheduleButton *>(schedule->parentWidget());
    ASSERT_TRUE(owner);
    schedule->setFocus(Qt::TabFocusReason);
    testing::keyClick(schedule, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return owner->showing(); }));
}

TEST_F(ConversationViewTest, TheHandleResizesTheEditorWithinItsLimitsAndASecondDragStartsWhereTheFirstLeft)
{
    make();
    QWidget *handle = named("resizeHandle");
    ConversationComposer &composer = view->inputRegion().composer();
    const auto drag = [this](double by) { dragResizeHandle(by); };
    EXPECT_EQ(composer.editorHeight(), 62);
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Drag to resize the message box"));
    drag(-300);
    EXPECT_EQ(composer.editorHeight(), 240);
    EXPECT_EQ(composer.editor().height(), 240);
    EXPECT_FALSE(composer.resizeStart());
    drag(100);
    EXPECT_EQ(composer.editorHeight(), 140) << "the second drag starts at 240";
    drag(5);
    EXPECT_EQ(composer.editorHeight(), 140) << "a move shorter than the drag distance is no drag";
    drag(400);
    EXPECT_EQ(composer.editorHeight(), 44);
}

// The Latest button keeps to the transcript's bottom corner whatever
// changes the transcript's room inside the window: the message box growing
// or shrinking under it, the inspector opening beside it.
TEST_F(ConversationViewTest, TheLatestButtonStaysInTheTranscriptsCornerAsItsRoomChanges)
{
    make();
    view->viewport().setCanJumpToLatest(true);
    settle();
    auto *latest = view->findChild<TranscriptNavigation *>();
    ASSERT_NE(latest, nullptr);
    ASSERT_TRUE(latest->isVisible());
    const auto inItsCorner = [latest] {
        const QRect room = latest->parentWidget()->rect();
        return latest->geometry().bottomRight() == room.bottomRight() - QPoint(12, 12);
    };
    EXPECT_TRUE(inItsCorner());
    for (const double by : {-200.0, 150.0}) {
        dragResizeHandle(by);
        EXPECT_TRUE(inItsCorner()) << "after the message box moved by " << by;
    }
    view->setInspectorTab(ConversationInspectorTab::files);
    settle();
    EXPECT_TRUE(inItsCorner()) << "with the inspector open";
}

// A view held at a small size (a docked conversation in a short window)
// with an error and a delivery card above the composer, its controls
// wrapped by a long model name: the transcript gives way, never the message
// box, so the send row stays inside it; the empty state hides rather than
// show cut or squeezed lines.
TEST_F(ConversationViewTest, ASmallViewShrinksTheTranscriptBeforeTheMessageBox)
{
    ConversationView &shown = make();
    runtime->setModels({{"claude-opus-4", "Opus"}, {"claude-sonnet-4-5", "Sonnet 4.5 with a much longer name"}});
    runtime->setModel("claude-sonnet-4-5");
    runtime->setEffort("high");
    runtime->setError("Claude disconnected with unfinished work. Delivery may be unconfirmed.");
    runtime->setOutgoing({{"M-1", "# Your role: Project manager", OutgoingMessage::State::unknown, std::nullopt}});
    QWidget card;
    shown.setParent(&card);
    // The fixture owns the view; the card only holds it.
    const auto giveBack = qScopeGuard([&] { shown.setParent(nullptr); });
    shown.setGeometry(0, 0, 440, 590);
    card.resize(440, 590);
    card.show();
    for (int turn = 0; turn < 3; ++turn)
        settle();

    auto *box = shown.findChild<QWidget *>(QStringLiteral("messageBox"));
    auto *send = shown.findChild<QPushButton *>(QStringLiteral("send"));
    ASSERT_TRUE(box && send);
    const QRect sendInBox(send->mapTo(box, QPoint(0, 0)), send->size());
    EXPECT_TRUE(box->rect().contains(sendInBox)) << "send at " << sendInBox.y() << "+" << sendInBox.height()
                                                 << " in a box " << box->height() << " high";
    auto *empty = shown.findChild<QWidget *>(QStringLiteral("emptyState"));
    auto *title = shown.findChild<QWidget *>(QStringLiteral("emptyTitle"));
    auto *detail = shown.findChild<QWidget *>(QStringLiteral("emptyDetail"));
    ASSERT_TRUE(empty && title && detail);
    EXPECT_LT(empty->height(), empty->sizeHint().height()) << "the transcript gave way";
    EXPECT_FALSE(title->isVisible()) << "the empty state is not cut or squeezed";
    EXPECT_GE(detail->y(), title->y() + title->height());

    // With room again it shows whole in the middle.
    card.resize(440, 900);
    shown.setGeometry(0, 0, 440, 900);
    for (int turn = 0; turn < 3; ++turn)
        settle();
    EXPECT_TRUE(title->isVisible());
    EXPECT_GE(empty->height(), empty->sizeHint().height());
}

// The same with a transcript to show, at the width of the project
// manager's docked card: the delivery card puts its buttons under its text,
// so its short lines show whole within their line limits.
TEST_F(ConversationViewTest, ANarrowViewShowsTheDeliveryCardsLinesWhole)
{
    ConversationView &shown = make();
    runtime->setError("Claude disconnected with unfinished work. Delivery may be unconfirmed.");
    runtime->setOutgoing({{"M-1", "# Your role: Project manager", OutgoingMessage::State::unknown, std::nullopt}});
    runtime->replace({TranscriptEntry::message("E-1", "user", "# Your role: Project manager")});
    QWidget card;
    shown.setParent(&card);
    const auto giveBack = qScopeGuard([&] { shown.setParent(nullptr); });
    for (const int width : {480, 900}) {
        shown.setGeometry(0, 0, width, 700);
        card.resize(width, 700);
        card.show();
        for (int turn = 0; turn < 3; ++turn)
            settle();
        auto *delivery = shown.findChild<QWidget *>(QStringLiteral("deliveryRecovery"));
        ASSERT_TRUE(delivery);
        for (const char *name : {"title", "text", "explanation"}) {
            auto *label = delivery->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_TRUE(label) << name;
            const int needed = label->heightForWidth(label->width());
            EXPECT_LE(needed, label->maximumHeight()) << name << " wraps past its limit at " << width << ": " << needed << " > " << label->maximumHeight();
            EXPECT_GE(label->height(), needed) << name << " is cut at " << width;
        }
        auto *text = delivery->findChild<QLabel *>(QStringLiteral("title"));
        auto *dismiss = delivery->findChild<QPushButton *>(QStringLiteral("dismiss"));
        ASSERT_TRUE(text && dismiss);
        const bool below = dismiss->mapTo(delivery, QPoint(0, 0)).y() > text->mapTo(delivery, QPoint(0, 0)).y();
        EXPECT_EQ(below, width < ConversationDeliveryRecovery::buttonsBesideWidth) << width;
    }
}

TEST_F(ConversationViewTest, APreviewNeverLoadsHistoryWhileALiveViewLoadsItOnce)
{
    const auto sample = listed("S1");
    ConversationViewOptions options;
    options.preview = true;
    ConversationView preview(model(), sample, host.services, options);
    preview.show();
    settle();
    EXPECT_FALSE(sample->loadingHistory());
    EXPECT_EQ(preview.findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("Start a conversation"));
    EXPECT_FALSE(preview.findChild<QWidget *>(QStringLiteral("reloadHistory")));
    EXPECT_FALSE(preview.findChild<QPushButton *>(QStringLiteral("stop"))->isEnabled());

    make("S1");
    EXPECT_TRUE(runtime->loadingHistory());
    EXPECT_EQ(named<QLabel>("emptyTitle")->text(), QStringLiteral("Loading conversation…"));
    ASSERT_TRUE(waitUntil([&] { return !runtime->loadingHistory(); }));
    settle();
    EXPECT_EQ(bridge.received("account/read").size(), 1u) << "only the live view refreshed";

    runtime->setHistoryIssue("The saved history could not be read.");
    settle();
    EXPECT_TRUE(named("historyBanner")->isVisibleTo(view.get()));
    EXPECT_EQ(named<QLabel>("emptyTitle")->text(), QStringLiteral("History unavailable"));
    testing::mouseClick(named<QPushButton>("reloadHistory"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bridge.received("account/read").size() == 2; }));
}

TEST_F(ConversationViewTest, AnEmbeddedPaneLoadsOnlyAMissingHistoryAndGivesAnotherConversationAFreshView)
{
    struct Case {
        const char *name;
        std::optional<std::string> session;
        bool entries;
        std::size_t refreshes;
    };
    std::size_t seen = 0;
    for (const Case &test : {Case{"entries", "S1", true, 0}, Case{"no session", std::nullopt, false, 0},
                             Case{"empty with a session", "S2", false, 1}}) {
        SCOPED_TRACE(test.name);
        const auto shown = listed(test.session);
        if (test.entries) {
            TranscriptEntry done;
            done.id = "e1";
            done.role = "Assistant";
            done.text = "Done.";
            shown->replace({done});
        }
        EmbeddedConversation pane(model(), shown, EmbeddedPopOut::alone(), host.services);
        pane.show();
        settle();
        ASSERT_TRUE(waitUntil([&] { return !shown->loadingHistory(); }));
        settle();
        const std::size_t refreshes = bridge.received("account/read").size();
        EXPECT_EQ(refreshes - seen, test.refreshes);
        seen = refreshes;
    }

    const auto first = listed(std::nullopt);
    int popped = 0;
    EmbeddedConversation pane(model(), first, EmbeddedPopOut::preview([&] { ++popped; }), host.services);
    pane.show();
    settle();
    // Guarded: a view the pane replaces is deleted, and its address may be
    // given to the next one.
    const QPointer<ConversationView> view(&pane.view());
    view->inputRegion().composer().resizeDragged(-100);
    ASSERT_TRUE(view->headerInputs().popOut);
    view->headerInputs().popOut();
    EXPECT_EQ(popped, 1);
    EXPECT_TRUE(host.windows.empty()) << "the host's action is all that happens";

    pane.setRuntime(first);
    EXPECT_EQ(&pane.view(), view.data()) << "the same conversation keeps its view";
    const auto second = listed("S3");
    pane.setRuntime(second);
    EXPECT_TRUE(!view || view.data() != &pane.view()) << "another conversation gets a view of its own";
    EXPECT_EQ(pane.view().runtime(), second);
    EXPECT_EQ(pane.view().inputRegion().composer().editorHeight(), 62);
    EXPECT_FALSE(pane.view().historySelection());
    ASSERT_TRUE(waitUntil([&] { return !second->loadingHistory(); }));
    settle();
    EXPECT_EQ(bridge.received("account/read").size(), seen + 1) << "the new conversation's history loads";

    EmbeddedConversation alone(model(), first, EmbeddedPopOut::alone(), host.services);
    alone.show();
    settle();
    alone.view().headerInputs().popOut();
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows[0].first, first->id());
    EXPECT_FALSE(host.windows[0].second) << "the conversation window opens without sample content";
}

TEST_F(ConversationViewTest, TheHeadersPickerOpensSwitchesAndClosesTheInspectorAndAChosenPointOpensItsSheet)
{
    const auto sample = listed("S1");
    ConversationViewOptions options;
    options.preview = true;
    options.inspector = ConversationInspectorTab::details;
    ConversationView shown(model(), sample, host.services, options);
    shown.resize(1100, 820);
    shown.show();
    settle();
    ASSERT_NE(shown.inspector(), nullptr);
    EXPECT_EQ(shown.inspector()->tab(), ConversationInspectorTab::details);
    EXPECT_TRUE(ConversationInspectorOpen::value(shown));
    auto *picker = shown.findChild<ConversationInspectorPicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selection(), ConversationInspectorTab::details);

    picker->click(ConversationInspectorTab::claude);
    ASSERT_NE(shown.inspector(), nullptr);
    EXPECT_EQ(shown.inspector()->tab(), ConversationInspectorTab::claude);
    picker->click(ConversationInspectorTab::claude);
    EXPECT_EQ(shown.inspector(), nullptr);
    EXPECT_EQ(shown.inspectorTab(), std::nullopt);
    EXPECT_FALSE(ConversationInspectorOpen::value(shown));

    // A docked conversation has neither picker nor column.
    ConversationViewOptions docked;
    docked.preview = true;
    docked.inspector = ConversationInspectorTab::files;
    docked.dock = ConversationDock{};
    ConversationView inDock(model(), sample, host.services, docked);
    EXPECT_EQ(inDock.inspector(), nullptr);
    EXPECT_EQ(inDock.findChild<ConversationInspectorPicker *>(), nullptr);

    TranscriptEntry saved;
    saved.id = "a";
    saved.role = "Assistant";
    saved.text = "said a";
    saved.checkpoint = TranscriptCheckpoint{"M2", "M1", TranscriptCheckpoint::Unit::message};
    sample->replace({saved});
    sample->setHistoryActionError("An older failure.");
    sample->setForkError("An older fork failure.");
    shown.chooseHistoryAction(saved, ConversationHistoryAction::rollback);
    EXPECT_EQ(sample->historyActionError(), std::nullopt);
    EXPECT_EQ(sample->forkError(), std::nullopt);
    ASSERT_NE(shown.historySheet(), nullptr);
    ASSERT_TRUE(shown.historySelection());
    EXPECT_EQ(shown.historySheet()->findChild<QPushButton *>(QStringLiteral("confirm"))->text(),
              QStringLiteral("Roll back sample"));
    shown.historySheet()->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(shown.historySelection());

    // An entry without a saved point opens nothing.
    TranscriptEntry live = saved;
    live.checkpoint.reset();
    shown.chooseHistoryAction(live, ConversationHistoryAction::fork);
    EXPECT_FALSE(shown.historySelection());
}

} // namespace
} // namespace quorl::testing
