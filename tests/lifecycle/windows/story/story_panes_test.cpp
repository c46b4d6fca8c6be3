#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/recording_actions.h"
#include "conversations/views/conversation_split.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/story/story_detail_pane.h"
#include "lifecycle/windows/story/story_popout.h"
#include "lifecycle/windows/story/story_record_pane.h"
#include "record/project_store.h"
#include "record/types/gate_run.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/focus_ring_shown.h"
#include "support/views/markup_shown.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/words_field.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::waitUntil;

// A real record with the story "Checkout", the root model with recording
// page actions, and the conversation views' services.
class StoryPanesTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    std::shared_ptr<testing::RecordingActions> actions = std::make_shared<testing::RecordingActions>();
    testing::ConversationViewFixture host{app.clock, app.hub, reading()};
    QSettings defaults{QString::fromStdString((projectRoot / "defaults.conf").string()), QSettings::IniFormat};
    Item checkout = addStory("Checkout");

    void SetUp() override { model.pageActions = actions; }

    WorkSnapshot snapshot() { return testing::runTask(WorkSnapshot::load(store, now, std::nullopt)); }
    StoryEntry entry(const WorkSnapshot &shown, StoryColumn column = StoryColumn::unallocated)
    {
        StoryEntry story = *shown.story(checkout.id);
        story.column = column;
        return story;
    }
    // A developer conversation about the story, in the shared list.
    void converse(ConversationRole role = ConversationRole::developer)
    {
        const Conversation record =
            conversation(role, testing::subjectOf("story", checkout.id), now, projectRoot.string());
        model.shared().setConversations({std::make_shared<ConversationRuntime>(record, app.clock)});
    }
    static bool enabled(QPushButton *button) { return button && button->isEnabled(); }
    static std::vector<QString> issueLines(QWidget &pane, const char *section)
    {
        std::vector<QString> lines;
        if (auto *block = pane.findChild<QWidget *>(QString::fromLatin1(section)))
            for (QLabel *line : block->findChildren<QLabel *>(QStringLiteral("readIssue")))
                lines.push_back(line->text());
        return lines;
    }
};

TEST_F(StoryPanesTest, AFailedReadSaysSoInItsSectionAndTheOtherReadsStillRun)
{
    const WorkSnapshot first = snapshot();
    StoryRecordPane pane(store, {}, std::make_shared<const WorkSnapshot>(first), entry(first), {}, {});
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    EXPECT_TRUE(pane.row().has_value());
    EXPECT_TRUE(issueLines(pane, "openQuestions").empty());
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("openQuestions")));

    // An equal snapshot reads nothing again.
    pane.setSnapshot(std::make_shared<const WorkSnapshot>(first), entry(first));
    EXPECT_FALSE(pane.loading());

    testing::runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TABLE questions"); }));
    WorkSnapshot later = first;
    later.now = first.now + std::chrono::seconds(1);
    pane.setSnapshot(std::make_shared<const WorkSnapshot>(later), entry(later));
    // The values read before stay on screen until the new reads replace them.
    EXPECT_TRUE(pane.loading());
    EXPECT_TRUE(pane.row().has_value());
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    EXPECT_EQ(issueLines(pane, "openQuestions").size(), 1u);
    EXPECT_FALSE(issueLines(pane, "openQuestions")[0].isEmpty());
    EXPECT_TRUE(pane.row().has_value());
    EXPECT_TRUE(issueLines(pane, "lastDay").empty());
}

// The story gate's section showed only its tests' times ("greeting —")
// while the developer was told the gate was green.
TEST_F(StoryPanesTest, TheStoryGateSectionSaysHowItsLatestRunWent)
{
    const WorkSnapshot first = snapshot();
    StoryRecordPane before(store, {}, std::make_shared<const WorkSnapshot>(first), entry(first, StoryColumn::inProgress),
                           {}, {});
    ASSERT_TRUE(waitUntil([&] { return !before.loading(); }));
    EXPECT_FALSE(before.findChild<QLabel *>(QStringLiteral("gateLast"))) << "no run yet";

    add(GateRun(GateKind::story, checkout.id, "abc1234def", GateRequester::developer, now, now, GateResult::green));
    StoryRecordPane after(store, {}, std::make_shared<const WorkSnapshot>(first), entry(first, StoryColumn::inProgress),
                          {}, {});
    ASSERT_TRUE(waitUntil([&] { return !after.loading(); }));
    auto *gate = after.findChild<QWidget *>(QStringLiteral("storyGate"));
    ASSERT_TRUE(gate);
    auto *last = gate->findChild<QLabel *>(QStringLiteral("gateLast"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), QStringLiteral("Last run: green on abc1234"));
}

