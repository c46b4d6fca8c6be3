#include "record/setup/project_test.h"
#include "record/setup/test_scope.h"
#include "record/types/story_test.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

ProjectTest discovered()
{
    return ProjectTest("unit", "unit", "ctest", std::nullopt, TestStatus::discovered, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt);
}

TEST(ProjectTest, RoundTripsWithItsLinks)
{
    ProjectTest full("ui", "snapshot", "npm test", "the page draws", TestStatus::approved, -5, "web",
                     GateKind::release, "project manager", 2);
    full = stampedSample(full);
    EXPECT_EQ(ProjectTest::schema.decode(storedRow(full)), full);
    const ProjectTest plain = stampedSample(discovered());
    EXPECT_EQ(ProjectTest::schema.decode(storedRow(plain)), plain);
    EXPECT_EQ(storedRow(plain).value("gate"), SQLValue());
    EXPECT_EQ(storedRow(full).value("gate"), SQLValue("release"));
    EXPECT_EQ(encodedColumns(plain), (std::vector<std::string>{"name", "kind", "command", "proves", "status",
                                                                "expected_ms", "cwd", "gate", "added_by",
                                                                "at_once"}));
    const TestScope scope = stampedSample(TestScope(full.id, QUuid::createUuid()));
    EXPECT_EQ(TestScope::schema.decode(storedRow(scope)), scope);
    const StoryTest offStory = stampedSample(StoryTest(QUuid::createUuid(), full.id, false, std::nullopt));
    EXPECT_EQ(StoryTest::schema.decode(storedRow(offStory)), offStory);
    const Columns columns = StoryTest::schema.encode(offStory);
    EXPECT_EQ(columns[2], (std::pair<std::string, SQLValue>("selected", 0)));
    EXPECT_EQ(columns[3], (std::pair<std::string, SQLValue>("reason", SQLValue())));
    EXPECT_EQ(refusal(offStory), "");
}

TEST(ProjectTest, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(discovered(),
                         {
                             {"status", SQLValue("Approved"),
                              "tests.status is not one of discovered, approved, retired but 'Approved'."},
                             {"status", SQLValue(), "tests.status is not present."},
                             {"gate", SQLValue("Release"),
                              "tests.gate is not one of story, phase, epic, release, test but 'Release'."},
                             {"at_once", SQLValue("2"), "tests.at_once is not an integer."},
                             {"proves", SQLValue(1), "tests.proves is not text."},
                         });
    expectDecodingFailures(StoryTest(QUuid::createUuid(), QUuid::createUuid(), true, "chosen"),
                         {
                             {"selected", SQLValue(2), "story_tests.selected is not a boolean."},
                             {"selected", SQLValue(), "story_tests.selected is not present."},
                         });
}

TEST(ProjectTest, ValidationAppliesItsRulesInOrder)
{
    const auto variant = [](auto change) {
        ProjectTest test = discovered();
        change(test);
        return test;
    };
    struct Case {
        ProjectTest test;
        std::string expected;
    };
    const Case cases[] = {
        {discovered(), ""},
        {variant([](ProjectTest &t) {
             t.name = "";
             t.kind = "";
         }),
         "A test's name cannot be empty."},
        {variant([](ProjectTest &t) { t.kind = " "; }), "A test's kind cannot be empty."},
        {variant([](ProjectTest &t) { t.command = "\n"; }), "A test's command cannot be empty."},
        {variant([](ProjectTest &t) { t.status = TestStatus::approved; }), "An approved test says what it proves."},
        {variant([](ProjectTest &t) {
             t.status = TestStatus::approved;
             t.proves = "";
         }),
         "An approved test says what it proves."},
        {variant([](ProjectTest &t) {
             t.status = TestStatus::approved;
             t.proves = " ";
         }),
         ""},
        {variant([](ProjectTest &t) { t.status = TestStatus::retired; }), ""},
        {variant([](ProjectTest &t) {
             t.gate = GateKind::story;
             t.atOnce = 0;
         }),
         "Only the release gate names its tests."},
        {variant([](ProjectTest &t) { t.gate = GateKind::test; }), "Only the release gate names its tests."},
        {variant([](ProjectTest &t) {
             t.gate = GateKind::release;
             t.atOnce = 0;
         }),
         "A test's at-once is one or more."},
        {variant([](ProjectTest &t) { t.atOnce = -1; }), "A test's at-once is one or more."},
        {variant([](ProjectTest &t) { t.atOnce = 1; }), ""},
        {variant([](ProjectTest &t) { t.expectedMs = -3; }), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.test), c.expected) << c.test.name << "/" << rawValue(c.test.status);
}

} // namespace
} // namespace quorl
