#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/recording_actions.h"
#include "conversations/views/composer/prompt_button_style.h"
#include "conversations/views/prompts/conversation_green_light_prompt.h"
#include "conversations/views/prompts/conversation_question_prompt.h"
#include "conversations/views/prompts/conversation_questions_bar.h"
#include "conversations/views/prompts/conversation_review_prompt.h"
#include "lifecycle/views/show_opener.h"
#include "record/types/option.h"
#include "support/user_input.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/inert_desktop_files.h"
#include "support/views/markup_shown.h"
#include "support/views/view_fixture.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

namespace quorl::testing {
namespace {

// The prompts of one story conversation over a real migrated record, whose
// answers go to recording page actions.
class LifecyclePromptsTest : public ViewFixture {
protected:
    ConversationLifecycleModel lifecycle{clock, reading()};
    Source source;
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
    std::vector<InputPopoutTarget> opened;
    Item story = addStory("Checkout");
    RoleConversation developerRow = addRoleConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                        story.id, minutesAgo(60));
    Conversation record = storyConversation();
    std::vector<std::unique_ptr<QWidget>> shown;

    LifecyclePromptsTest()
    {
        source.store = store;
        source.folder = projectRoot;
    }

    Conversation storyConversation()
    {
        Conversation saved = conversation(ConversationRole::developer, subjectOf("story", story.id), minutesAgo(60),
                                          projectRoot.string());
        saved.id = developerRow.id;
        return saved;
    }

    Input addReview(InputKind kind, const Surface &surface)
    {
        const Show show = addShow(story.id, std::nullopt, surface.id, developerRow.id, minutesAgo(20));
        return addInput(kind, show.id, minutesAgo(20));
    }
    // Asked by this conversation; with options, the first is taken.
    Input addAsked(const std::string &text, bool now, std::vector<std::string> options = {})
    {
        const Question question = addQuestion(record.id, text, minutesAgo(10));
        for (std::size_t index = 0; index < options.size(); ++index)
            add(Option(OptionAboutKind::question, question.id, std::int64_t(index), options[index], "", index == 0));
        return addInput(InputKind::answer, question.id, minutesAgo(10), now ? std::optional(story.id) : std::nullopt);
    }

    void load() { runTask(lifecycle.load(store, projectRoot, record, record.id)); }
    void settle() { ASSERT_TRUE(waitUntil([&] { return !lifecycle.sending(); })); }

    template<typename View>
    View &place(View *view)
    {
        view->resize(720, view->sizeHint().height());
        view->show();
        shown.emplace_back(view);
        return *view;
    }
    ConversationReviewPrompt &review()
    {
        return place(new ConversationReviewPrompt(
            source, lifecycle, *lifecycle.facts()->review, opener, browsers.catalog,
            [this](const InputPopoutTarget &target) { opened.push_back(target); }));
    }
    ConversationQuestionPrompt &question(std::size_t index)
    {
        return place(new ConversationQuestionPrompt(source, lifecycle, lifecycle.facts()->questions.at(index)));
    }
    ConversationGreenLightPrompt &greenLight(const ConversationLifecycle::GreenLightWait &wait)
    {
        return place(new ConversationGreenLightPrompt(
            source, lifecycle, wait, [this](const InputPopoutTarget &target) { opened.push_back(target); }));
    }

