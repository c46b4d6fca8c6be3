#include "core/json/decoding_error.h"
#include "core/json/state_json.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(StateJSON, CountsSecondsFromTheStartOf2001)
{
    const Date reference{std::chrono::seconds(978307200)};
    EXPECT_EQ(referenceSeconds(reference), 0.0);
    EXPECT_EQ(referenceSeconds(reference + std::chrono::milliseconds(1500)), 1.5);
    EXPECT_EQ(referenceSeconds(reference - std::chrono::seconds(1)), -1.0);
    EXPECT_EQ(dateFromReferenceSeconds(1.5), reference + std::chrono::milliseconds(1500));
}

TEST(StateJSON, ReadsBackEveryMicrosecondItWrites)
{
    const Date start{std::chrono::seconds(1'800'000'000)};
    for (std::int64_t step : {0LL, 1LL, 7LL, 999'999LL, 123'456'789LL}) {
        const Date date = start + std::chrono::microseconds(step);
        EXPECT_EQ(dateFromReferenceSeconds(referenceSeconds(date)), date) << step;
    }
}

TEST(StateJSON, ReadsUUIDsInEitherCaseAndWritesUpperCase)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    EXPECT_EQ(uppercaseUUID(id), "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B");
    EXPECT_EQ(parseUUID("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"), id);
    EXPECT_EQ(parseUUID("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"), id);
    EXPECT_EQ(parseUUID("00000000-0000-0000-0000-000000000000"), QUuid());
    for (const char *text : {"{6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b}", "6f1c2b3a4d5e4f608a7b9c0d1e2f3a4b",
                             "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4g", "", " 6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4"}) {
        EXPECT_EQ(parseUUID(text), std::nullopt) << text;
    }
}

TEST(StateJSON, MemberReadersTellMissingFromMistyped)
{
    const JSONValue object = JSONValue::decode(R"({"text":"a","number":1,"none":null,"huge":1e300})");
    EXPECT_EQ(optionalString(object, "none", ""), std::nullopt);
    EXPECT_EQ(optionalString(object, "absent", ""), std::nullopt);
    EXPECT_EQ(requiredString(object, "text", ""), "a");
    try {
        requiredString(object, "none", "message");
        FAIL() << "read a null";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::valueNotFound);
        EXPECT_EQ(error.codingPath(), "message.none");
    }
    EXPECT_THROW(optionalString(object, "number", ""), DecodingError);
    EXPECT_THROW(optionalBool(object, "text", ""), DecodingError);
    EXPECT_THROW(requiredDate(object, "text", ""), DecodingError);
    EXPECT_THROW(requiredDate(object, "huge", ""), DecodingError);
    EXPECT_THROW(requiredUUID(object, "text", ""), DecodingError);
}

} // namespace
} // namespace quorl
