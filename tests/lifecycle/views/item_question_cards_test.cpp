#include "conversations/lifecycle_record_fixture.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/pages/planning/item_question_cards.h"
#include "lifecycle/pages/tests/growing_text_field.h"
#include "record/project_store.h"
#include "record/types/option.h"
#include "support/user_input.h"
#include "support/views/markup_shown.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

QUuid cardsID(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

ItemDetail::Asked cardsQuestion(int n, std::vector<InputDetail::Choice> options = {})
{
    return {cardsID(n), cardsID(100 + n), "Question " + std::to_string(n), std::nullopt, std::nullopt,
            std::move(options), std::nullopt, std::nullopt, false, false};
}

// The page actions of the open record, or, with no record open, the
// model's own refusal.
class CardsActionSource final : public LifecycleActionSource {
public:
    std::shared_ptr<LifecycleActing> open;
    std::shared_ptr<LifecycleActing> actions() override
    {
        if (!open)
            throw QuorlError("No project record is open.");
        return open;
    }
};

TEST(ItemQuestionCardsReadyTest, OnlyQuestionsWithAnInputAndWordsAreReady)
{
    const std::vector<InputDetail::Choice> options{{cardsID(7), "Email", "", std::nullopt},
                                                   {cardsID(8), "Phone", "", std::nullopt}};
    using Draft = QuestionDrafts::Draft;
    struct Case {
        const char *name;
        std::optional<Draft> draft;
        bool hasInput;
        std::optional<QuestionAnswer> answer;
    };
    const QUuid input = cardsID(101);
    const Case cases[] = {
        {"no draft", std::nullopt, true, std::nullopt},
        {"blank words alone", Draft{std::nullopt, " \n\t "}, true, std::nullopt},
        {"an option and a padded word", Draft{cardsID(8), "  soon  "}, true, QuestionAnswer{input, "Phone. soon", cardsID(8)}},
        {"an option alone", Draft{cardsID(7), ""}, true, QuestionAnswer{input, "Email", cardsID(7)}},
        {"an unknown option keeps its id beside the words", Draft{cardsID(9), " both "}, true,
         QuestionAnswer{input, "both", cardsID(9)}},
        {"an unknown option and no words", Draft{cardsID(9), " "}, true, std::nullopt},
        {"a question without an input", Draft{cardsID(7), "x"}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        QuestionDrafts drafts;
        ItemDetail::Asked question = cardsQuestion(1, options);
        if (!c.hasInput)
            question.input.reset();
        if (c.draft)
            drafts.setText(ItemQuestionCards::draftKey(question), c.draft->text);
        if (c.draft)
            drafts.setOption(ItemQuestionCards::draftKey(question), c.draft->option);
        const std::vector<QuestionAnswer> ready = ItemQuestionCards::ready({question}, drafts);
        if (c.answer)
            EXPECT_EQ(ready, std::vector<QuestionAnswer>{*c.answer}) << c.name;
        else
            EXPECT_TRUE(ready.empty()) << c.name;
    }
}

TEST(ItemQuestionCardsReadyTest, TheDraftKeyIsTheInputElseTheQuestion)
{
    ItemDetail::Asked question = cardsQuestion(3);
    EXPECT_EQ(ItemQuestionCards::draftKey(question), cardsID(103));
    question.input.reset();
    EXPECT_EQ(ItemQuestionCards::draftKey(question), cardsID(3));
}

class ItemQuestionCardsTest : public LifecycleRecordTest {
protected:
    CardsActionSource source;
    QuestionDrafts drafts;
    std::optional<std::string> issue;
    int runs = 0;

    ItemQuestionCards::Act runner()
    {
        return [this](ItemQuestionCards::Action action) {
            ++runs;
            try {
                runTask(action());
                issue.reset();
            } catch (const QuorlError &error) {
                issue = error.message();
            }
        };
    }

    Item item()
    {
        return add(Item("Login page", "Let people sign in.", ItemPriority::high, 0, ItemSourceKind::person, 1,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::none));
    }
    // Three open questions about the item; the first offers two options.
    ItemDetail askedThree(const Item &about)
    {
        const RoleConversation talk =
            addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, about.id, minutesAgo(60));
        for (int n = 0; n < 3; ++n) {
            const Question question = addQuestion(talk.id, "Question " + std::to_string(n), minutesAgo(50 - n));
            addInput(InputKind::answer, question.id, minutesAgo(50 - n), n == 0 ? std::optional(about.id) : std::nullopt);
            if (n == 0) {
                add(Option(OptionAboutKind::question, question.id, 0, "Email", "A link by mail.", false));
                add(Option(OptionAboutKind::question, question.id, 1, "Phone", "", false));
            }
        }
        return runTask(ItemDetail::load(about.id, store, now, london));
    }
    static QAbstractButton *option(ItemQuestionCards &cards, const InputDetail::Choice &choice)
    {
        return cards.findChild<QAbstractButton *>(choice.id.toString(QUuid::WithoutBraces));
    }
    static std::vector<GrowingTextField *> fields(ItemQuestionCards &cards)
    {
        const QList<GrowingTextField *> found = cards.findChildren<GrowingTextField *>(QStringLiteral("answerField"));
        return {found.begin(), found.end()};
    }
    static QString footer(ItemQuestionCards &cards)
    {
        return cards.findChild<QLabel *>(QStringLiteral("answeredCount"))->text();
    }
    static QPushButton &sendButton(ItemQuestionCards &cards)
    {
        return *cards.findChild<QPushButton *>(QStringLiteral("sendAnswers"));
    }
};

TEST_F(ItemQuestionCardsTest, SendingWaitsForEveryOpenQuestion)
{
    const ItemDetail detail = askedThree(item());
    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(detail);
    ASSERT_EQ(fields(cards).size(), 3u);
    EXPECT_EQ(fields(cards)[0]->placeholderText(), QStringLiteral("Or in your words"));
    EXPECT_EQ(fields(cards)[1]->placeholderText(), QStringLiteral("Your answer"));
    EXPECT_EQ(footer(cards), QStringLiteral("0 of 3 answered"));

    testing::mouseClick(option(cards, detail.openQuestions()[0].options[1]), Qt::LeftButton);
    fields(cards)[1]->setPlainText(QStringLiteral(" \n "));
    fields(cards)[2]->setPlainText(QStringLiteral("Yes"));
    EXPECT_EQ(footer(cards), QStringLiteral("2 of 3 answered")) << "blank words answer nothing";
    EXPECT_FALSE(sendButton(cards).isEnabled());
    fields(cards)[1]->setPlainText(QStringLiteral("Both"));
    EXPECT_EQ(footer(cards), QStringLiteral("3 of 3 answered"));
    EXPECT_TRUE(sendButton(cards).isEnabled());
}

TEST_F(ItemQuestionCardsTest, ChoosingTheChosenOptionAgainUnchoosesItAndKeepsTheWords)
{
    const ItemDetail detail = askedThree(item());
    const ItemDetail::Asked first = detail.openQuestions()[0];
    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(detail);
    fields(cards)[0]->setPlainText(QStringLiteral("by Friday"));
    QAbstractButton *email = option(cards, first.options[0]);
    testing::mouseClick(email, Qt::LeftButton);
    EXPECT_TRUE(email->isChecked());
    EXPECT_EQ(drafts.draft(*first.input), (QuestionDrafts::Draft{first.options[0].id, "by Friday"}));
    testing::mouseClick(option(cards, first.options[1]), Qt::LeftButton);
    EXPECT_FALSE(email->isChecked()) << "one option at a time";
    testing::mouseClick(option(cards, first.options[1]), Qt::LeftButton);
    EXPECT_EQ(drafts.draft(*first.input), (QuestionDrafts::Draft{std::nullopt, "by Friday"}));
    fields(cards)[0]->clear();
    EXPECT_EQ(drafts.draft(*first.input), (QuestionDrafts::Draft{std::nullopt, ""})) << "an emptied draft stays";
}

TEST_F(ItemQuestionCardsTest, TwoWindowsOfOneItemShowOneDraftAndAReopenedWindowFindsIt)
{
    const ItemDetail detail = askedThree(item());
    ItemQuestionCards one(source, drafts, runner());
    one.setDetail(detail);
    {
        ItemQuestionCards closing(source, drafts, runner());
        closing.setDetail(detail);
        fields(closing)[2]->setPlainText(QStringLiteral("Half an answer"));
        testing::mouseClick(option(closing, detail.openQuestions()[0].options[0]), Qt::LeftButton);
    }
    EXPECT_EQ(fields(one)[2]->toPlainText(), QStringLiteral("Half an answer"));
    EXPECT_TRUE(option(one, detail.openQuestions()[0].options[0])->isChecked());
    ItemQuestionCards reopened(source, drafts, runner());
    reopened.setDetail(detail);
    EXPECT_EQ(fields(reopened)[2]->toPlainText(), QStringLiteral("Half an answer"));
}

TEST_F(ItemQuestionCardsTest, ASuccessfulSendRemovesOnlyTheSentDrafts)
{
    const Item login = item();
    const ItemDetail detail = askedThree(login);
    const QUuid elsewhere = cardsID(555);
    drafts.setText(elsewhere, "another item's draft");
    source.open = std::make_shared<RecordOnlyActions>(store);
    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(detail);
    testing::mouseClick(option(cards, detail.openQuestions()[0].options[0]), Qt::LeftButton);
    fields(cards)[1]->setPlainText(QStringLiteral(" Two "));
    fields(cards)[2]->setPlainText(QStringLiteral("Three"));
    testing::mouseClick(&sendButton(cards), Qt::LeftButton);

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(issue, std::nullopt);
    EXPECT_EQ(drafts.drafts().size(), 1u);
    EXPECT_TRUE(drafts.draft(elsewhere));
    const ItemDetail after = runTask(ItemDetail::load(login.id, store, now, london));
    EXPECT_TRUE(after.openQuestions().empty());
    ASSERT_EQ(after.answered().size(), 3u);
    EXPECT_EQ(after.answered()[0].answer, "Email");
    EXPECT_EQ(after.answered()[1].answer, "Two");
}

TEST_F(ItemQuestionCardsTest, AFailedSendKeepsEveryDraft)
{
    const ItemDetail detail = askedThree(item());
    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(detail);
    testing::mouseClick(option(cards, detail.openQuestions()[0].options[0]), Qt::LeftButton);
    fields(cards)[1]->setPlainText(QStringLiteral("Two"));
    fields(cards)[2]->setPlainText(QStringLiteral("Three"));
    const auto before = drafts.drafts();
    testing::mouseClick(&sendButton(cards), Qt::LeftButton);
    EXPECT_EQ(issue, "No project record is open.");
    EXPECT_EQ(drafts.drafts(), before);
}

TEST_F(ItemQuestionCardsTest, KeepingAReopenedAnswerRemovesItsDraftOnlyOnSuccess)
{
    const Item login = item();
    const RoleConversation talk =
        addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, login.id, minutesAgo(60));
    const Question asked = addQuestion(talk.id, "Remember me?", minutesAgo(40), true);
    const auto actions = std::make_shared<RecordOnlyActions>(store);
    runTask(actions->changeAnswer(asked.id));
    const ItemDetail detail = runTask(ItemDetail::load(login.id, store, now, london));
    ASSERT_EQ(detail.openQuestions().size(), 1u);
    const ItemDetail::Asked reopened = detail.openQuestions()[0];
    ASSERT_EQ(reopened.previousAnswer, "Yes.");

    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(detail);
    const auto shown = cards.findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](QLabel *label) { return label->text() == QStringLiteral("Your answer was: Yes."); }));
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                             [](QLabel *label) { return label->text().startsWith(QStringLiteral("Its lean")); }))
        << "the previous answer stands in for the lean";
    fields(cards)[0]->setPlainText(QStringLiteral("No, forget me"));
    auto *keep = cards.findChild<QAbstractButton *>(QStringLiteral("keepAnswer"));
    testing::mouseClick(keep, Qt::LeftButton);
    EXPECT_EQ(issue, "No project record is open.");
    EXPECT_TRUE(drafts.draft(ItemQuestionCards::draftKey(reopened)));

    source.open = actions;
    testing::mouseClick(keep, Qt::LeftButton);
    EXPECT_EQ(issue, std::nullopt);
    EXPECT_FALSE(drafts.draft(ItemQuestionCards::draftKey(reopened)));
    EXPECT_TRUE(runTask(ItemDetail::load(login.id, store, now, london)).openQuestions().empty());
}