    static QPushButton *button(QWidget &view, const char *name)
    {
        return view.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static bool visible(QWidget &view, const char *name)
    {
        auto *child = view.findChild<QWidget *>(QString::fromLatin1(name));
        return child && child->isVisibleTo(&view);
    }
    static QString error(QWidget &view)
    {
        auto *line = view.findChild<QLabel *>(QStringLiteral("error"));
        return line->isVisibleTo(&view) ? line->text() : QStringLiteral("<none>");
    }
};

TEST_F(LifecyclePromptsTest, AReviewsLookAndVerdictFollowItsKind)
{
    struct Case {
        InputKind kind;
        const char *verdict;
        const char *sendBack;
        const char *symbol;
        ThemeColour tint;
        const char *accessible;
        InputVerdict given;
        InputVerdict writing;
    };
    const Case cases[] = {
        {InputKind::look, "Approve", "Send back…", "eye", LifecycleStyle::amberLine, "Look", InputVerdict::approved,
         InputVerdict::sentBack},
        {InputKind::direction, "Direction's right", "Redirect…", "safari", LifecycleStyle::violet, "Direction",
         InputVerdict::directionRight, InputVerdict::redirect},
    };
    const Surface web = addSurface("Staging site");
    for (const Case &each : cases) {
        SCOPED_TRACE(each.accessible);
        const Input input = addReview(each.kind, web);
        load();
        ConversationReviewPrompt &prompt = review();
        EXPECT_EQ(prompt.accessibleName(), QString::fromUtf8(each.accessible));
        EXPECT_EQ(prompt.findChild<SymbolView *>(QStringLiteral("kind"))->name(), QString::fromUtf8(each.symbol));
        EXPECT_EQ(prompt.accent().light, each.tint.light);
        EXPECT_EQ(button(prompt, "verdict")->text(), QString::fromUtf8(each.verdict));
        EXPECT_EQ(button(prompt, "sendBack")->text(), QString::fromUtf8(each.sendBack));

        // The negative verdict only opens the message box for its words.
        button(prompt, "sendBack")->click();
        EXPECT_EQ(lifecycle.writing(), each.writing);
        EXPECT_TRUE(source.acting->answers.empty());
        EXPECT_FALSE(visible(prompt, "verdict"));
        EXPECT_TRUE(visible(prompt, "cancel"));
        button(prompt, "cancel")->click();
        EXPECT_FALSE(lifecycle.writing());
        EXPECT_TRUE(visible(prompt, "verdict"));

        button(prompt, "verdict")->click();
        ASSERT_EQ(source.acting->answers.size(), 1u);
        EXPECT_EQ(source.acting->answers[0], (RecordingActions::Answer{input.id, each.given, std::nullopt}));
        EXPECT_FALSE(lifecycle.facts()->review);
        source.acting->answers.clear();
        runTask(store->remove<Input>(input.id));
    }
}

TEST_F(LifecyclePromptsTest, CancelLeavesTheWordsInTheMessageBox)
{
    addReview(InputKind::look, addSurface("Staging site"));
    load();
    ConversationReviewPrompt &prompt = review();
    auto composer = std::make_shared<Composer>();
    button(prompt, "sendBack")->click();
    composer->text = "The button is too small.";
    button(prompt, "cancel")->click();
    EXPECT_EQ(composer->text, "The button is too small.");
    EXPECT_FALSE(lifecycle.canSendNote(*composer));
    EXPECT_TRUE(source.acting->answers.empty());
}

TEST_F(LifecyclePromptsTest, ThePlaceOpensOnlyWhereItCanAndTheGuideNeedsAProjectFolder)
{
    const Surface web = addSurface("Staging site");
    const Surface board =
        add(Surface("Board", SurfaceKind::design, "Checkout design", 1, std::nullopt, std::nullopt, false,
                    std::nullopt, std::nullopt));
    const Input onWeb = addReview(InputKind::look, web);
    load();
    ConversationReviewPrompt &webPrompt = review();
    QPushButton *open = button(webPrompt, "open");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->toolTip().endsWith(QStringLiteral("; right-click to open elsewhere or copy")))
        << open->toolTip().toStdString();
    std::unique_ptr<QMenu> menu(webPrompt.openWithMenu(nullptr));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(webPrompt.findChild<SymbolView *>(QStringLiteral("surfaceKind"))->name(), QStringLiteral("display"));

    ASSERT_TRUE(visible(webPrompt, "guide"));
    testing::mouseClick(webPrompt.findChild<QWidget *>(QStringLiteral("guide")), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<InputPopoutTarget>{{projectRoot.string(), onWeb.id}}));

    runTask(store->remove<Input>(onWeb.id));
    addReview(InputKind::look, board);
    source.folder.reset();
    load();
    ConversationReviewPrompt &boardPrompt = review();
    EXPECT_EQ(button(boardPrompt, "open"), nullptr);
    EXPECT_FALSE(boardPrompt.openWithMenu(nullptr));
    EXPECT_FALSE(visible(boardPrompt, "guide"));
}

