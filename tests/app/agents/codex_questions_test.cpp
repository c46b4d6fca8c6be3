#include "app/agents/codex_questions.h"

#include "support/failure_of.h"
#include "support/json_value_printer.h"

namespace quorl {
namespace {

const char *incomplete = "Codex sent an incomplete question request.";
const char *noIdentity = "Codex sent a question without a unique identity or supported answer format.";
const char *badOptions = "Codex sent invalid question options.";

JSONValue codexQuestion(const char *id, JSONValue options = nullptr)
{
    JSONValue value = JSONValue::makeObject(
        {{"id", id}, {"question", "Which one?"}, {"isOther", false}, {"isSecret", false}, {"header", "Pick"}});
    if (!options.isNull())
        value.set("options", std::move(options));
    return value;
}

JSONValue request(JSONValue questions, JSONValue turn = "U1", JSONValue blocking = true)
{
    return JSONValue::makeObject({{"turnId", turn}, {"isBlocking", blocking}, {"questions", questions}});
}

TEST(CodexQuestions, ChecksTheRequestAndKeepsItsQuestionsAsSent)
{
    JSONValue textFlag = codexQuestion("a");
    textFlag.set("isOther", "true");
    JSONValue noQuestion = codexQuestion("a");
    noQuestion.set("question", "");
    struct Case {
        const char *name;
        JSONValue params;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"options missing, null and empty", request(JSONValue::makeArray({codexQuestion("a"), codexQuestion("b", JSONValue::makeArray()),
                                                                          codexQuestion("c", JSONValue::decode(R"([{"label": "X"}])"))})),
         ""},
        {"empty turn", request(JSONValue::makeArray({codexQuestion("a")}), ""), incomplete},
        {"blocking as text", request(JSONValue::makeArray({codexQuestion("a")}), "U1", "true"), incomplete},
        {"no questions", request(JSONValue::makeArray()), incomplete},
        {"questions not a list", request(JSONValue::makeObject()), incomplete},
        {"repeated id", request(JSONValue::makeArray({codexQuestion("a"), codexQuestion("a")})), noIdentity},
        {"empty id", request(JSONValue::makeArray({codexQuestion("")})), noIdentity},
        {"flag given as text", request(JSONValue::makeArray({textFlag})), noIdentity},
        {"empty question", request(JSONValue::makeArray({noQuestion})), noIdentity},
        {"empty label", request(JSONValue::makeArray({codexQuestion("a", JSONValue::decode(R"([{"label": ""}])"))})), badOptions},
        {"options not a list", request(JSONValue::makeArray({codexQuestion("a", JSONValue::makeObject())})), badOptions},
    };
    for (const Case &test : cases)
        EXPECT_EQ(testing::failureOf([&] { CodexQuestions::fromRequest(test.params); }), test.failure) << test.name;

    const JSONValue questions = JSONValue::makeArray({codexQuestion("a"), codexQuestion("b")});
    const CodexQuestions parsed = CodexQuestions::fromRequest(request(questions, "U7", false));
    EXPECT_EQ(parsed, (CodexQuestions{"U7", false, questions.array()}));
}

TEST(CodexQuestions, AnswersEveryQuestionExactlyAsTypedOrDeclinesWithNone)
{
    const CodexQuestions asked = CodexQuestions::fromRequest(request(JSONValue::makeArray({codexQuestion("A"), codexQuestion("B")})));
    EXPECT_EQ(asked.response(true, {{"A", "  spaced  "}, {"B", "plain"}}), JSONValue::decode(R"({"answers": {
        "A": {"answers": ["  spaced  "]}, "B": {"answers": ["plain"]}}})"));
    EXPECT_EQ(asked.response(false, {}), JSONValue::decode(R"({"answers": {}})"));
    EXPECT_EQ(asked.response(false, {{"A", ""}}), JSONValue::decode(R"({"answers": {}})"));

    using Answers = std::map<std::string, std::string>;
    for (const Answers &answers : std::vector<Answers>{{{"A", "x"}, {"C", "y"}},
                                                       {{"A", "x"}},
                                                       {{"A", "x"}, {"B", " \n\t "}},
                                                       {{"A", "x"}, {"B", "y"}, {"C", "z"}}})
        EXPECT_EQ(testing::failureOf([&] { asked.response(true, answers); }), "Answer every question before submitting.");
}

} // namespace
} // namespace quorl
