#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/recording_actions.h"
#include "lifecycle/engine/record_builders.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/views/cards/why_callout.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/show_opener.h"
#include "lifecycle/windows/decision/decision_verdict_bar.h"
#include "lifecycle/windows/decision/input_popout.h"
#include "lifecycle/windows/decision/input_popout_window.h"
#include "lifecycle/windows/lifecycle_peek_host.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/types/option.h"
#include "support/run_task.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/fixed_motion.h"
#include "support/views/inert_desktop_files.h"
#include "support/views/markup_shown.h"
#include "support/wait_until.h"
#include "widgets/layout/heads.h"
#include "widgets/peeks/peek.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/words_field.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;

// A real session's record with one look and one question waiting, and page
// actions that record each answer.
class DecisionViewTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path project = makeProject("shop");
    std::unique_ptr<AppModel> root = makeRoot(false);
    AppModel *session = [this] {
        AppModel *opened = root->openSession(project);
        testing::runTask(opened->recordSettled());
        return opened;
    }();
    std::shared_ptr<ProjectStore> store = session->record();
    std::shared_ptr<testing::RecordingActions> actions = std::make_shared<testing::RecordingActions>();
    testing::FixedMotion still{true};
    testing::BrowserCatalogFixture browsers{testing::BrowserCatalogFixture::sample()};
    testing::InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
    SceneRegistry scenes;
    int closed = 0;

    void SetUp() override
    {
        ASSERT_TRUE(store);
        session->pageActions = actions;
    }
    DecisionServices services() { return {clock, opener, browsers.catalog, &scenes, {}}; }
    template<typename T>
    T add(T record)
    {
        return testing::runTask(store->insert(std::move(record)));
    }
    Input look()
    {
        const Item story = add(testing::itemRecord("Sign-in screen", Resolution::story));
        const Surface web = add(testing::surfaceRecord("Web"));
        const QUuid developer = add(testing::conversationRecord()).id;
        const Show show = add(testing::showRecord(story.id, web.id, developer, "Try a wrong password."));
        return add(testing::inputRecord(InputKind::look, show.id));
    }
    std::pair<Input, QUuid> question()
    {
        const QUuid asker = add(testing::conversationRecord()).id;
        const Question asked = add(testing::questionRecord(asker, "Which provider?"));
        const QUuid option = add(Option(OptionAboutKind::question, asked.id, 0, "Google", "", true)).id;
        return {add(testing::inputRecord(InputKind::answer, asked.id)), option};
    }
    std::unique_ptr<InputPopout> loaded(const QUuid &input)
    {
        auto view = std::make_unique<InputPopout>(*session, store, input, false, [this] { ++closed; }, services());
        EXPECT_TRUE(waitUntil([&] { return view->detail() || view->error(); }));
        return view;
    }
    static QPushButton *verdictButton(QWidget &view, const QString &title)
    {
        for (QPushButton *button : view.findChildren<QPushButton *>(QStringLiteral("verdictButton")))
            if (button->text() == title)
                return button;
        return nullptr;
    }
};

TEST_F(DecisionViewTest, ADoubleClickOnAVerdictSendsItOnce)
{
    const Input input = look();
    auto view = loaded(input.id);
    ASSERT_TRUE(view->verdictBar());
    actions->holding = true;
    QPushButton *approve = verdictButton(*view, QStringLiteral("Approve"));
    ASSERT_TRUE(approve);
    approve->click();
    approve->click();
    view->verdictBar()->submit(view->detail()->verdicts[0]);
    EXPECT_TRUE(view->verdictBar()->sending());
    EXPECT_FALSE(approve->isEnabled());
    actions->release();
    ASSERT_TRUE(waitUntil([&] { return closed > 0; }));
    EXPECT_EQ(actions->answers, (std::vector<testing::RecordingActions::Answer>{
                                    {input.id, InputVerdict::approved, std::nullopt}}));
    EXPECT_EQ(closed, 1);
}

TEST_F(DecisionViewTest, AnOptionsVerdictAnswersWithItsTitleAndRecordsTheOption)
{
    const auto [input, option] = question();
    auto view = loaded(input.id);
    QPushButton *google = verdictButton(*view, QStringLiteral("Google"));
    ASSERT_TRUE(google);
    google->click();
    ASSERT_TRUE(waitUntil([&] { return closed > 0; }));
    EXPECT_EQ(actions->answers, (std::vector<testing::RecordingActions::Answer>{
                                    {input.id, InputVerdict::answered, std::string("Google")}}));
    EXPECT_EQ(testing::runTask(store->fetch<Input>(input.id))->optionID, option);
}