TEST_F(LifecyclePromptsTest, AQuestionIsAnsweredByOptionOrByItsTrimmedWords)
{
    addAsked("Card or cash?", true, {"Card", "Cash"});
    const Input colour = addAsked("Which colour?", false);
    load();
    ConversationQuestionPrompt &card = question(0);
    ConversationQuestionPrompt &words = question(1);
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Needed now"));
    EXPECT_EQ(card.accent().light, LifecycleStyle::amberLine.light);
    EXPECT_EQ(words.findChild<QLabel *>(QStringLiteral("title"))->text(),
              QStringLiteral("Needed soon · it carries on meanwhile"));
    EXPECT_EQ(words.accent().light, LifecycleStyle::blue.light);
    EXPECT_EQ(words.findChildren<QPushButton *>(QStringLiteral("option")).size(), 0);

    auto *cardField = card.findChild<QLineEdit *>(QStringLiteral("words"));
    cardField->setText(QStringLiteral("half and half"));
    card.findChildren<QPushButton *>(QStringLiteral("option"))[1]->click();
    settle();
    ASSERT_EQ(source.acting->answers.size(), 1u);
    EXPECT_EQ(source.acting->answers[0].note, "Cash");
    EXPECT_EQ(cardField->text(), QStringLiteral("half and half"));

    auto *field = words.findChild<QLineEdit *>(QStringLiteral("words"));
    QPushButton *answer = button(words, "answer");
    field->setText(QStringLiteral(" \n "));
    EXPECT_FALSE(answer->isEnabled());
    testing::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(source.acting->answers.size(), 1u);

    source.acting->refusal = "This input is already answered.";
    field->setText(QStringLiteral("  Blue  "));
    EXPECT_TRUE(answer->isEnabled());
    testing::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("  Blue  "));
    EXPECT_EQ(error(words), QStringLiteral("This input is already answered."));

    source.acting->refusal.reset();
    testing::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(source.acting->answers.back(), (RecordingActions::Answer{colour.id, InputVerdict::answered, "Blue"}));
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(error(words), QStringLiteral("<none>"));
}

TEST_F(LifecyclePromptsTest, SignOffSignsOnlyItsWaitAndTheChangesOpenAtAnyTime)
{
    const Item plan = addItem("Plan");
    const Epic first = addEpic("Payments", plan.id);
    const Epic second = addEpic("Refunds", plan.id);
    const Input firstInput = addInput(InputKind::greenLight, first.id, minutesAgo(5));
    addInput(InputKind::greenLight, second.id, minutesAgo(4));
    record = conversation(ConversationRole::planner, subjectOf("item", plan.id), now, projectRoot.string());
    load();
    ASSERT_EQ(lifecycle.facts()->greenLights.size(), 2u);
    ConversationGreenLightPrompt &payments = greenLight(lifecycle.facts()->greenLights[0]);
    ConversationGreenLightPrompt &refunds = greenLight(lifecycle.facts()->greenLights[1]);
    EXPECT_EQ(payments.findChild<QLabel *>(QStringLiteral("title"))->text(),
              QStringLiteral("The plan waits for your sign-off"));
    EXPECT_EQ(payments.findChild<QLabel *>(QStringLiteral("text"))->text(), QStringLiteral("Payments"));

    source.acting->holding = true;
    button(payments, "signOff")->click();
    EXPECT_FALSE(button(payments, "signOff")->isEnabled());
    EXPECT_FALSE(button(refunds, "signOff")->isEnabled());
    EXPECT_TRUE(button(payments, "seeChanges")->isEnabled());
    button(payments, "seeChanges")->click();
    EXPECT_EQ(opened, (std::vector<InputPopoutTarget>{{projectRoot.string(), firstInput.id}}));
    source.acting->release();
    settle();
    EXPECT_EQ(source.acting->answers,
              (std::vector<RecordingActions::Answer>{{firstInput.id, InputVerdict::greenLight, std::nullopt}}));
    ASSERT_EQ(lifecycle.facts()->greenLights.size(), 1u);
    EXPECT_EQ(lifecycle.facts()->greenLights[0].epic, "Refunds");
    EXPECT_TRUE(button(refunds, "signOff")->isEnabled());

    source.folder.reset();
    button(refunds, "seeChanges")->click();
    EXPECT_EQ(opened.size(), 1u);

    ConversationGreenLightPrompt &replan =
        greenLight({QUuid::createUuid(), "Refunds", true, "Two stories moved to the next phase."});
    EXPECT_EQ(replan.findChild<QLabel *>(QStringLiteral("title"))->text(),
              QStringLiteral("Re-plan · waits for your sign-off"));
    EXPECT_EQ(replan.findChild<QLabel *>(QStringLiteral("text"))->text(),
              QStringLiteral("Two stories moved to the next phase."));
}

