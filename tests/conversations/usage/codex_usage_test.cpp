#include "conversations/usage/codex_usage.h"
#include "core/json/decoding_error.h"
#include "support/json_value_printer.h"

namespace quorl {
namespace {

const Date capturedAt = Date(std::chrono::seconds(1'800'000'000));

JSONValue reportCounts(JSONValue total, JSONValue input, JSONValue output)
{
    return JSONValue::makeObject({{"totalTokens", total}, {"inputTokens", input}, {"outputTokens", output}});
}

TEST(CodexUsage, ReadsCountsOnlyFromWholeNonNegativeNumbers)
{
    struct Case {
        const char *name;
        JSONValue report;
        std::optional<CodexUsage::Counts> expected;
    };
    JSONValue full = reportCounts(120, 100, 20);
    full.set("cachedInputTokens", 80);
    full.set("cacheWriteInputTokens", 0);
    full.set("reasoningOutputTokens", 7);
    JSONValue oddOptionals = reportCounts(120, 100, 20);
    oddOptionals.set("cachedInputTokens", 1.5);
    oddOptionals.set("cacheWriteInputTokens", -1);
    oddOptionals.set("reasoningOutputTokens", "7");
    const std::vector<Case> cases{
        {"every count", full, CodexUsage::Counts{120, 100, 20, 80, 0, 7}},
        {"optional counts that are not whole or negative", oddOptionals, CodexUsage::Counts{120, 100, 20, {}, {}, {}}},
        {"missing output", JSONValue::makeObject({{"totalTokens", 1}, {"inputTokens", 1}}), std::nullopt},
        {"fractional total", reportCounts(1.5, 1, 0), std::nullopt},
        {"negative input", reportCounts(1, -1, 0), std::nullopt},
        {"total beyond 64 bits", reportCounts(9223372036854775808.0, 1, 0), std::nullopt},
        {"not an object", JSONValue("120"), std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(CodexUsage::Counts::fromReport(test.report), test.expected) << test.name;
}

TEST(CodexUsage, NeedsBothTotalAndLastAndKeepsOnlyAPositiveWindow)
{
    const JSONValue total = reportCounts(900, 800, 100);
    const JSONValue last = reportCounts(50'000, 49'000, 1'000);
    struct Case {
        JSONValue window;
        std::optional<std::int64_t> capacity;
    };
    for (const Case &test : std::vector<Case>{{200'000, 200'000}, {0, std::nullopt}, {1.5, std::nullopt},
                                              {nullptr, std::nullopt}, {"200000", std::nullopt}}) {
        const auto usage = CodexUsage::fromReport(
            JSONValue::makeObject({{"total", total}, {"last", last}, {"modelContextWindow", test.window}}), capturedAt);
        ASSERT_TRUE(usage) << test.window.encode();
        EXPECT_EQ(usage->capacity, test.capacity) << test.window.encode();
        EXPECT_EQ(usage->last.total, 50'000);
        EXPECT_EQ(usage->total.total, 900);
        EXPECT_EQ(usage->captured, capturedAt);
    }
    EXPECT_FALSE(CodexUsage::fromReport(JSONValue::makeObject({{"total", total}}), capturedAt));
    EXPECT_FALSE(CodexUsage::fromReport(JSONValue::makeObject({{"total", total}, {"last", reportCounts(1, 1, 1.5)}}),
                                        capturedAt));
}

TEST(CodexUsage, SavedFormLeavesAbsentValuesOutAndReadsBack)
{
    const CodexUsage usage{{120, 100, 20, 80, std::nullopt, 7}, {12, 10, 2, std::nullopt, 3, std::nullopt},
                           std::nullopt, capturedAt};
    const JSONValue saved = usage.encode();
    EXPECT_EQ(saved["total"], JSONValue::decode(R"({"total":120,"input":100,"output":20,"cacheRead":80,"reasoning":7})"));
    EXPECT_EQ(saved["last"], JSONValue::decode(R"({"total":12,"input":10,"output":2,"cacheWrite":3})"));
    EXPECT_TRUE(saved["capacity"].isNull());
    EXPECT_EQ(CodexUsage::decode(saved), usage);

    CodexUsage withCapacity = usage;
    withCapacity.capacity = 200'000;
    EXPECT_EQ(CodexUsage::decode(JSONValue::decode(withCapacity.encode().encode())), withCapacity);
}

TEST(CodexUsage, SavedFormWithoutARequiredKeyCannotBeRead)
{
    struct Case {
        const char *removed;
        const char *from;
        const char *path;
    };
    const CodexUsage usage{{120, 100, 20, {}, {}, {}}, {12, 10, 2, {}, {}, {}}, 200'000, capturedAt};
    for (const Case &test : std::vector<Case>{{"captured", nullptr, "captured"},
                                              {"last", nullptr, "last"},
                                              {"output", "total", "total.output"},
                                              {"input", "last", "last.input"}}) {
        JSONValue::Object saved = *usage.encode().objectMembers();
        if (test.from) {
            JSONValue::Object counts = *saved[test.from].objectMembers();
            counts.erase(test.removed);
            saved[test.from] = JSONValue(counts);
        } else {
            saved.erase(test.removed);
        }
        try {
            CodexUsage::decode(JSONValue(saved));
            ADD_FAILURE() << test.path << " was not required";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.codingPath(), test.path);
        }
    }
}

TEST(CodexUsage, KeepsReportsOfTheRunningTurnOrAfterItEndedOfTheLatestTurn)
{
    const JSONValue tokenUsage = JSONValue::makeObject({{"total", reportCounts(900, 800, 100)},
                                                        {"last", reportCounts(90, 80, 10)},
                                                        {"modelContextWindow", 1000}});
    auto params = [&](JSONValue turn) { return JSONValue::makeObject({{"turnId", turn}, {"tokenUsage", tokenUsage}}); };
    struct Case {
        const char *name;
        JSONValue params;
        std::optional<std::string> running;
        std::optional<std::string> latest;
        bool kept;
    };
    const std::vector<Case> cases{
        {"the running turn", params("A"), "A", "A", true},
        {"another turn while one runs", params("B"), "A", "B", false},
        {"the latest turn after it ended", params("L"), std::nullopt, "L", true},
        {"an older turn after the latest ended", params("O"), std::nullopt, "L", false},
        {"the first report of a conversation", params("N"), std::nullopt, std::nullopt, true},
        {"a report without a turn", params(7), std::nullopt, std::nullopt, false},
        {"a report without usable counts", JSONValue::makeObject({{"turnId", "A"}, {"tokenUsage", 5}}), "A", "A", false},
    };
    for (const Case &test : cases) {
        const auto report = CodexUsageReport::accepted(test.params, test.running, test.latest, capturedAt);
        EXPECT_EQ(report.has_value(), test.kept) << test.name;
        if (report) {
            EXPECT_EQ(report->turnID, test.params["turnId"].string()) << test.name;
            EXPECT_EQ(report->usage, CodexUsage::fromReport(tokenUsage, capturedAt)) << test.name;
        }
    }
}

} // namespace
} // namespace quorl
