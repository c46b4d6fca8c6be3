#include "conversations/lifecycle/question_prompt_model.h"
#include "conversations/transcript/transcript_grouping.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Model = QuestionPromptModel;
const std::string custom(customAnswerKey);

JSONValue promptJSON(std::string_view text)
{
    return JSONValue::decode(text);
}

std::vector<JSONValue> list(std::string_view text)
{
    return JSONValue::decode(text).array();
}

struct Shown {
    std::vector<std::string> labels;
    std::vector<bool> recommended;
    bool freeform;
    bool operator==(const Shown &) const = default;
};

Shown shownQuestion(const Model::Question &question)
{
    Shown result{{}, {}, question.freeform};
    for (const Model::Option &option : question.options) {
        result.labels.push_back(option.key == custom ? "+" + option.label : option.label);
        result.recommended.push_back(option.recommended);
    }
    return result;
}

TEST(QuestionPromptModel, ReadsQuestionsOfEitherAgent)
{
    struct Case {
        const char *name;
        const char *object;
        bool codex;
        Shown expected;
    };
    const std::vector<Case> cases{
        {"suffix in capitals", R"j({"options":[{"label":"A (RECOMMENDED)"},{"label":"B"}]})j", false,
         {{"A (RECOMMENDED)", "B", "+Other"}, {true, false, false}, false}},
        {"later picks reduced to the first", R"j({"options":[{"label":"A"},{"label":"B","recommended":true},
          {"label":"C (Recommended)"}]})j", false,
         {{"A", "B", "C (Recommended)", "+Other"}, {false, true, false, false}, false}},
        {"first pick keeps the others", R"({"options":[{"label":"A","recommended":true},{"label":"B"},
          {"label":"C","recommended":true}]})", false,
         {{"A", "B", "C", "+Other"}, {true, false, true, false}, false}},
        {"codex without isOther", R"({"options":[{"label":"A"},{"label":"B"}],"isOther":false})", true,
         {{"A", "B"}, {false, false}, false}},
        {"codex with isOther", R"({"options":[{"label":"A"},{"label":"B"}],"isOther":true})", true,
         {{"A", "B", "+Other"}, {false, false, false}, false}},
        {"codex, no options", R"({"question":"Name?"})", true, {{}, {}, true}},
        {"codex, null options", R"({"options":null})", true, {{}, {}, true}},
        {"codex, empty options", R"({"options":[],"isOther":true})", true, {{}, {}, true}},
        {"claude, no options", R"({"options":[]})", false, {{"+Other"}, {false}, false}},
        {"label not a string", R"({"options":[{"label":3}]})", false, {{"Option", "+Other"}, {false, false}, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownQuestion(Model::read(promptJSON(c.object), c.codex)), c.expected) << c.name;

    const Model::Question read = Model::read(
        promptJSON(R"({"question":"Key?","header":"Access","multiSelect":true,"isSecret":true,"options":[]})"), true);
    EXPECT_EQ(read.header, std::optional<std::string>("Access"));
    EXPECT_EQ(read.text, "Key?");
    EXPECT_TRUE(read.multi);
    EXPECT_TRUE(read.secret);
    EXPECT_FALSE(Model::read(promptJSON(R"({"isSecret":true})"), false).secret);
    EXPECT_EQ(Model::read(promptJSON("7"), false).text, "Question");
    const Model::Option other = Model::read(promptJSON("{}"), false).options.back();
    EXPECT_EQ(other, (Model::Option{"Other", "Type your own answer", false, custom}));
}