TEST_F(LifecyclePromptsTest, OneWriteAtATimeDisablesEveryPromptAndAFailureShowsUnderEach)
{
    addReview(InputKind::look, addSurface("Staging site"));
    addAsked("Card or cash?", true, {"Card"});
    load();
    ConversationReviewPrompt &look = review();
    ConversationQuestionPrompt &asked = question(0);
    ConversationGreenLightPrompt &plan = greenLight({QUuid::createUuid(), "Payments", false, std::nullopt});
    asked.findChild<QLineEdit *>(QStringLiteral("words"))->setText(QStringLiteral("Card, please"));

    source.acting->holding = true;
    source.acting->refusal = "The record is busy.";
    button(look, "verdict")->click();
    const std::vector<QPushButton *> buttons{button(look, "verdict"), button(look, "sendBack"),
                                             button(asked, "option"), button(asked, "answer"),
                                             button(plan, "signOff")};
    for (QPushButton *each : buttons)
        EXPECT_FALSE(each->isEnabled()) << each->text().toStdString();
    EXPECT_TRUE(visible(look, "sending"));
    button(plan, "signOff")->click();
    EXPECT_EQ(source.acting->answers.size(), 1u);

    source.acting->release();
    settle();
    for (QPushButton *each : buttons)
        EXPECT_TRUE(each->isEnabled()) << each->text().toStdString();
    EXPECT_FALSE(visible(look, "sending"));
    for (QWidget *prompt : std::initializer_list<QWidget *>{&look, &asked, &plan})
        EXPECT_EQ(error(*prompt), QStringLiteral("The record is busy.")) << prompt->objectName().toStdString();
}

TEST_F(LifecyclePromptsTest, TheQuestionsBarCountsFoldsAndClampsItsList)
{
    addAsked("Card or cash?", false, {"Card"});
    load();
    ConversationQuestionsBar &bar =
        place(new ConversationQuestionsBar(source, lifecycle, lifecycle.facts()->questions));
    const auto text = [&](const char *name) {
        auto *label = bar.findChild<QLabel *>(QString::fromLatin1(name));
        return label->isVisibleTo(&bar) ? label->text() : QStringLiteral("<hidden>");
    };
    auto *header = bar.findChild<QAbstractButton *>(QStringLiteral("header"));
    EXPECT_EQ(header->height(), 30);
    EXPECT_EQ(text("count"), QStringLiteral("1 pending question"));
    EXPECT_EQ(text("neededNow"), QStringLiteral("<hidden>"));
    EXPECT_EQ(header->accessibleName(), QStringLiteral("1 pending questions"));
    EXPECT_EQ(bar.accent().light, LifecycleStyle::blue.light);
    EXPECT_EQ(header->toolTip(), QStringLiteral("Show the questions to answer them"));
    EXPECT_FALSE(bar.findChild<QScrollArea *>()->isVisibleTo(&bar));

    for (int index = 0; index < 7; ++index)
        addAsked("Question " + std::to_string(index) + " with a longer text about the checkout page?", index == 3,
                 {"Yes", "No"});
    load();
    EXPECT_EQ(text("count"), QStringLiteral("8 pending questions"));
    EXPECT_EQ(text("neededNow"), QStringLiteral("· 1 needed now"));
    EXPECT_EQ(bar.accent().light, LifecycleStyle::amberLine.light);

    testing::mouseClick(header, Qt::LeftButton);
    bar.turning().setCurrentTime(bar.turning().duration());
    EXPECT_TRUE(bar.isOpen());
    EXPECT_TRUE(header->isChecked());
    EXPECT_EQ(header->toolTip(), QStringLiteral("Hide the questions"));
    EXPECT_EQ(bar.findChild<SymbolView *>(QStringLiteral("chevron"))->turn(), 90);
    EXPECT_EQ(bar.findChildren<ConversationQuestionPrompt *>().size(), 8u);
    EXPECT_EQ(bar.listHeight(), ConversationQuestionsBar::maximumListHeight);
    EXPECT_EQ(bar.findChild<QScrollArea *>()->height(), ConversationQuestionsBar::maximumListHeight);

    // Answering one leaves the rest where they were.
    auto *typed = bar.findChildren<ConversationQuestionPrompt *>().back()->findChild<QLineEdit *>();
    typed->setText(QStringLiteral("Not sure yet"));
    button(*bar.findChildren<ConversationQuestionPrompt *>().front(), "option")->click();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(text("count"), QStringLiteral("7 pending questions"));
    EXPECT_EQ(bar.findChildren<ConversationQuestionPrompt *>().back()->findChild<QLineEdit *>()->text(),
              QStringLiteral("Not sure yet"));

    testing::mouseClick(header, Qt::LeftButton);
    bar.turning().setCurrentTime(bar.turning().duration());
    EXPECT_FALSE(bar.isOpen());
    EXPECT_EQ(bar.findChild<SymbolView *>(QStringLiteral("chevron"))->turn(), 0);
    EXPECT_FALSE(bar.findChild<QScrollArea *>()->isVisibleTo(&bar));
}

