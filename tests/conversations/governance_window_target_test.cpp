#include "conversations/governance_window_target.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "project/ordered_json.h"

#include <unordered_set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(GovernanceWindowTargetTest, EncodesProjectKindAndFileInOrderAndReadsThemBack)
{
    const GovernanceWindowTarget cases[] = {
        {"/work/shop", GovernanceKind::patterns, "/work/shop/.quorl/patterns/money.md"},
        {"/work/my shop", GovernanceKind::principles, "/work/my shop/docs/naïve #1.md"},
    };
    for (const GovernanceWindowTarget &target : cases) {
        SCOPED_TRACE(target.file.string());
        const OrderedJSON encoded = target.encoded();
        std::vector<std::string> keys;
        for (const OrderedJSON::Member &member : encoded.members())
            keys.push_back(member.key);
        EXPECT_EQ(keys, (std::vector<std::string>{"project", "kind", "file"}));
        EXPECT_EQ(encoded["kind"]->text(), target.kind == GovernanceKind::patterns ? "patterns" : "principles");
        EXPECT_TRUE(encoded["file"]->text().starts_with("file:///work/")) << encoded["file"]->text();
        const GovernanceWindowTarget read = GovernanceWindowTarget::decoded(JSONValue::decode(encoded.rendered(0)));
        EXPECT_EQ(read, target);
        EXPECT_EQ(std::hash<GovernanceWindowTarget>()(read), std::hash<GovernanceWindowTarget>()(target));
    }
}

TEST(GovernanceWindowTargetTest, RefusesMissingOrMistypedKeysAndUnknownKinds)
{
    const char *refused[] = {
        R"({"kind": "patterns", "file": "file:///w/a.md"})",
        R"({"project": "file:///w", "file": "file:///w/a.md"})",
        R"({"project": "file:///w", "kind": "patterns"})",
        R"({"project": "file:///w", "kind": "pattern", "file": "file:///w/a.md"})",
        R"({"project": "file:///w", "kind": 1, "file": "file:///w/a.md"})",
        R"({"project": "https://example.com/w", "kind": "patterns", "file": "file:///w/a.md"})",
        R"({"project": "file:///w", "kind": "patterns", "file": true})",
        R"(["file:///w", "patterns", "file:///w/a.md"])",
    };
    for (const char *text : refused)
        EXPECT_THROW(GovernanceWindowTarget::decoded(JSONValue::decode(text)), DecodingError) << text;
}

TEST(GovernanceWindowTargetTest, EqualityIsExactSoAnotherFormOfTheSamePathIsAnotherWindow)
{
    const GovernanceWindowTarget plain{"/work/shop", GovernanceKind::patterns, "/work/shop/.quorl/patterns/money.md"};
    const GovernanceWindowTarget dotted{"/work/shop", GovernanceKind::patterns,
                                        "/work/shop/./.quorl/patterns/money.md"};
    const GovernanceWindowTarget otherKind{"/work/shop", GovernanceKind::principles,
                                           "/work/shop/.quorl/patterns/money.md"};
    const GovernanceWindowTarget trailing{"/work/shop/", GovernanceKind::patterns,
                                          "/work/shop/.quorl/patterns/money.md"};
    const std::unordered_set<GovernanceWindowTarget> windows{plain, plain, dotted, otherKind, trailing};
    EXPECT_EQ(windows.size(), 4u);
    for (const GovernanceWindowTarget &other : {dotted, otherKind, trailing}) {
        EXPECT_NE(plain, other);
        EXPECT_NE(windowIdentity(plain), windowIdentity(other));
    }
}

} // namespace
} // namespace quorl