TEST_F(StoryPanesTest, AFailedStartOffersBothButtonsAgainWithTheIssue)
{
    actions->holding = true;
    actions->refusal = "The story has no brief.";
    const WorkSnapshot shown = snapshot();
    int started = 0;
    StoryDetailPane pane(
        model, store, std::make_shared<const WorkSnapshot>(shown), entry(shown), [](const std::string &) {}, false,
        [&] { ++started; }, EmbeddedPopOut::alone(), &host.services);
    StoryRecordPane *record = pane.recordPane();
    ASSERT_TRUE(record);
    ASSERT_TRUE(enabled(record->startButton()));
    record->startButton()->click();
    record->startButton()->click();
    EXPECT_FALSE(enabled(record->startButton()));
    EXPECT_FALSE(enabled(record->digDeeperButton()));
    actions->release();
    ASSERT_TRUE(waitUntil([&] { return model.issue().has_value(); }));
    EXPECT_EQ(*model.issue(), "\u2018Checkout\u2019 could not start: The story has no brief.");
    EXPECT_EQ(actions->starts, std::vector<QUuid>{checkout.id});
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(enabled(record->startButton()));
    EXPECT_TRUE(enabled(record->digDeeperButton()));
}

TEST_F(StoryPanesTest, AStartThatSucceedsRunsStartedOnce)
{
    const WorkSnapshot shown = snapshot();
    int started = 0;
    StoryDetailPane pane(
        model, store, std::make_shared<const WorkSnapshot>(shown), entry(shown), {}, true, [&] { ++started; },
        EmbeddedPopOut::alone(), &host.services);
    ASSERT_TRUE(pane.recordPane() && pane.recordPane()->startButton());
    EXPECT_FALSE(pane.recordPane()->digDeeperButton());
    pane.recordPane()->pressStart();
    ASSERT_TRUE(waitUntil([&] { return started > 0; }));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(model.issue().has_value());
}

TEST_F(StoryPanesTest, AnInputOpensInTheDecisionWindowOnlyWithAProjectFolder)
{
    const QUuid input = QUuid::createUuid();
    StoryDetailPane::openInput(model, &host.services, input);
    EXPECT_TRUE(host.decisions.empty());
    AppModel *session = model.openSession(app.makeProject("shop"));
    ASSERT_TRUE(session && session->project());
    StoryDetailPane::openInput(*session, &host.services, input);
    ASSERT_EQ(host.decisions.size(), 1u);
    EXPECT_EQ(host.decisions[0].project, session->project()->string());
    EXPECT_EQ(host.decisions[0].input, input);
}

TEST_F(StoryPanesTest, TheDetailPaneShowsTheConversationOrTheRecordWithItsActions)
{
    struct Case {
        const char *name;
        bool asked;
        bool conversing;
        StoryColumn column;
        bool conversationShown;
        bool startOffered;
    };
    const std::vector<Case> cases = {
        {"asked and found", true, true, StoryColumn::inProgress, true, false},
        {"asked, none, unallocated", true, false, StoryColumn::unallocated, false, true},
        {"not asked, found", false, true, StoryColumn::unallocated, false, false},
        {"none, planned", true, false, StoryColumn::planned, false, false},
        {"none, in progress", false, false, StoryColumn::inProgress, false, false},
    };
    for (const Case &c : cases) {
        model.shared().setConversations({});
        if (c.conversing)
            converse(ConversationRole::patternChecker);
        const WorkSnapshot shown = snapshot();
        StoryDetailPane pane(
            model, store, std::make_shared<const WorkSnapshot>(shown), entry(shown, c.column),
            [](const std::string &) {}, c.asked, {}, EmbeddedPopOut::alone(), &host.services);
        EXPECT_EQ(bool(pane.conversationPane()), c.conversationShown) << c.name;
        EXPECT_EQ(bool(pane.recordPane()), !c.conversationShown) << c.name;
        if (StoryRecordPane *record = pane.recordPane()) {
            EXPECT_EQ(bool(record->startButton()), c.startOffered) << c.name;
            EXPECT_EQ(bool(record->digDeeperButton()), c.startOffered) << c.name;
        }
    }
}