TEST_F(ItemQuestionCardsTest, AnItemWithoutOpenQuestionsShowsNothing)
{
    const ItemDetail detail = runTask(ItemDetail::load(item().id, store, now, london));
    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(detail);
    EXPECT_TRUE(cards.isHidden());
    EXPECT_TRUE(fields(cards).empty());
}

TEST_F(ItemQuestionCardsTest, AQuestionAndItsOptionsShowAsThePlannerWroteThem)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const std::string written = "<b>Email</b> <img src=\"/nowhere/agent.png\">";
    const Item about = item();
    const RoleConversation talk =
        addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, about.id, minutesAgo(60));
    const Question question = addQuestion(talk.id, written, minutesAgo(50));
    addInput(InputKind::answer, question.id, minutesAgo(50), about.id);
    add(Option(OptionAboutKind::question, question.id, 0, written, written, false));
    add(Option(OptionAboutKind::question, question.id, 1, written, "", false));
    ItemQuestionCards cards(source, drafts, runner());
    cards.setDetail(runTask(ItemDetail::load(about.id, store, now, london)));
    EXPECT_EQ(markupShownUnder(cards, QString::fromStdString(written)).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(toolTipsShowing(cards, QString::fromStdString(written)), 2);
}

} // namespace
} // namespace quorl::testing
