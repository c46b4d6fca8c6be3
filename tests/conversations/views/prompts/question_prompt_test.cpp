#include "app/agents/agent_answers.h"
#include "app/agents/approval.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/prompts/question_option_row.h"
#include "conversations/views/prompts/question_prompt.h"
#include "core/conversations/conversation_repository.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "widgets/cards/chip_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorl::testing {
namespace {

JSONValue promptQuestion(const std::string &text, std::vector<std::string> labels, bool multi = false,
                   std::optional<std::string> header = std::nullopt)
{
    JSONValue::Array options;
    for (const std::string &label : labels)
        options.push_back(JSONValue::makeObject({{"label", label}}));
    JSONValue object = JSONValue::makeObject({{"question", text}, {"options", JSONValue(options)}, {"multiSelect", multi}});
    if (header)
        object.set("header", *header);
    return object;
}

// A prompt over questions with a draft of its own, recording what it
// reports.
class PromptTest : public ::testing::Test {
protected:
    QuestionDraft draft;
    std::vector<std::pair<bool, std::map<std::string, std::string>>> replies;
    std::unique_ptr<QuestionPrompt> prompt;

    QuestionPrompt &make(std::vector<JSONValue> questions, std::optional<CodexQuestions> codex = std::nullopt,
                         bool responding = false)
    {
        prompt = std::make_unique<QuestionPrompt>(
            std::move(questions),
            QuestionPrompt::DraftBinding{[this] { return draft; }, [this](const QuestionDraft &now) { draft = now; }},
            responding, std::move(codex),
            [this](bool allow, const std::map<std::string, std::string> &answers) {
                replies.emplace_back(allow, answers);
            });
        prompt->resize(640, 480);
        prompt->show();
        return *prompt;
    }

    QPushButton *button(const char *name) const
    {
        for (QPushButton *each : prompt->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (each->isVisibleTo(prompt.get()))
                return each;
        return nullptr;
    }
    QString hint() const { return visibleLabel("hint"); }
    QString chip() const
    {
        for (ChipView *each : prompt->findChildren<ChipView *>(QStringLiteral("chip")))
            if (each->isVisibleTo(prompt.get()))
                return each->look().text;
        return {};
    }
    QString visibleLabel(const char *name) const
    {
        for (QLabel *each : prompt->findChildren<QLabel *>(QString::fromLatin1(name)))
            if (each->isVisibleTo(prompt.get()))
                return each->text();
        return {};
    }
    std::vector<QuestionOptionRow *> rows() const
    {
        std::vector<QuestionOptionRow *> shown;
        for (QuestionOptionRow *each : prompt->findChildren<QuestionOptionRow *>())
            if (each->isVisibleTo(prompt.get()))
                shown.push_back(each);
        return shown;
    }
    void key(Qt::Key key) { testing::keyClick(prompt.get(), key); }
};

TEST_F(PromptTest, OneQuestionChoosesByDigitAndSubmitsWithReturn)
{
    make({promptQuestion("Which database?", {"Postgres", "SQLite (recommended)"})});
    EXPECT_EQ(chip(), QStringLiteral("QUESTION"));
    EXPECT_EQ(prompt->findChildren<QAbstractButton *>(QStringLiteral("dot")).size(), 0);
    EXPECT_EQ(button("back"), nullptr);
    EXPECT_EQ(button("next"), nullptr);
    EXPECT_EQ(hint(), QStringLiteral("Number keys choose · Enter submits"));
    ASSERT_NE(button("submit"), nullptr);
    EXPECT_FALSE(button("submit")->isEnabled());
    EXPECT_EQ(rows()[1]->accessibleName(), QStringLiteral("SQLite"));

    key(Qt::Key_7);
    EXPECT_EQ(draft, QuestionDraft{});
    key(Qt::Key_2);
    EXPECT_TRUE(rows()[1]->selected());
    EXPECT_TRUE(button("submit")->isEnabled());
    key(Qt::Key_Return);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].first);
    EXPECT_EQ(replies[0].second, (std::map<std::string, std::string>{{"Which database?", "SQLite (recommended)"}}));
}