TEST_F(DecisionViewTest, AFailedSendKeepsTheNoteAndShowsItsSentence)
{
    const Input input = look();
    auto view = loaded(input.id);
    DecisionVerdictBar &bar = *view->verdictBar();
    verdictButton(*view, QStringLiteral("Send back…"))->click();
    ASSERT_TRUE(bar.writing());
    LifecycleWordsField *field = bar.wordsField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->actionButton().text(), QStringLiteral("Send back"));
    EXPECT_FALSE(field->actionButton().isEnabled()) << "a required note that is blank sends nothing";
    field->setText(QStringLiteral("  \n "));
    EXPECT_FALSE(field->actionButton().isEnabled());
    field->setText(QStringLiteral("Too dark"));
    actions->refusal = "This input is already answered.";
    field->actionButton().click();
    ASSERT_TRUE(waitUntil([&] { return bar.error().has_value(); }));
    EXPECT_EQ(bar.error(), "This input is already answered.");
    EXPECT_TRUE(bar.writing());
    EXPECT_EQ(bar.text(), QStringLiteral("Too dark"));
    EXPECT_FALSE(bar.sending());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(actions->answers.back().note, "Too dark");
}

TEST_F(DecisionViewTest, TheBarLaysItsVerdictsInOneRowUnderTheKitsRule)
{
    const Input input = look();
    InputDetail detail;
    detail.kind = InputKind::look;
    detail.verdicts = {{"Looks right", InputVerdict::approved, false, false, InputDetail::Verdict::Style::good, {}, {}},
                       {"Send back\u2026", InputVerdict::sentBack, true, false, InputDetail::Verdict::Style::plain, {}, {}}};
    DecisionVerdictBar bar(*session, store, input.id, detail, [this] { ++closed; });
    bar.resize(640, bar.sizeHint().height());
    bar.show();
    QCoreApplication::processEvents();
    QList<QPushButton *> buttons = bar.findChildren<QPushButton *>(QStringLiteral("verdictButton"));
    ASSERT_EQ(buttons.size(), 2);
    const QPoint first = buttons[0]->mapTo(&bar, QPoint());
    const QPoint second = buttons[1]->mapTo(&bar, QPoint());
    EXPECT_EQ(first.x(), px(19.2));
    EXPECT_EQ(first.y(), px(14.4));
    EXPECT_EQ(second.y(), first.y());
    EXPECT_GT(second.x(), first.x());

    const QImage drawn = bar.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(320, 0), LifecycleStyle::border.in(bar.palette()));
    EXPECT_EQ(drawn.pixelColor(bar.width() - 2, bar.height() - 2), LifecycleStyle::background.in(bar.palette()));
}

TEST_F(DecisionViewTest, APageVerdictRoutesAndNavigatesWithoutAnswering)
{
    const Input input = look();
    const QUuid epic = QUuid::createUuid();
    InputDetail detail;
    detail.kind = InputKind::greenLight;
    detail.epic = epic;
    detail.verdicts = {{"Read the plan", std::nullopt, false, false, InputDetail::Verdict::Style::primary,
                        WorkspaceSection::epics, {}}};
    DecisionVerdictBar bar(*session, store, input.id, detail, [this] { ++closed; });
    bar.tap(detail.verdicts[0]);
    EXPECT_EQ(WorkRoute::shared().epic(), (EpicRoute{epic, {EpicSection::Kind::plan, {}}}));
    EXPECT_EQ(session->section(), WorkspaceSection::epics);
    EXPECT_TRUE(actions->answers.empty());
    EXPECT_EQ(closed, 1);
    WorkRoute::shared().setEpic(std::nullopt);
}

TEST_F(DecisionViewTest, TheWindowShowsTheDecisionForItsProjectSpeltWithATrailingSlash)
{
    const Input input = look();
    InputPopoutWindow window(*session, {project.string() + "/", input.id}, [this] { return services(); }, &scenes);
    EXPECT_EQ(window.shown(), RecordWindowBody::content);
    auto *view = qobject_cast<InputPopout *>(window.content());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->windowed());
    ASSERT_TRUE(waitUntil([&] { return view->detail().has_value(); }));
    EXPECT_EQ(view->detail()->title, "Sign-in screen");
    EXPECT_GE(window.minimumSize().width(), 640);

    InputPopoutWindow elsewhere(*session, {"/elsewhere", input.id}, [this] { return services(); }, &scenes);
    auto *issue = qobject_cast<LifecycleRecordIssue *>(elsewhere.content());
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->text().text(), QStringLiteral("Its project is not open."));
}