TEST(QuestionAnswers, AnswersFromTheAgentsLabelsInItsOrder)
{
    struct Case {
        const char *name;
        const char *question;
        bool codex;
        std::set<std::string> chosen;
        std::string typed;
        std::optional<std::string> answer;
    };
    const char *abc = R"({"options":[{"label":"A"},{"label":"B"},{"label":"C"}]})";
    const std::vector<Case> cases{
        {"agent's order", abc, false, {"C", "A"}, "", "A, C"},
        {"typed comes last", abc, false, {"C", "A", custom}, "  x\n", "A, C, x"},
        {"other without text", abc, false, {"A", custom}, " \n ", std::nullopt},
        {"nothing chosen", abc, false, {}, "typed", std::nullopt},
        {"codex free-form", R"({"options":null})", true, {}, "  Ada \n", "Ada"},
        {"codex free-form blank", R"({"options":[]})", true, {}, " \n\t", std::nullopt},
        {"codex other not allowed", R"({"options":[{"label":"A"}],"isOther":false})", true, {custom}, "x",
         std::nullopt},
        {"codex other allowed", R"({"options":[{"label":"A"}],"isOther":true})", true, {custom}, "x", "x"},
        {"claude without options", R"({"options":[]})", false, {custom}, "word", "word"},
        {"label not a string", R"({"options":[{"label":3}]})", false, {"Option"}, "", std::nullopt},
    };
    for (const Case &c : cases) {
        QuestionAnswers answers;
        if (!c.chosen.empty())
            answers.selections[0] = c.chosen;
        answers.other[0] = c.typed;
        EXPECT_EQ(answers.answer(0, promptJSON(c.question), c.codex), c.answer) << c.name;
    }

    QuestionAnswers toggled;
    toggled.toggle("A", 0, true);
    toggled.toggle("A", 0, true);
    EXPECT_EQ(toggled.answer(0, promptJSON(abc), false), std::nullopt);
    EXPECT_TRUE(toggled.selections.contains(0));
    toggled.toggle("B", 1, false);
    toggled.toggle("B", 1, false);
    toggled.toggle("C", 1, false);
    EXPECT_EQ(toggled.selections[1], (std::set<std::string>{"C"}));
}

TEST(QuestionAnswers, BuildsTheAnswerMapOnlyWhenEveryQuestionIsAnswered)
{
    const std::vector<JSONValue> questions = list(R"([
        {"id":"colour","question":"Colour?","options":[{"label":"Red"},{"label":"Blue"}],"isOther":false},
        {"id":"name","question":"Name?"}])");
    QuestionAnswers answers;
    answers.selections[0] = {"Blue"};
    EXPECT_EQ(answers.all(questions, true), std::nullopt);
    answers.other[1] = "Ada";
    using Map = std::map<std::string, std::string>;
    EXPECT_EQ(answers.all(questions, true), (Map{{"colour", "Blue"}, {"name", "Ada"}}));
    answers.selections[1] = {custom};
    EXPECT_EQ(answers.all(questions, false), (Map{{"Colour?", "Blue"}, {"Name?", "Ada"}}));
    EXPECT_EQ(answers.all(list(R"([{"options":[{"label":"A"}]}])"), false), std::nullopt);
    EXPECT_EQ(QuestionAnswers().all({}, true), Map{});
}

TEST(QuestionPromptModel, MovesOnToTheNextUnansweredQuestion)
{
    const std::vector<JSONValue> four = list(R"([{"question":"1","options":[{"label":"A"}]},
        {"question":"2","options":[{"label":"A"}]},{"question":"3","options":[{"label":"A"}]},
        {"question":"4","options":[{"label":"A"}]}])");
    QuestionAnswers answers;
    answers.selections[2] = {"A"};
    Model model(four, answers, false, 1);
    model.select(1, model.questions[1].options[0]);
    EXPECT_EQ(model.current, 3);
    model.select(3, model.questions[3].options[0]);
    EXPECT_EQ(model.current, 0);
    model.select(0, model.questions[0].options[0]);
    EXPECT_EQ(model.current, 0);
    EXPECT_EQ(model.answered(), 4);
    EXPECT_EQ(Model(four, {}, false, 4).current, 0);
    EXPECT_EQ(Model(four, {}, false, -1).current, 0);

    // "Other" in a one-choice question waits for its text.
    Model other(four, {}, false, 1);
    other.select(1, other.questions[1].options[1]);
    EXPECT_EQ(other.current, 1);
    EXPECT_TRUE(other.showsOtherField(1));
}