TEST_F(LifecyclePromptsTest, AQuestionAndASignOffShowWhatTheAgentWroteAsWritten)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const std::string written = "<b>Card</b> <img src=\"/nowhere/agent.png\">";
    Question asked = addQuestion(record.id, written, minutesAgo(10));
    asked.stance = written;
    asked = change(asked);
    add(Option(OptionAboutKind::question, asked.id, 0, written, "", true));
    add(Option(OptionAboutKind::question, asked.id, 1, written + " or cash", "", false));
    addInput(InputKind::answer, asked.id, minutesAgo(10), story.id);
    load();
    ConversationQuestionPrompt &prompt = question(0);
    EXPECT_EQ(markupShownUnder(prompt, QString::fromStdString(written)).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(toolTipsShowing(prompt, QString::fromStdString(written)), 4) << "the question, its lean and both options";

    for (const std::optional<std::string> &changes : {std::optional<std::string>(), std::optional(written)}) {
        ConversationGreenLightPrompt &signOff = greenLight({QUuid::createUuid(), written, bool(changes), changes});
        EXPECT_EQ(markupShownUnder(signOff, QString::fromStdString(written)).join(QStringLiteral("; ")).toStdString(),
                  "");
        EXPECT_EQ(toolTipsShowing(signOff, QString::fromStdString(written)), 1);
    }
}

TEST(PromptButtonStyleTest, FillsOnlyTheAffirmativeFormAndNeverShrinksItsLabel)
{
    QPalette palette;
    struct Case {
        bool good;
        bool pressed;
        QColor fill;
        QColor label;
        QColor outline;
    };
    // The green under the white words is the form of the success green
    // they read on, deeper still while pressed.
    const QColor green = affirmativeFill(palette, false);
    const Case cases[] = {
        {true, false, green, Qt::white, green},
        {true, true, affirmativeFill(palette, true), Qt::white, green},
        {false, false, LifecycleStyle::background.in(palette), LifecycleStyle::foreground.in(palette),
         LifecycleStyle::border.in(palette)},
        {false, true, LifecycleStyle::background.in(palette), LifecycleStyle::foreground.in(palette),
         LifecycleStyle::border.in(palette)},
    };
    for (const Case &each : cases) {
        const ButtonPaint look = PromptButtonStyle(each.good).paint(palette, {each.pressed, false});
        EXPECT_EQ(look.fill, each.fill) << each.good << each.pressed;
        EXPECT_EQ(look.label, each.label);
        EXPECT_EQ(look.outline, each.outline);
        EXPECT_EQ(look.radius, 8);
    }
    std::unique_ptr<QPushButton> shortOne(PromptButtonStyle::button(QStringLiteral("Answer"), true));
    std::unique_ptr<QPushButton> longOne(
        PromptButtonStyle::button(QStringLiteral("Answer with the longest label that a prompt could show"), true));
    EXPECT_EQ(shortOne->sizeHint().height(), 26);
    EXPECT_EQ(longOne->sizeHint().height(), 26);
    EXPECT_GT(longOne->sizeHint().width(), shortOne->sizeHint().width() + 200);
    EXPECT_EQ(longOne->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

} // namespace
} // namespace quorl::testing