TEST_F(DecisionViewTest, TheOpenerShowsTheInputInItsOwnWindowOncePerTarget)
{
    const Input input = look();
    declareInputPopoutScene(scenes, *root, [this] { return services(); });
    const Scene *scene = scenes.scene(QStringLiteral("lifecycle-input"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->title, QStringLiteral("Input"));
    EXPECT_EQ(scene->defaultSize, QSize(992, 864));
    EXPECT_EQ(scene->style, SceneStyle::hiddenTitleBar);
    openDecisionWindow(scenes, {project.string(), input.id});
    openDecisionWindow(scenes, {project.string(), input.id});
    ASSERT_EQ(scenes.windows(QStringLiteral("lifecycle-input")).size(), 1u);
    auto *view = scenes.windows(QStringLiteral("lifecycle-input")).front()->findChild<InputPopout *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->inputID(), input.id);
    ASSERT_TRUE(waitUntil([&] { return view->detail().has_value(); }));
    for (QWidget *window : scenes.windows(QStringLiteral("lifecycle-input")))
        window->close();
}

TEST_F(DecisionViewTest, TheSetUpButtonAsksTheProjectManagerAndCloses)
{
    const Input input = look();
    InputDetail detail;
    detail.kind = InputKind::housekeeping;
    detail.setUp = SetupPart::tests;
    detail.after = "Then the queue picks it up.";
    QWidget host;
    std::vector<std::optional<SetupPart>> staged;
    setProjectManagerAction(&host, {[](const std::optional<std::string> &) {},
                                    [&staged](const std::optional<SetupPart> &part) { staged.push_back(part); }});
    auto *bar = new DecisionVerdictBar(*session, store, input.id, detail, [this] { ++closed; }, &host);
    auto *setUp = bar->findChild<QAbstractButton *>(QStringLiteral("setUpButton"));
    ASSERT_TRUE(setUp);
    EXPECT_EQ(setUp->text(), QStringLiteral("Ask the project manager to set up tests and gates"));
    EXPECT_TRUE(verdictButton(*bar, QStringLiteral("Approve")) == nullptr);
    setUp->click();
    EXPECT_EQ(staged, (std::vector<std::optional<SetupPart>>{SetupPart::tests}));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(actions->answers.empty());
}

TEST_F(DecisionViewTest, LinksTheConversationOnlyWhenTheApplicationHasIt)
{
    const auto known = listConversation(*root, "Sign-in screen", project.string());
    InputDetail detail;
    detail.byline = "Shown by the developer on Sign-in screen";
    detail.commit = "9f2c4e1";
    detail.sinceShow = "Since the show: 2 commits.";
    detail.verdicts = {{"Approve", InputVerdict::approved, false, false, InputDetail::Verdict::Style::good, {}, {}}};
    struct Case {
        std::optional<QUuid> conversation;
        bool linked;
    };
    for (const Case &c : {Case{known->id(), true}, Case{QUuid::createUuid(), false}, Case{std::nullopt, false}}) {
        detail.conversation = c.conversation;
        InputPopout view(*session, store, QUuid::createUuid(), true, [] {}, services(), detail);
        EXPECT_EQ(view.findChild<QPushButton *>(QStringLiteral("seeTheDiff")) != nullptr, c.linked);
        EXPECT_EQ(view.findChild<QPushButton *>(QStringLiteral("openConversation")) != nullptr, c.linked);
    }
}

TEST_F(DecisionViewTest, ARefusedInputShowsItsSentenceAndNoVerdictBar)
{
    const QUuid investigate = add(testing::inputRecord(InputKind::investigate, QUuid::createUuid())).id;
    auto view = loaded(investigate);
    EXPECT_EQ(view->error(), "An investigate input opens its item on Planning.");
    EXPECT_FALSE(view->verdictBar());
}

