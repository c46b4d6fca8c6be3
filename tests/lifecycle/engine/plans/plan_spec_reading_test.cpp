#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_steps.h"
#include "support/failure_of.h"
#include "tool_call_fixture.h"

#include <stdexcept>

namespace quorl::testing {
namespace {

enum class Reader { phases, stories, subtasks, tests, groupedTests, groupedSubtasks, groupedNowhere };

class PlanSpecReading : public ToolCallFixture {
protected:
    PlanSpecReading()
    {
        add(scopeRecord("App"), "5c0a");
        add(surfaceRecord("Main window"), "5a7f");
        add(testRecord("parses"), "7e57a1");
        add(testRecord("renders"), "7e57b2");
        add(itemRecord("Loose idea"), "1de0");
    }

    // Reads the list under `key` of the call's arguments the way the reader
    // does, so a missing list gets the accessor's sentence.
    void read(Reader reader, std::string_view arguments)
    {
        const ToolArguments call("write_plan", JSONValue::decode(arguments));
        const std::set<std::string> phases{"One", "Two"};
        const std::set<std::string> stories{"A", "B"};
        switch (reader) {
        case Reader::phases:
            phaseSpecs(call.list("phases"));
            break;
        case Reader::stories:
            runTask(storySpecs(engine, call.list("stories"), phases));
            break;
        case Reader::subtasks:
            runTask(subtaskSpecs(engine, call.list("subtasks")));
            break;
        case Reader::tests:
            runTask(testSpecs(engine, call.list("tests")));
            break;
        case Reader::groupedTests:
            runTask(grouped<TestSpec>(engine, call.list("tests"), stories, &testSpecs));
            break;
        case Reader::groupedSubtasks:
            runTask(grouped<SubtaskSpec>(engine, call.list("subtasks"), stories, &subtaskSpecs));
            break;
        case Reader::groupedNowhere:
            runTask(grouped<TestSpec>(engine, call.list("tests"), {}, &testSpecs));
            break;
        }
    }

    static std::string replaced(std::string text, const std::string &from, const std::string &to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    }