TEST_F(PromptTest, SeveralQuestionsMoveOnPageAndSubmitTheWholeMap)
{
    const std::vector<JSONValue> questions{promptQuestion("Which database?", {"Postgres", "SQLite"}, false, "Storage"),
                                           promptQuestion("Which extras?", {"Cache", "Search", "Queue"}, true),
                                           promptQuestion("Which name?", {"Shop", "Store"})};
    make(questions);
    EXPECT_EQ(button("back")->isEnabled(), false);
    ASSERT_NE(button("next"), nullptr);
    EXPECT_EQ(button("submit"), nullptr);
    EXPECT_EQ(visibleLabel("position"), QStringLiteral("1 of 3"));
    EXPECT_TRUE(hint().endsWith(QStringLiteral("Enter moves on · 0 of 3 answered")));
    EXPECT_EQ(chip(), QStringLiteral("STORAGE"));

    // A one-choice answer moves on; a multi-choice one stays.
    key(Qt::Key_1);
    EXPECT_EQ(draft.current, 1);
    EXPECT_EQ(visibleLabel("chooseAny"), QStringLiteral("Choose any"));
    key(Qt::Key_3);
    key(Qt::Key_1);
    EXPECT_EQ(draft.current, 1);
    key(Qt::Key_Right);
    EXPECT_EQ(draft.current, 2);
    key(Qt::Key_Left);
    EXPECT_EQ(draft.current, 1);
    key(Qt::Key_Right);
    // Two options and "Other": 7 chooses nothing.
    key(Qt::Key_7);
    EXPECT_EQ(draft.answers.selections.count(2), 0u);
    // Return on a question left unanswered moves on only while it can.
    key(Qt::Key_Return);
    EXPECT_EQ(draft.current, 2);
    key(Qt::Key_2);
    EXPECT_EQ(button("next"), nullptr);
    ASSERT_NE(button("submit"), nullptr);
    EXPECT_EQ(button("submit")->text(), QStringLiteral("Submit all"));
    key(Qt::Key_Return);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, *draft.answers.all(questions, false));
    EXPECT_EQ(replies[0].second, (std::map<std::string, std::string>{
                                     {"Which database?", "Postgres"},
                                     {"Which extras?", "Cache, Queue"},
                                     {"Which name?", "Store"}}));
}

TEST_F(PromptTest, ChoosingOtherFocusesTheFieldAndSwitchesTheDigitsOff)
{
    make({promptQuestion("Which database?", {"Postgres", "SQLite"})});
    key(Qt::Key_3);
    EXPECT_TRUE(prompt->typing());
    auto *field = prompt->findChild<QPlainTextEdit *>(QStringLiteral("answer"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Your answer"));
    EXPECT_EQ(prompt->focusWidget(), field);
    for (QWidget *number : prompt->findChildren<QWidget *>(QStringLiteral("number")))
        EXPECT_FALSE(number->isVisibleTo(prompt.get()));
    EXPECT_EQ(hint(), QStringLiteral("Enter submits"));
    key(Qt::Key_1);
    EXPECT_EQ(draft.answers.selections.at(0), std::set<std::string>{std::string(customAnswerKey)});

    testing::keyClicks(field, QStringLiteral("DuckDB"));
    EXPECT_EQ(draft.answers.other.at(0), "DuckDB");
    EXPECT_TRUE(button("submit")->isEnabled());
    testing::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, (std::map<std::string, std::string>{{"Which database?", "DuckDB"}}));
}

TEST_F(PromptTest, CodexOffersToContinueWithoutAnswers)
{
    JSONValue asked = promptQuestion("Which branch?", {"main", "dev"});
    asked.set("id", "branch");
    CodexQuestions codex;
    codex.isBlocking = false;
    make({asked}, codex);
    EXPECT_EQ(visibleLabel("codexNote"),
              QStringLiteral("This question is optional. Answer it, or explicitly continue without answers."));
    // Codex adds no "Other" without asking for it.
    EXPECT_EQ(rows().size(), 2u);
    ASSERT_NE(button("decline"), nullptr);
    EXPECT_EQ(button("decline")->text(), QStringLiteral("Continue without answers"));
    button("decline")->click();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].first);
    EXPECT_TRUE(replies[0].second.empty());
}

