#include "record/row.h"
#include "record/timestamp.h"
#include "record/uuid_text.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl {

enum class Flavour { sweet, sourCherry, bitter };
QUORL_DECLARE_STORE_ENUM(Flavour);
QUORL_DEFINE_STORE_ENUM(Flavour, "sweet", "sour_cherry", "bitter")

namespace {

using testing::failureOf;

const Row sample("scopes", {
                               {"number", SQLValue(2)},
                               {"flag", SQLValue(1)},
                               {"word", SQLValue("module")},
                               {"empty", SQLValue("")},
                               {"nothing", SQLValue()},
                               {"zero", SQLValue(0)},
                               {"id", SQLValue("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
                               {"braced", SQLValue("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")},
                               {"when", SQLValue("2026-12-16T21:05:09.042Z")},
                           });

TEST(Row, GettersNameTheTableAndColumnOnFailure)
{
    struct Case {
        std::function<void()> read;
        const char *expected;
    };
    const Case cases[] = {
        {[] { sample.text("missing"); }, "scopes has no column missing."},
        {[] { sample.text("number"); }, "scopes.number is not text."},
        {[] { sample.text("nothing"); }, "scopes.nothing is not present."},
        {[] { sample.integer("word"); }, "scopes.word is not an integer."},
        {[] { sample.boolean("number"); }, "scopes.number is not a boolean."},
        {[] { sample.boolean("word"); }, "scopes.word is not an integer."},
        {[] { sample.optionalUUID("number"); }, "scopes.number is not text."},
        {[] { sample.optionalUUID("word"); }, "scopes.word is not a UUID."},
        {[] { sample.optionalUUID("braced"); }, "scopes.braced is not a UUID."},
        {[] { sample.uuid("nothing"); }, "scopes.nothing is not present."},
        {[] { sample.date("number"); }, "scopes.number is not text."},
        {[] { sample.date("word"); }, "Malformed timestamp 'module' in the record."},
        {[] { sample.optionalEnum<Flavour>("zero"); }, "scopes.zero is not text."},
        {[] { sample.optionalEnum<Flavour>("word"); }, "scopes.word is not one of sweet, sour_cherry, bitter but 'module'."},
        {[] { sample.optionalEnum<Flavour>("empty"); }, "scopes.empty is not one of sweet, sour_cherry, bitter but ''."},
        {[] { sample.requiredEnum<Flavour>("nothing"); }, "scopes.nothing is not present."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf(c.read), c.expected);
}

TEST(Row, GettersReadTheirKinds)
{
    EXPECT_EQ(sample.integer("number"), 2);
    EXPECT_TRUE(sample.boolean("flag"));
    EXPECT_FALSE(sample.boolean("zero"));
    EXPECT_EQ(sample.optionalText("nothing"), std::nullopt);
    EXPECT_EQ(sample.optionalInteger("nothing"), std::nullopt);
    EXPECT_EQ(sample.optionalDate("nothing"), std::nullopt);
    EXPECT_EQ(sample.uuid("id"), QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
    EXPECT_EQ(Timestamp::format(sample.date("when")), "2026-12-16T21:05:09.042Z");
    const Row flavoured("t", {{"f", SQLValue("sour_cherry")}, {"g", SQLValue("Sweet")}});
    EXPECT_EQ(flavoured.optionalEnum<Flavour>("f"), Flavour::sourCherry);
    EXPECT_EQ(failureOf([&] { flavoured.optionalEnum<Flavour>("g"); }),
              "t.g is not one of sweet, sour_cherry, bitter but 'Sweet'.");
}

// Names of every length that share their first and last bytes, as a
// lookup that compares only some bytes would confuse.
TEST(Row, FindsColumnsByTheirWholeName)
{
    const std::vector<std::string> names{
        "a", "b", "ab", "ba", "abc", "acc", "abcd", "abce", "abcde", "abdde", "abcdefg", "abcxefg", "abcdefgh",
        "abcdefgx", "abcdefghi", "abcdxfghi", "abcdefghijklmnop", "outcome_proposed_a", "outcome_xroposed_a",
        "developer_conversation_id", "developer_xonversation_id", std::string("nul\0", 4),
    };
    Row::Values values;
    for (std::size_t index = 0; index < names.size(); ++index)
        values.emplace(names[index], SQLValue(std::int64_t(index)));
    const Row row("names", values);
    for (std::size_t index = 0; index < names.size(); ++index)
        EXPECT_EQ(row.integer(names[index]), std::int64_t(index)) << names[index];
    for (const std::string absent : {"", "c", "bb", "abb", "abcf", "abcdf", "abcdefh", "abcdefgy", "abcdefghj",
                                     "abcdefghijklmnoq", "outcome_yroposed_a", "outcome_proposxd_a",
                                     "developer_yonversation_id", "nul", "nul\1"})
        EXPECT_EQ(failureOf([&] { row.value(absent); }), "names has no column " + absent + ".") << absent;
}

TEST(Row, ReadsIdsOnlyInTheHyphenatedForm)
{
    const QUuid expected = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(uuidFromText("6f9619ff-8b86-d011-b42d-00c04fc964ff"), expected);
    EXPECT_EQ(uuidFromText("6F9619FF-8b86-D011-b42d-00C04Fc964fF"), expected);
    EXPECT_EQ(uuidFromText("ffffffff-ffff-ffff-ffff-ffffffffffff"),
              QUuid::fromString(QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff")));
    const char *refused[] = {
        "6f9619ff-8b86-d011-b42d-00c04fc964f",   "6f9619ff-8b86-d011-b42d-00c04fc964ff0",
        "6f9619ff8b86-d011-b42d-00c04fc964ff0",  "6f9619ff-8b86-d011-b42d0-0c04fc964ff",
        "6f9619fg-8b86-d011-b42d-00c04fc964ff",  "6f9619ff-8b86-d011-b42d-00c04fc964f:",
        " 6f9619ff-8b86-d011-b42d-00c04fc964f",  "6f9619ff-8b86-d011-b42d-00c04fc964f\0",
        "{6f9619ff-8b86-d011-b42d-00c04fc964f}", "",
    };
    for (const char *text : refused)
        EXPECT_EQ(uuidFromText(text), std::nullopt) << text;
}

struct Sample : StoreRecord {
    std::string name = "kept";
};

TEST(Row, StampedTakesTheCommonFieldsInOrder)
{
    const std::string id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    const Row row("samples", {{"id", SQLValue(id)},
                              {"created_at", SQLValue("2026-01-01T00:00:00.000Z")},
                              {"updated_at", SQLValue("2026-01-02T00:00:00.000Z")},
                              {"deleted_at", SQLValue("1970-01-01T00:00:00.000Z")}});
    const Sample stamped = row.stamped(Sample{});
    EXPECT_EQ(storedUUID(stamped.id), id);
    EXPECT_EQ(Timestamp::format(stamped.createdAt), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(Timestamp::format(stamped.updatedAt), "2026-01-02T00:00:00.000Z");
    EXPECT_TRUE(stamped.isDeleted());
    EXPECT_EQ(stamped.name, "kept");

    const Row bad("samples", {{"id", SQLValue()}, {"created_at", SQLValue("x")}, {"updated_at", SQLValue(3)}});
    EXPECT_EQ(failureOf([&] { bad.stamped(Sample{}); }), "samples.id is not present.");
}

TEST(StoreRecord, FreshRecordsHaveNewIdsAndUnstampedDates)
{
    const Sample first, second;
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.createdAt, unstamped);
    EXPECT_EQ(second.updatedAt, Date{});
    EXPECT_FALSE(first.isDeleted());
}

TEST(StoreEnum, ListsCasesAndRawValuesInDeclarationOrder)
{
    EXPECT_EQ(allCases<Flavour>(), (std::vector{Flavour::sweet, Flavour::sourCherry, Flavour::bitter}));
    EXPECT_EQ(rawValue(Flavour::sourCherry), "sour_cherry");
    EXPECT_EQ(fromRawValue<Flavour>("bitter"), Flavour::bitter);
    EXPECT_EQ(fromRawValue<Flavour>(" bitter"), std::nullopt);
    EXPECT_EQ(sql(Flavour::sweet), SQLValue("sweet"));
    EXPECT_EQ(sql(std::optional<Flavour>()), SQLValue());
}

} // namespace
} // namespace quorl