TEST(QuestionPromptModel, ChoosesByDigitOnlyWhenTheDigitNamesAnOption)
{
    const std::vector<JSONValue> questions = list(R"([{"question":"Q","options":[{"label":"A"},{"label":"B"}]},
        {"question":"R","options":[{"label":"A"}]}])");
    Model model(questions, {}, false, 0);
    for (int digit : {0, 4, -1}) {
        EXPECT_FALSE(model.press(digit)) << digit;
        EXPECT_EQ(model.answers, QuestionAnswers()) << digit;
    }
    EXPECT_TRUE(model.press(3));
    EXPECT_EQ(model.answers.selections[0], (std::set<std::string>{custom}));
    EXPECT_FALSE(model.press(1));
    EXPECT_EQ(model.current, 0);

    Model freeform(list(R"([{"question":"Name?"}])"), {}, true, 0);
    EXPECT_TRUE(freeform.showsOtherField(0));
    EXPECT_FALSE(freeform.press(1));
}

TEST(QuestionAnswers, ReadsTheChoicesBackFromTheReply)
{
    struct Case {
        const char *name;
        std::string reply;
        std::map<int, std::set<std::string>> selections;
        std::map<int, std::string> other;
    };
    const std::vector<JSONValue> questions = list(R"([
        {"question":"Pick?","options":[{"label":"A"},{"label":"B"}]},
        {"question":"Colour?","options":[{"label":"Red"},{"label":"Red, white"}]},
        {"question":"Never asked?","options":[{"label":"A"}]}])");
    const std::vector<Case> cases{
        {"own words after a label",
         R"(User answered: "Pick?"="A, and quickly please", "Colour?"="Red, white". You can now continue. "x")",
         {{0, {"A", custom}}, {1, {"Red, white"}}},
         {{0, "and quickly please"}}},
        {"last answer without the closing stop", R"("Colour?"="Red")", {{1, {"Red"}}}, {}},
        {"nothing found", "The user declined.", {}, {}},
        {"only own words", R"("Pick?"="Neither")", {{0, {custom}}}, {{0, "Neither"}}},
    };
    for (const Case &c : cases) {
        const QuestionAnswers answers = QuestionAnswers::fromReply(questions, c.reply);
        EXPECT_EQ(answers.selections, c.selections) << c.name;
        EXPECT_EQ(answers.other, c.other) << c.name;
    }
}

TEST(QuestionAnswers, MasksPrivateAnswersOfAFoldedQuestionResult)
{
    const std::string reply = R"(Answers: "Token?"="hunter2", "Team?"="Core". Continue.)";
    const std::string masked = R"(Answers: "Token?"="••••••", "Team?"="Core". Continue.)";
    const std::vector<JSONValue> questions = list(R"([{"id":"t","question":"Token?","isSecret":true},
        {"id":"team","question":"Team?","isSecret":false}])");
    EXPECT_EQ(QuestionAnswers::maskingPrivate(questions, reply), masked);
    EXPECT_EQ(QuestionAnswers::fromReply(questions, masked).other.at(0), "••••••");

    TranscriptEntry question;
    question.id = "q";
    question.role = "Question";
    question.tool = TranscriptTool{"AskUserQuestion", JSONValue::makeObject({{"questions", JSONValue(questions)}}), {},
                                   "q-1"};
    TranscriptEntry result;
    result.id = "r";
    result.role = "Tool result";
    result.text = reply;
    result.result = TranscriptToolResult{"q-1", reply, false};
    const TranscriptEntries visible = TranscriptGrouping::visibleEntries({question, result}, {}, false, false);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].result->text, masked);
}

} // namespace
} // namespace quorl
