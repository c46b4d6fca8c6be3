#include "conversations/composer/input_popout_target.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "project/ordered_json.h"

#include <unordered_set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QUuid decidedInput = QUuid::fromString(QStringLiteral("{0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30}"));

TEST(InputPopoutTargetTest, EncodesProjectAndInputAndReadsThemBack)
{
    const InputPopoutTarget target{"/home/me/shop", decidedInput};
    const OrderedJSON encoded = target.encoded();
    ASSERT_EQ(encoded.members().size(), 2u);
    EXPECT_EQ(encoded.members()[0].key, "project");
    EXPECT_EQ(encoded.members()[1].key, "input");
    EXPECT_EQ(encoded["input"]->text(), "0B7C2A51-93A4-4D0E-8F7E-2C1D5F6A9B30");
    EXPECT_EQ(InputPopoutTarget::decoded(JSONValue::decode(encoded.rendered(0))), target);
    for (const char *refused : {R"({"project": "/a"})", R"({"input": "0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30"})",
                                R"({"project": 3, "input": "0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30"})",
                                R"({"project": "/a", "input": "not a uuid"})", R"(["/a"])"})
        EXPECT_THROW(InputPopoutTarget::decoded(JSONValue::decode(refused)), DecodingError) << refused;
}

TEST(InputPopoutTargetTest, OneWindowPerProjectAndInput)
{
    const InputPopoutTarget one{"/home/me/shop", decidedInput};
    const InputPopoutTarget otherProject{"/home/me/blog", decidedInput};
    const InputPopoutTarget otherInput{"/home/me/shop", QUuid::createUuid()};
    EXPECT_NE(windowIdentity(one), windowIdentity(otherProject));
    EXPECT_NE(windowIdentity(one), windowIdentity(otherInput));
    EXPECT_EQ(windowIdentity(one), windowIdentity(InputPopoutTarget{one}));
    const std::unordered_set<InputPopoutTarget> windows{one, otherProject, otherInput, one};
    EXPECT_EQ(windows.size(), 3u);
}

} // namespace
} // namespace quorl
