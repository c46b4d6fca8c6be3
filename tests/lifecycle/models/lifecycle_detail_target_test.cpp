#include "core/json/decoding_error.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "platform/views/window_value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QUuid item = QUuid::fromString(QLatin1String("7d3c1b0e-2f4a-4c9e-8a51-0b6f9e2d4c13"));
const QUuid story = QUuid::fromString(QLatin1String("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));

TEST(LifecycleDetailTarget, RoundTripsWithAndWithoutItsStory)
{
    const LifecycleDetailTarget surface{"/home/ann/shop", LifecycleDetailTarget::Kind::surface, item, std::nullopt};
    const JSONValue three = surface.encoded();
    EXPECT_EQ(three.encode(),
              R"({"id":"7D3C1B0E-2F4A-4C9E-8A51-0B6F9E2D4C13","kind":"surface","project":"/home/ann/shop"})");
    EXPECT_EQ(LifecycleDetailTarget::decoded(three), surface);
    EXPECT_FALSE(LifecycleDetailTarget::decoded(three).story);

    const LifecycleDetailTarget test{"/home/ann/shop", LifecycleDetailTarget::Kind::test, item, story};
    const JSONValue four = test.encoded();
    ASSERT_NE(four.objectMembers(), nullptr);
    EXPECT_EQ(four.objectMembers()->size(), 4u);
    EXPECT_EQ(four["story"].string(), "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D");
    EXPECT_EQ(LifecycleDetailTarget::decoded(four).story, story);

    JSONValue nullStory = three;
    nullStory.set("story", nullptr);
    EXPECT_FALSE(LifecycleDetailTarget::decoded(nullStory).story);
    JSONValue lowerCase = three;
    lowerCase.set("id", "7d3c1b0e-2f4a-4c9e-8a51-0b6f9e2d4c13");
    EXPECT_EQ(LifecycleDetailTarget::decoded(lowerCase).id, item);
}

TEST(LifecycleDetailTarget, RefusesABadKindOrMember)
{
    const JSONValue good = LifecycleDetailTarget{"/p", LifecycleDetailTarget::Kind::item, item, std::nullopt}.encoded();
    const std::vector<std::pair<std::string, JSONValue>> changes = {
        {"kind", "story"}, {"kind", 1}, {"id", "not an id"}, {"project", true}, {"story", "nope"},
    };
    for (const auto &[key, value] : changes) {
        JSONValue bad = good;
        bad.set(key, value);
        EXPECT_THROW(LifecycleDetailTarget::decoded(bad), DecodingError) << key << " " << value.encode();
    }
    for (const char *key : {"project", "kind", "id"}) {
        JSONValue::Object members = *good.objectMembers();
        members.erase(key);
        EXPECT_THROW(LifecycleDetailTarget::decoded(JSONValue(members)), DecodingError) << key;
    }
    EXPECT_THROW(LifecycleDetailTarget::decoded(JSONValue("item")), DecodingError);
}

TEST(LifecycleDetailTarget, IsTheSameWindowWhateverItsStory)
{
    const LifecycleDetailTarget fromOne{"/p", LifecycleDetailTarget::Kind::test, item, story};
    LifecycleDetailTarget fromOther = fromOne;
    fromOther.story = QUuid::createUuid();
    LifecycleDetailTarget alone = fromOne;
    alone.story.reset();
    for (const LifecycleDetailTarget &same : {fromOther, alone}) {
        EXPECT_EQ(same, fromOne);
        EXPECT_EQ(std::hash<LifecycleDetailTarget>()(same), std::hash<LifecycleDetailTarget>()(fromOne));
        EXPECT_EQ(windowValue(same).identity, windowValue(fromOne).identity);
    }
    LifecycleDetailTarget otherProject = fromOne;
    otherProject.project = "/q";
    LifecycleDetailTarget otherKind = fromOne;
    otherKind.kind = LifecycleDetailTarget::Kind::item;
    LifecycleDetailTarget otherId = fromOne;
    otherId.id = QUuid::createUuid();
    for (const LifecycleDetailTarget &different : {otherProject, otherKind, otherId}) {
        EXPECT_NE(different, fromOne);
        EXPECT_NE(windowIdentity(different), windowIdentity(fromOne));
    }
    EXPECT_EQ(windowValue(fromOne).value.value<LifecycleDetailTarget>().story, story)
        << "the window keeps the story it was opened with";
}

} // namespace
} // namespace quorl
