#include "record/releases/release_version.h"
#include "record/vocabulary/vocabulary_work.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorl {
namespace {

std::optional<ReleaseVersion> version(std::int64_t major, std::int64_t minor, std::int64_t patch)
{
    return ReleaseVersion{major, minor, patch};
}

TEST(ReleaseVersion, ParsesOnlyThreeRunsOfASCIIDigits)
{
    struct Case {
        const char *text;
        std::optional<ReleaseVersion> expected;
    };
    const Case cases[] = {
        {"1.2.3", version(1, 2, 3)},
        {"v1.2.3", version(1, 2, 3)},
        {"01.002.0003", version(1, 2, 3)},
        {"0.0.0", version(0, 0, 0)},
        {"9223372036854775807.0.0", version(9223372036854775807, 0, 0)},
        {"0.0.09223372036854775807", version(0, 0, 9223372036854775807)},
        {"9223372036854775808.0.0", std::nullopt},
        {"1.2.99999999999999999999", std::nullopt},
        {"V1.2.3", std::nullopt},
        {"vv1.2.3", std::nullopt},
        {" 1.2.3", std::nullopt},
        {"1.2.3 ", std::nullopt},
        {"1.2.3\n", std::nullopt},
        {"\n1.2.3", std::nullopt},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2", std::nullopt},
        {"", std::nullopt},
        {"v", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"-1.2.3", std::nullopt},
        {"1.2.x", std::nullopt},
        {"1.2.\uff13", std::nullopt},
        {"1.2.\u0663", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReleaseVersion::parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReleaseVersion, TextFormDropsLeadingZerosAndParsesBack)
{
    const ReleaseVersion parsed = *ReleaseVersion::parse("v01.002.0003");
    EXPECT_EQ(parsed.description(), "1.2.3");
    EXPECT_EQ(ReleaseVersion::parse(parsed.description()), parsed);
    EXPECT_EQ((ReleaseVersion{1, 4, 0}).description(), "1.4.0");
}

TEST(ReleaseVersion, OrdersPartByPartAsNumbers)
{
    struct Case {
        const char *lower;
        const char *higher;
    };
    const Case cases[] = {
        {"1.9.0", "1.10.0"},
        {"1.99.99", "2.0.0"},
        {"1.2.3", "1.2.4"},
        {"0.9.9", "1.0.0"},
        {"1.2.10", "1.3.0"},
    };
    for (const Case &c : cases) {
        EXPECT_LT(*ReleaseVersion::parse(c.lower), *ReleaseVersion::parse(c.higher)) << c.lower << " " << c.higher;
        EXPECT_FALSE(*ReleaseVersion::parse(c.higher) < *ReleaseVersion::parse(c.lower));
    }
    const ReleaseVersion same{1, 2, 3};
    EXPECT_EQ(same, (ReleaseVersion{1, 2, 3}));
    EXPECT_FALSE(same < (ReleaseVersion{1, 2, 3}));
    EXPECT_FALSE((ReleaseVersion{1, 2, 3}) < same);
    EXPECT_EQ(std::hash<ReleaseVersion>{}(same), std::hash<ReleaseVersion>{}(ReleaseVersion{1, 2, 3}));
    EXPECT_EQ((std::unordered_set<ReleaseVersion>{same, {3, 2, 1}, {1, 2, 3}}).size(), 2u);
}

TEST(ReleaseVersion, NextRaisesThePartOfTheKindAndClearsTheLowerOnes)
{
    struct Case {
        std::optional<ReleaseVersion> latest;
        ReleaseKind kind;
        ReleaseVersion expected;
    };
    const Case cases[] = {
        {std::nullopt, ReleaseKind::major, {1, 0, 0}},
        {std::nullopt, ReleaseKind::minor, {0, 1, 0}},
        {std::nullopt, ReleaseKind::maintenance, {0, 0, 1}},
        {version(1, 4, 2), ReleaseKind::major, {2, 0, 0}},
        {version(1, 4, 2), ReleaseKind::minor, {1, 5, 0}},
        {version(1, 4, 2), ReleaseKind::maintenance, {1, 4, 3}},
        {version(9223372036854775807, 4, 2), ReleaseKind::minor, {9223372036854775807, 5, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReleaseVersion::next(c.latest, c.kind), c.expected)
            << (c.latest ? c.latest->description() : "none") << " " << rawValue(c.kind);
}

TEST(ReleaseVersion, RefusesToRaiseAPartPastTheLargestNumber)
{
    using testing::failureOf;
    EXPECT_EQ(failureOf([] { ReleaseVersion::next(version(9223372036854775807, 0, 0), ReleaseKind::major); }),
              "No major version follows 9223372036854775807.0.0.");
    EXPECT_EQ(failureOf([] { ReleaseVersion::next(version(1, 9223372036854775807, 0), ReleaseKind::minor); }),
              "No minor version follows 1.9223372036854775807.0.");
    EXPECT_EQ(failureOf([] { ReleaseVersion::next(version(1, 2, 9223372036854775807), ReleaseKind::maintenance); }),
              "No maintenance version follows 1.2.9223372036854775807.");
}

} // namespace
} // namespace quorl