TEST_F(DecisionViewTest, ThePeekSizesItsCardAndStartsEachInputAfresh)
{
    QWidget workspace;
    workspace.resize(2000, 1600);
    workspace.show();
    LifecycleOverviewModel lifecycle(clock);
    LifecyclePeekHost host(*session, lifecycle, &workspace, [this] { return services(); }, &still);
    EXPECT_FALSE(host.popout());
    const Input first = look();
    lifecycle.setPeek(first.id);
    ASSERT_TRUE(host.popout());
    EXPECT_NEAR(host.popout()->width(), 1190.4, 1);
    EXPECT_NEAR(host.popout()->height(), 1036.8, 1);
    ASSERT_TRUE(waitUntil([&] { return host.popout()->verdictBar() != nullptr; }));
    verdictButton(*host.popout(), QStringLiteral("Send back…"))->click();
    host.popout()->verdictBar()->wordsField()->setText(QStringLiteral("Typed for the first"));

    const Input second = look();
    lifecycle.setPeek(second.id);
    ASSERT_TRUE(waitUntil([&] { return host.popout() && host.popout()->verdictBar() != nullptr; }));
    EXPECT_EQ(host.popout()->inputID(), second.id);
    EXPECT_FALSE(host.popout()->verdictBar()->writing());
    EXPECT_TRUE(host.popout()->verdictBar()->text().isEmpty());

    workspace.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_NEAR(host.popout()->width(), 940, 1);
    EXPECT_NEAR(host.popout()->height(), 688, 1);

    // Its own close clears the overview's peek.
    auto *head = host.popout()->findChild<LifecycleParts::PopoutHead *>();
    ASSERT_TRUE(head && head->closeButton());
    EXPECT_EQ(head->closeButton()->toolTip(), QStringLiteral("Close (Esc)"));
    head->closeButton()->click();
    EXPECT_EQ(lifecycle.peek(), std::nullopt);
    EXPECT_FALSE(host.peek().id());
}

TEST_F(DecisionViewTest, ThePeekShowsNothingWhileTheRecordIsClosed)
{
    QWidget workspace;
    workspace.resize(1000, 800);
    LifecycleOverviewModel lifecycle(clock);
    // A root that opened no project has no record.
    auto closedRoot = makeRoot(false);
    ASSERT_FALSE(closedRoot->record());
    LifecyclePeekHost host(*closedRoot, lifecycle, &workspace, [this] { return services(); }, &still);
    lifecycle.setPeek(QUuid::createUuid());
    EXPECT_FALSE(host.peek().id());
    EXPECT_FALSE(host.peek().isVisible());
}

TEST(WhyCalloutTest, GrowsWithItsTextInsteadOfCuttingIt)
{
    const QString longText = QStringLiteral("Holding up the developer, stopped for your verdict. ").repeated(12);
    WhyCallout shortOne(false, QStringLiteral("clock"), QStringLiteral("Nothing is stopped on this."));
    WhyCallout longOne(true, QStringLiteral("hand.raised"), longText);
    EXPECT_GT(longOne.heightForWidth(400), shortOne.heightForWidth(400));
    EXPECT_GT(longOne.heightForWidth(400), longOne.heightForWidth(800)) << "narrower is taller";
    longOne.resize(400, longOne.heightForWidth(400));
    longOne.show();
    EXPECT_GE(longOne.label().y() + longOne.label().height(), longOne.label().heightForWidth(longOne.label().width()));
    EXPECT_LE(longOne.label().geometry().bottom(), longOne.height());
    EXPECT_TRUE(longOne.holding());
}

TEST_F(DecisionViewTest, WhatAnAgentWroteShowsAsWrittenInTheDecisionWindow)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const std::string written = "<b>Sign-in</b> <img src=\"/nowhere/agent.png\">";
    const Item story = add(testing::itemRecord(written, Resolution::story));
    const Surface web = add(testing::surfaceRecord(written));
    const QUuid developer = add(testing::conversationRecord()).id;
    const Show show = add(testing::showRecord(story.id, web.id, developer, written));
    const Input shown = add(testing::inputRecord(InputKind::look, show.id));
    const Question asked = add(testing::questionRecord(developer, written));
    add(Option(OptionAboutKind::question, asked.id, 0, written, written, true));
    const Input answer = add(testing::inputRecord(InputKind::answer, asked.id));
    for (const QUuid &input : {shown.id, answer.id}) {
        auto view = loaded(input);
        ASSERT_TRUE(view->detail());
        EXPECT_EQ(markupShownUnder(*view, QString::fromStdString(written)).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_GE(labelsShowing(*view, QString::fromStdString(written)), 1);
    }
}

} // namespace
} // namespace quorl