TEST_F(StoryPanesTest, DigDeeperPassesTheWordsOnceAndKeepsThemForTheNextOpening)
{
    const WorkSnapshot shown = snapshot();
    std::vector<std::string> sent;
    StoryRecordPane pane(store, {}, std::make_shared<const WorkSnapshot>(shown), entry(shown), {},
        [&](const std::string &words) { sent.push_back(words); });
    EXPECT_FALSE(pane.wordsField());
    pane.digDeeperButton()->click();
    ASSERT_TRUE(pane.wordsField());
    EXPECT_FALSE(enabled(pane.digDeeperButton()));
    pane.wordsField()->setText(QStringLiteral("The refund path is unclear"));
    pane.wordsField()->actionButton().click();
    EXPECT_EQ(sent, std::vector<std::string>{"The refund path is unclear"});
    EXPECT_FALSE(pane.wordsField());
    EXPECT_TRUE(enabled(pane.digDeeperButton()));
    pane.pressDigDeeper();
    ASSERT_TRUE(pane.wordsField());
    EXPECT_EQ(pane.wordsField()->text(), QStringLiteral("The refund path is unclear"));
    pane.wordsField()->cancelButton().click();
    pane.pressDigDeeper();
    EXPECT_EQ(pane.wordsField()->text(), QString());
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(StoryPanesTest, ThePopOutSplitsOnlyInItsOwnWindowWithAConversation)
{
    struct Case {
        const char *name;
        bool windowed;
        bool conversing;
        bool splits;
    };
    const std::vector<Case> cases = {
        {"window with a conversation", true, true, true},
        {"window without one", true, false, false},
        {"peek with a conversation", false, true, false},
    };
    for (const Case &c : cases) {
        model.shared().setConversations({});
        if (c.conversing)
            converse();
        const WorkSnapshot shown = snapshot();
        StoryPopout popout(model, store, std::make_shared<const WorkSnapshot>(shown),
            entry(shown, StoryColumn::inProgress), c.windowed, {[] {}, {}, [] {}, &host.services, &defaults});
        EXPECT_EQ(bool(popout.split()), c.splits) << c.name;
        EXPECT_EQ(bool(popout.detail()), !c.splits) << c.name;
        EXPECT_TRUE(popout.head()->kicker().text().startsWith(QStringLiteral("Story · "))) << c.name;
        if (popout.split()) {
            auto *record = qobject_cast<StoryRecordPane *>(popout.split()->leading());
            ASSERT_TRUE(record) << c.name;
            EXPECT_FALSE(record->startButton()) << c.name;
            EXPECT_FALSE(record->digDeeperButton()) << c.name;
        }
    }
}

TEST_F(StoryPanesTest, DigDeeperIsOfferedOnlyForAnUnallocatedStory)
{
    for (const StoryColumn column : {StoryColumn::unallocated, StoryColumn::planned}) {
        const WorkSnapshot shown = snapshot();
        StoryPopout popout(model, store, std::make_shared<const WorkSnapshot>(shown), entry(shown, column), false,
            {[] {}, {}, [] {}, &host.services, &defaults});
        ASSERT_TRUE(popout.detail() && popout.detail()->recordPane());
        EXPECT_EQ(bool(popout.detail()->recordPane()->digDeeperButton()), column == StoryColumn::unallocated);
    }
}

TEST_F(StoryPanesTest, AFailedDigDeeperLeavesThePopOutOpenWithTheIssue)
{
    const WorkSnapshot shown = snapshot();
    int closed = 0;
    StoryPopout popout(model, store, std::make_shared<const WorkSnapshot>(shown), entry(shown), false,
        {[] {}, {}, [&] { ++closed; }, &host.services, &defaults});
    actions->refusal = "The story is in an epic's plan.";
    popout.digDeeper("Split it");
    ASSERT_TRUE(waitUntil([&] { return model.issue().has_value(); }));
    EXPECT_EQ(*model.issue(), "\u2018Checkout\u2019 could not go back to Planning: The story is in an epic's plan.");
    EXPECT_EQ(closed, 0);
    actions->refusal.reset();
    popout.digDeeper("Split it");
    ASSERT_TRUE(waitUntil([&] { return closed > 0; }));
    EXPECT_EQ(actions->resolutions,
              (std::vector<testing::RecordingActions::Resolution>{
                  {checkout.id, ItemVerdict::digDeeper, std::string("Split it")},
                  {checkout.id, ItemVerdict::digDeeper, std::string("Split it")}}));
}

TEST_F(StoryPanesTest, TheEpicBarNeedsBothTheActionAndAPlace)
{
    const Epic epic = addEpic("Payments");
    Item inEpic = checkout;
    inEpic.epicID = epic.id;
    checkout = change(inEpic);
    const WorkSnapshot shown = snapshot();
    StoryEntry story = *shown.story(checkout.id);
    ASSERT_TRUE(shown.place(story).has_value());
    StoryPopout offered(model, store, std::make_shared<const WorkSnapshot>(shown), story, false,
        {[] {}, [] {}, [] {}, &host.services, &defaults});
    EXPECT_TRUE(offered.epicBar());
    StoryPopout withoutAction(model, store, std::make_shared<const WorkSnapshot>(shown), story, false,
        {[] {}, {}, [] {}, &host.services, &defaults});
    EXPECT_FALSE(withoutAction.epicBar());
    story.epicID.reset();
    StoryPopout withoutPlace(model, store, std::make_shared<const WorkSnapshot>(shown), story, false,
        {[] {}, [] {}, [] {}, &host.services, &defaults});
    EXPECT_FALSE(withoutPlace.epicBar());
}

// A new snapshot draws the pop-out's head, its epic bar and its record's
// header anew: the control standing where the focused one stood takes the
// focus as that one had it, ringed only where the keyboard had put it
// there, so the next Tab goes on from there.
TEST_F(StoryPanesTest, ANewSnapshotKeepsTheFocusAtItsPlaceRingedOnlyWhereTheKeyboardHadPutIt)
{
    const FocusRing ring;
    const Epic epic = addEpic("Payments");
    Item inEpic = checkout;
    inEpic.epicID = epic.id;
    checkout = change(inEpic);
    const WorkSnapshot first = snapshot();
    WorkSnapshot later = first;
    later.now = first.now + std::chrono::seconds(1);
    // With an input waiting on the person, whose chip opens it.
    const auto waiting = [this](const WorkSnapshot &shown) {
        StoryEntry story = entry(shown);
        story.chip = InputChipModel{InputKind::look, "Pixel 8", QUuid::createUuid(), false, std::nullopt};
        return story;
    };
    struct Control {
        const char *name;
        std::function<QWidget *(StoryPopout &)> find;
    };
    const Control controls[] = {
        {"the head's close button", [](StoryPopout &popout) { return popout.head()->closeButton(); }},
        {"Open epic",
         [](StoryPopout &popout) { return popout.epicBar()->findChild<QWidget *>(QStringLiteral("openEpic")); }},
        {"Start now", [](StoryPopout &popout) { return popout.detail()->recordPane()->startButton(); }},
        {"the input chip",
         [](StoryPopout &popout) { return popout.detail()->recordPane()->findChild<InputChipButton *>(); }},
    };
    struct Placing {
        const char *name;
        Qt::FocusReason reason;
        bool ringed;
    };
    const Placing placings[] = {{"a click", Qt::MouseFocusReason, false}, {"Tab", Qt::TabFocusReason, true}};
    for (const Control &control : controls)
        for (const Placing &placing : placings) {
            SCOPED_TRACE(std::string(control.name) + ", " + placing.name);
            StoryPopout popout(model, store, std::make_shared<const WorkSnapshot>(first), waiting(first), false,
                {[] {}, [] {}, [] {}, &host.services, &defaults});
            popout.resize(1000, 700);
            popout.show();
            QApplication::setActiveWindow(&popout);
            ASSERT_TRUE(testing::waitForWindowActive(&popout));
            ASSERT_TRUE(waitUntil([&] { return !popout.detail()->recordPane()->loading(); }));
            QWidget *focused = control.find(popout);
            ASSERT_TRUE(focused);
            focused->setFocus(placing.reason);
            popout.setSnapshot(std::make_shared<const WorkSnapshot>(later), waiting(later));
            ASSERT_TRUE(waitUntil([&] { return !popout.detail()->recordPane()->loading(); }));
            QApplication::processEvents();
            focused = control.find(popout);
            EXPECT_EQ(QApplication::focusWidget(), focused);
            EXPECT_EQ(ring.ringed() == focused, placing.ringed);
            EXPECT_EQ(focused && testing::paintsFocusRing(*focused), placing.ringed);
        }
}

TEST_F(StoryPanesTest, WhatAnAgentWroteShowsAsWrittenInTheStorysRecord)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const std::string written = "<b>Checkout</b> <img src=\"/nowhere/agent.png\">";
    checkout.title = written;
    checkout.body = written;
    checkout = change(checkout);
    const Surface web = addSurface(written);
    addSubtask(checkout.id, 0, written, web.id);
    const WorkSnapshot shown = snapshot();
    for (const StoryColumn column : {StoryColumn::unallocated, StoryColumn::inProgress}) {
        StoryDetailPane pane(
            model, store, std::make_shared<const WorkSnapshot>(shown), entry(shown, column),
            [](const std::string &) {}, true, {}, EmbeddedPopOut::alone(), &host.services);
        EXPECT_EQ(markupShownUnder(pane, QString::fromStdString(written)).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_GE(labelsShowing(pane, QString::fromStdString(written)), 1);
    }
}

} // namespace
} // namespace quorl