    const std::string parses = idText(fixedID("7e57a1"));
    const std::string renders = idText(fixedID("7e57b2"));
};

TEST_F(PlanSpecReading, RefusesTheFirstFaultInReadingOrderWithItsSentence)
{
    struct Case {
        const char *what;
        Reader reader;
        std::string arguments;
        std::string sentence;
    };
    // {parses} stands for the test's full id, {prefix} for its first eight
    // characters.
    const Case cases[] = {
        {"no phase list at all", Reader::phases, R"({})", "write_plan: phases is missing."},
        {"an empty phase list", Reader::phases, R"({"phases": []})", "A plan has at least one phase."},
        {"a phase without a name", Reader::phases, R"({"phases": [{"proves": "it runs"}]})",
         "write_plan: phases[0].name is missing."},
        {"a duplicate name waits for a later missing proves", Reader::phases,
         R"({"phases": [{"name": "One", "proves": "a"}, {"name": "One", "proves": "b"}, {"name": "Two"}]})",
         "write_plan: phases[2].proves is missing."},
        {"two phases of one name", Reader::phases,
         R"({"phases": [{"name": "One", "proves": "a"}, {"name": "One", "proves": "b"}]})",
         "Two phases have the same name."},
        {"a blank proves", Reader::phases, R"({"phases": [{"name": "One", "proves": " \n"}]})",
         "write_plan: phases[0].proves cannot be empty."},
        {"a phase differing only in case", Reader::stories,
         R"({"stories": [{"phase": "one", "title": "A", "focus": "f"}]})",
         "write_plan: the story ‘A’ is in phase ‘one’, which the plan does not have."},
        {"a wrong phase and no title", Reader::stories, R"({"stories": [{"phase": "one", "focus": "f"}]})",
         "write_plan: stories[0].title is missing."},
        {"a story without a phase", Reader::stories, R"({"stories": [{"title": "A", "focus": "f"}]})",
         "write_plan: stories[0].phase is missing."},
        {"a blank scope entry", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f", "scopes": ["App", " "]}]})",
         "write_plan: stories[0].scopes[1] must be text."},
        {"scopes not a list", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f", "scopes": "App"}]})",
         "write_plan: stories[0].scopes must be a list."},
        {"a scope the record lacks", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f", "scopes": ["Server"]}]})",
         "No scope is named ‘Server’. Scopes: ‘App’."},
        {"scopes before the item id", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f", "scopes": ["Server"], "item_id": ""}]})",
         "No scope is named ‘Server’. Scopes: ‘App’."},
        {"an empty item id", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f", "item_id": ""}]})",
         "write_plan: stories[0].item_id cannot be empty."},
        {"a number for an item id", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f", "item_id": 5}]})",
         "write_plan: stories[0].item_id must be text."},
        {"the item id before the title", Reader::stories,
         R"({"stories": [{"phase": "One", "item_id": "", "focus": "f"}]})",
         "write_plan: stories[0].item_id cannot be empty."},
        {"a story without focus", Reader::stories, R"({"stories": [{"phase": "One", "title": "A"}]})",
         "write_plan: stories[0].focus is missing."},
        {"two stories of one title", Reader::stories,
         R"({"stories": [{"phase": "One", "title": "A", "focus": "f"}, {"phase": "Two", "title": "A", "focus": "g"}]})",
         "Two stories have the same title; a story is named once in a plan."},
        {"a subtask's surface first", Reader::subtasks, R"({"subtasks": [{"surface": "Side panel"}]})",
         "No surface is named ‘Side panel’. Surfaces: ‘Main window’."},
        {"an empty surface is looked up", Reader::subtasks,
         R"({"subtasks": [{"surface": "", "what": "w", "judge": "j", "prototype": false}]})",
         "No surface is named ‘’. Surfaces: ‘Main window’."},
        {"a subtask without prototype", Reader::subtasks, R"({"subtasks": [{"what": "w", "judge": "j"}]})",
         "write_plan: subtasks[0].prototype is missing."},
        {"prototype as text", Reader::subtasks,
         R"({"subtasks": [{"what": "w", "judge": "j", "prototype": "yes"}]})",
         "write_plan: subtasks[0].prototype must be true or false."},
        {"a test by prefix and by full id", Reader::tests,
         R"({"tests": [{"test_id": "{prefix}", "selected": true}, {"test_id": "{PARSES}", "selected": false}]})",
         "write_plan: test {parses} is listed twice for one story."},
        {"selected as text", Reader::tests, R"({"tests": [{"test_id": "{parses}", "selected": "true"}]})",
         "write_plan: tests[0].selected must be true or false."},
        {"a grouped story checked before any group", Reader::groupedTests,
         R"({"tests": [{"story": "A", "test_id": "{parses}"}, {"story": "C", "test_id": "{renders}"}]})",
         "write_plan: tests[1] names the story ‘C’, which the plan does not have."},
        {"a grouped element keeps its place", Reader::groupedTests,
         R"({"tests": [{"story": "B", "test_id": "{parses}", "selected": true}, {"story": "A", "test_id": "{renders}", "selected": true}, {"story": "B", "test_id": "{renders}"}]})",
         "write_plan: tests[2].selected is missing."},
        {"groups read by title, whatever their order", Reader::groupedSubtasks,
         R"({"subtasks": [{"story": "B", "what": "w"}, {"story": "A", "judge": "j"}]})",
         "write_plan: subtasks[1].what is missing."},
        {"a grouped element without a story", Reader::groupedTests, R"({"tests": [{"test_id": "{parses}"}]})",
         "write_plan: tests[0].story is missing."},
        {"a plan with no stories", Reader::groupedNowhere, R"({"tests": [{"story": "A"}]})",
         "write_plan: tests[0] names the story ‘A’, which the plan does not have."},
    };
    for (const Case &test : cases) {
        std::string arguments = replaced(test.arguments, "{prefix}", parses.substr(0, 8));
        arguments = replaced(arguments, "{PARSES}", QString::fromStdString(parses).toUpper().toStdString());
        arguments = replaced(arguments, "{parses}", parses);
        arguments = replaced(arguments, "{renders}", renders);
        EXPECT_EQ(failureOf([&] { read(test.reader, arguments); }), replaced(test.sentence, "{parses}", parses))
            << test.what;
    }
}

TEST_F(PlanSpecReading, KeepsTextsAsSentAndTellsGivenFromAbsent)
{
    const ToolArguments call("write_plan", JSONValue::decode(replaced(replaced(R"({
        "phases": [{"name": "One ", "proves": " it runs\n"}, {"name": "One", "proves": "again"}],
        "stories": [
            {"phase": "One", "title": " A", "focus": "f ", "body": "", "scopes": [], "item_id": null},
            {"phase": "One ", "title": "B", "focus": "g", "scopes": [" app", "App"], "item_id": "{item}"}],
        "subtasks": [{"what": "w", "judge": "j", "prototype": true, "surface": "main WINDOW"}],
        "tests": [
            {"story": "A", "test_id": "{parses}", "selected": true, "reason": "   "},
            {"story": "B", "test_id": "{parses}", "selected": false, "reason": " why "}]
    })", "{parses}", parses), "{item}", idText(fixedID("1de0")).substr(0, 6))));

    const std::vector<PhaseSpec> phases = phaseSpecs(call.list("phases"));
    ASSERT_EQ(phases.size(), 2U);
    EXPECT_EQ(phases[0].name, "One ");
    EXPECT_EQ(phases[0].proves, " it runs\n");

    const auto stories = runTask(storySpecs(engine, call.list("stories"), {"One ", "One"}));
    ASSERT_EQ(stories.size(), 2U);
    EXPECT_EQ(stories[0].title, " A");
    EXPECT_EQ(stories[0].focus, "f ");
    EXPECT_EQ(stories[0].body, std::optional<std::string>(""));
    EXPECT_EQ(stories[0].scopeIDs, std::optional<std::vector<QUuid>>(std::vector<QUuid>{}));
    EXPECT_EQ(stories[0].itemID, std::nullopt);
    EXPECT_EQ(stories[1].phase, "One ");
    EXPECT_EQ(stories[1].body, std::nullopt);
    EXPECT_EQ(stories[1].scopeIDs, std::optional<std::vector<QUuid>>({fixedID("5c0a"), fixedID("5c0a")}));
    EXPECT_EQ(stories[1].itemID, std::optional<QUuid>(fixedID("1de0")));

    const auto subtasks = runTask(subtaskSpecs(engine, call.list("subtasks")));
    ASSERT_EQ(subtasks.size(), 1U);
    EXPECT_EQ(subtasks[0].surfaceID, std::optional<QUuid>(fixedID("5a7f")));
    EXPECT_EQ(subtasks[0].notJudge, "");
    EXPECT_TRUE(subtasks[0].prototype);

    // One test under two stories is no repeat: the rule holds per story.
    const auto tests = runTask(grouped<TestSpec>(engine, call.list("tests"), {" A", "A", "B"}, &testSpecs));
    ASSERT_EQ(tests.size(), 2U);
    EXPECT_EQ(tests.at("A").at(0).reason, std::nullopt);
    EXPECT_TRUE(tests.at("A").at(0).selected);
    EXPECT_EQ(tests.at("B").at(0).reason, std::optional<std::string>(" why "));
    EXPECT_EQ(tests.at("B").at(0).testID, fixedID("7e57a1"));

    EXPECT_TRUE(runTask(storySpecs(engine, {}, {})).empty());
    EXPECT_TRUE(runTask(scopeIDs(engine, {})).empty());
}

TEST_F(PlanSpecReading, StepsReportWhatWasWrittenBeforeTheOneThatStopped)
{
    const auto fails = [](auto error) {
        return std::function<QCoro::Task<int>()>([error]() -> QCoro::Task<int> {
            throw error;
            co_return 0;
        });
    };
    const auto gives = [](int value) {
        return std::function<QCoro::Task<int>()>([value]() -> QCoro::Task<int> { co_return value; });
    };

    Steps first("write_plan");
    EXPECT_EQ(failureOf([&] { runTask(first.run("the epic", fails(QuorlError("The disk is full.")))); }),
              "write_plan stopped writing the epic: The disk is full. Nothing was written.");
    EXPECT_TRUE(first.done().empty());

    Steps later("re_plan");
    EXPECT_EQ(runTask(later.run("the epic", gives(1))), 1);
    EXPECT_EQ(runTask(later.run("its phases", gives(2))), 2);
    EXPECT_EQ(failureOf([&] { runTask(later.run("its stories", fails(std::runtime_error("database is locked")))); }),
              "re_plan stopped writing its stories: database is locked Already written: the epic, its phases; "
              "call re_plan again to finish.");
    EXPECT_EQ(later.done(), (std::vector<std::string>{"the epic", "its phases"}));

    Steps plain("write_story");
    runTask(plain.run("the story", std::function<QCoro::Task<void>()>([]() -> QCoro::Task<void> { co_return; })));
    EXPECT_EQ(failureOf([&] {
                  runTask(plain.run("its tests", std::function<QCoro::Task<void>()>([]() -> QCoro::Task<void> {
                                        throw QuorlError("No.");
                                        co_return;
                                    })));
              }),
              "write_story stopped writing its tests: No. Already written: the story; call write_story again to "
              "finish.");
}

} // namespace
} // namespace quorl::testing