TEST_F(PromptTest, NothingReactsWhileResponding)
{
    make({promptQuestion("Which database?", {"Postgres", "SQLite"})}, std::nullopt, true);
    EXPECT_NE(prompt->findChild<QWidget *>(QStringLiteral("responding")), nullptr);
    key(Qt::Key_1);
    testing::mouseClick(rows()[0], Qt::LeftButton);
    button("decline")->click();
    EXPECT_EQ(draft, QuestionDraft{});
    EXPECT_TRUE(replies.empty());
}

TEST_F(PromptTest, ABuiltCardLeavesTheFocusWhereItIs)
{
    QWidget window;
    auto *composer = new QLineEdit(&window);
    window.show();
    composer->setFocus();
    auto *card = new QuestionPrompt({promptQuestion("Which database?", {"Postgres", "SQLite"})},
                                    {[this] { return draft; }, [this](const QuestionDraft &now) { draft = now; }},
                                    false, std::nullopt, [](bool, const auto &) {}, &window);
    card->show();
    EXPECT_EQ(window.focusWidget(), composer);
    testing::keyClick(card, Qt::Key_3);
    EXPECT_NE(window.focusWidget(), composer);
}

std::string everythingUnder(const std::filesystem::path &folder)
{
    std::string all;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            all += entry.path().string() + "\n" + bytes.str();
        }
    return all;
}

TEST(PrivateAnswerTest, StaysOutOfLocalStateLogsAndTranscript)
{
    AppModelFixture app;
    const std::filesystem::path project = app.makeProject("shop");
    Conversation record = Conversation::create(Provider::codex, project.string(), app.clock.now());
    record.title = "Deploy";
    ConversationRepository(app.state / "quorl.sqlite").save(record);
    std::unique_ptr<AppModel> model = app.makeRoot(false);
    const std::shared_ptr<ConversationRuntime> runtime = model->runtime(record.id);
    ASSERT_TRUE(runtime);

    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = JSONValue("request-7");
    approval.title = "Questions";
    approval.questions = {JSONValue::makeObject({{"id", "token"}, {"question", "Deploy token?"}, {"isSecret", true}})};
    approval.codexQuestions = CodexQuestions{};
    approval.codexQuestions->turnID = "turn-1";
    approval.codexQuestions->questions = approval.questions;
    runtime->setApprovals({approval});

    std::optional<QCoro::Task<void>> sending;
    QuestionPrompt prompt(
        approval.questions,
        {[&] { return runtime->questionDraft(approval.id); },
         [&](const QuestionDraft &draft) { runtime->setQuestionDraft(approval.id, draft); }},
        false, approval.codexQuestions, [&](bool allow, const std::map<std::string, std::string> &answers) {
            sending = answerApproval(*model, runtime, approval.id, allow, answers, std::nullopt);
        });
    prompt.show();
    auto *field = prompt.findChild<QLineEdit *>(QStringLiteral("privateAnswer"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Private answer"));
    EXPECT_NE(prompt.findChild<QLabel *>(QStringLiteral("privateNote")), nullptr);

    const std::string secret = "s3cret-Quokka-42";
    testing::keyClicks(field, QString::fromStdString(secret));
    EXPECT_EQ(field->displayText().toStdString().find(secret), std::string::npos);
    testing::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(sending);
    runTask(std::move(*sending));
    EXPECT_TRUE(runtime->approvals().empty());

    EXPECT_TRUE(model->saveConversationDrafts());
    EXPECT_TRUE(model->flushLocalState(*runtime));
    EXPECT_EQ(everythingUnder(app.state).find(secret), std::string::npos);
    EXPECT_EQ(model->log().tail(AppLog::memoryLines).find(secret), std::string::npos);
    for (const TranscriptEntry &entry : runtime->entries())
        EXPECT_EQ(entry.text.find(secret), std::string::npos);
}

} // namespace
} // namespace quorl::testing
