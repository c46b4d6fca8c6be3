#include "conversations/usage/context_snapshot.h"
#include "core/json/decoding_error.h"
#include "support/json_value_printer.h"

namespace quorl {
namespace {

const Date now = Date(std::chrono::seconds(1'800'000'000));

JSONValue reply(JSONValue total, JSONValue max)
{
    return JSONValue::makeObject({{"totalTokens", total}, {"maxTokens", max}});
}

TEST(ContextSnapshot, NeedsAWholeUsedCountAndAWindowOfAtLeastOneToken)
{
    struct Case {
        JSONValue reply;
        bool usable;
    };
    const std::vector<Case> cases{
        {reply(0, 200'000), true},     {reply(250'000, 200'000), true}, {reply(1, 1), true},
        {reply(0, 0), false},          {reply(1.5, 200'000), false},    {reply(-1, 200'000), false},
        {reply(10, 1.5), false},       {reply("10", 200'000), false},   {JSONValue::makeObject({{"maxTokens", 5}}), false},
        {JSONValue::makeArray(), false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ContextSnapshot::fromReply(test.reply, now).has_value(), test.usable) << test.reply.encode();
}

TEST(ContextSnapshot, ReadsTheReplysOptionalMembersAndKeepsGoodCategoriesInOrder)
{
    const JSONValue full = JSONValue::decode(R"({
        "totalTokens": 40000, "maxTokens": 200000, "model": "claude-opus",
        "autoCompactThreshold": 180000, "isAutoCompactEnabled": false,
        "categories": [
            {"name": "System prompt", "tokens": 3000, "kind": "system"},
            {"name": "No kind", "tokens": 10},
            {"name": "Negative", "tokens": -4, "kind": "tools"},
            {"name": "Fraction", "tokens": 2.5, "kind": "tools"},
            {"tokens": 1, "kind": "tools"},
            "not an object",
            {"name": "Messages", "tokens": 0, "kind": "messages"}
        ]})");
    const auto snapshot = ContextSnapshot::fromReply(full, now);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->total, 40'000);
    EXPECT_EQ(snapshot->capacity, 200'000);
    EXPECT_EQ(snapshot->model, "claude-opus");
    EXPECT_EQ(snapshot->compactThreshold, 180'000);
    EXPECT_EQ(snapshot->autoCompact, false);
    EXPECT_EQ(snapshot->captured, now);
    EXPECT_EQ(snapshot->categories, (std::vector<ContextSnapshot::Category>{{"System prompt", 3000, "system"},
                                                                            {"Messages", 0, "messages"}}));

    JSONValue bare = reply(5, 10);
    bare.set("autoCompactThreshold", 1.5);
    bare.set("isAutoCompactEnabled", "yes");
    bare.set("model", 3);
    const auto plain = ContextSnapshot::fromReply(bare, now);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->model, "Provider model");
    EXPECT_FALSE(plain->compactThreshold);
    EXPECT_FALSE(plain->autoCompact);
    EXPECT_TRUE(plain->categories.empty());
}

TEST(ContextSnapshot, SavedFormReadsBackAndNeedsItsRequiredKeys)
{
    ContextSnapshot snapshot;
    snapshot.total = 40'000;
    snapshot.capacity = 200'000;
    snapshot.model = "claude-opus";
    snapshot.categories = {{"System prompt", 3000, "system"}};
    snapshot.captured = now;
    EXPECT_FALSE(snapshot.encode().objectMembers()->count("compactThreshold"));
    EXPECT_EQ(ContextSnapshot::decode(JSONValue::decode(snapshot.encode().encode())), snapshot);
    snapshot.compactThreshold = 180'000;
    snapshot.autoCompact = true;
    EXPECT_EQ(ContextSnapshot::decode(snapshot.encode()), snapshot);

    for (const char *key : {"total", "capacity", "model", "categories", "captured"}) {
        JSONValue::Object saved = *snapshot.encode().objectMembers();
        saved.erase(key);
        try {
            ContextSnapshot::decode(JSONValue(saved), "contextSnapshot");
            ADD_FAILURE() << key << " was not required";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.codingPath(), std::string("contextSnapshot.") + key);
        }
    }
    JSONValue badCategory = snapshot.encode();
    badCategory.set("categories", JSONValue::decode(R"([{"name": "A", "tokens": 1.5, "kind": "k"}])"));
    EXPECT_THROW(ContextSnapshot::decode(badCategory), DecodingError);
}

} // namespace
} // namespace quorl
