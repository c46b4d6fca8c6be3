#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "lifecycle/models/work_popout_target.h"
#include "project/ordered_json.h"

#include <functional>
#include <unordered_set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QUuid targetStory = QUuid::fromString(QLatin1String("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));
const QUuid targetEpic = QUuid::fromString(QLatin1String("7d3c1b0e-2f4a-4c9e-8a51-0b6f9e2d4c13"));

// The description of the DecodingError the decoding throws; empty when it
// decodes.
std::string decodingFailure(const std::function<void()> &decode)
{
    try {
        decode();
    } catch (const DecodingError &error) {
        return error.description();
    }
    return {};
}

std::vector<std::string> memberKeys(const OrderedJSON &encoded)
{
    std::vector<std::string> keys;
    for (const OrderedJSON::Member &member : encoded.members())
        keys.push_back(member.key);
    return keys;
}

TEST(EpicSectionTest, EncodesEachCaseAsOneKeyAndReadsItBack)
{
    struct Case {
        EpicSection section;
        std::string text;
    };
    const Case cases[] = {
        {{EpicSection::Kind::planner, std::nullopt}, R"({"planner":{}})"},
        {{EpicSection::Kind::coordinator, std::nullopt}, R"({"coordinator":{}})"},
        {{EpicSection::Kind::plan, std::nullopt}, R"({"plan":{}})"},
        {{EpicSection::Kind::performance, std::nullopt}, R"({"performance":{}})"},
        {{EpicSection::Kind::retro, std::nullopt}, R"({"retro":{}})"},
        {{EpicSection::Kind::settings, std::nullopt}, R"({"settings":{}})"},
        {EpicSection::storySection(targetStory), R"({"story":{"_0":"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"}})"},
    };
    for (const Case &c : cases) {
        const OrderedJSON encoded = c.section.encoded();
        EXPECT_EQ(JSONValue::decode(encoded.rendered(0)), JSONValue::decode(c.text)) << c.text;
        EXPECT_EQ(EpicSection::decoded(JSONValue::decode(c.text)), c.section) << c.text;
    }
}

TEST(EpicSectionTest, IgnoresUnknownKeysAndRefusesOtherThanOneCase)
{
    EXPECT_EQ(EpicSection::decoded(JSONValue::decode(R"({"plan":{},"colour":"red"})")).kind, EpicSection::Kind::plan);
    EXPECT_EQ(EpicSection::decoded(JSONValue::decode(R"({"retro":{"ignored":1}})")).kind, EpicSection::Kind::retro);

    struct Case {
        const char *text;
        std::string failure;
    };
    const Case cases[] = {
        {R"({"plan":{},"retro":{}})", "Invalid number of keys found, expected one."},
        {R"({})", "Invalid number of keys found, expected one."},
        {R"({"Plan":{}})", "Invalid number of keys found, expected one."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodingFailure([&] { EpicSection::decoded(JSONValue::decode(c.text)); }), c.failure) << c.text;
    for (const char *bad : {R"({"story":{}})", R"({"story":{"_0":"not a uuid"}})", R"({"plan":true})", R"([])"})
        EXPECT_NE(decodingFailure([&] { EpicSection::decoded(JSONValue::decode(bad)); }), "") << bad;
}

TEST(WorkPopoutTargetTest, LeavesTheSectionOutOfEqualityHashAndIdentity)
{
    const WorkPopoutTarget atPlan{"/home/ann/shop", targetEpic, std::nullopt, EpicSection{EpicSection::Kind::plan, {}},
                                  std::nullopt};
    const WorkPopoutTarget atCoordinator{"/home/ann/shop", targetEpic, std::nullopt,
                                         EpicSection{EpicSection::Kind::coordinator, {}}, std::nullopt};
    const WorkPopoutTarget otherProject{"/home/ann/shop2", targetEpic, std::nullopt, std::nullopt, std::nullopt};
    const WorkPopoutTarget sameAsStory{"/home/ann/shop", std::nullopt, targetEpic, std::nullopt, std::nullopt};
    EXPECT_EQ(atPlan, atCoordinator);
    EXPECT_EQ(std::hash<WorkPopoutTarget>()(atPlan), std::hash<WorkPopoutTarget>()(atCoordinator));
    EXPECT_EQ(windowIdentity(atPlan), windowIdentity(atCoordinator));
    for (const WorkPopoutTarget &other : {otherProject, sameAsStory}) {
        EXPECT_NE(atPlan, other);
        EXPECT_NE(windowIdentity(atPlan), windowIdentity(other));
    }
    const std::unordered_set<WorkPopoutTarget> windows{atPlan, atCoordinator, otherProject, sameAsStory};
    EXPECT_EQ(windows.size(), 3u);
}

TEST(WorkPopoutTargetTest, WritesOnlyPresentKeysInOrderAndReadsThemBack)
{
    struct Case {
        WorkPopoutTarget target;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {{"/p", std::nullopt, std::nullopt, std::nullopt, targetEpic}, {"project", "release"}},
        {{"/p", targetEpic, std::nullopt, EpicSection::storySection(targetStory), std::nullopt}, {"project", "epic", "section"}},
        {{"/p", std::nullopt, targetStory, std::nullopt, std::nullopt}, {"project", "story"}},
        {{"", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {"project"}},
    };
    for (const Case &c : cases) {
        const OrderedJSON encoded = c.target.encoded();
        EXPECT_EQ(memberKeys(encoded), c.keys);
        const WorkPopoutTarget read = WorkPopoutTarget::decoded(JSONValue::decode(encoded.rendered(0)));
        EXPECT_EQ(read, c.target);
        EXPECT_EQ(read.section, c.target.section);
    }
    EXPECT_FALSE(WorkPopoutTarget::decoded(JSONValue::decode(R"({"project":"/p","epic":null,"section":null})")).epic);
}

TEST(WorkPopoutTargetTest, ABadMemberFailsTheWholeTarget)
{
    const char *const bad[] = {
        R"({"project":"/p","epic":"7D3C1B0E-2F4A-4C9E-8A51-0B6F9E2D4C13","section":{"plan":{},"retro":{}}})",
        R"({"project":"/p","section":{"story":{}}})",
        R"({"project":"/p","release":"soon"})",
        R"({"epic":"7D3C1B0E-2F4A-4C9E-8A51-0B6F9E2D4C13"})",
        R"({"project":3})",
    };
    for (const char *text : bad)
        EXPECT_NE(decodingFailure([&] { WorkPopoutTarget::decoded(JSONValue::decode(text)); }), "") << text;
}

} // namespace
} // namespace quorl
