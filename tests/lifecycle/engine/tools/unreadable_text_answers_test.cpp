#include "conversation_tools_fixture.h"

namespace quorl::testing {
namespace {

class UnreadableTextAnswersTest : public ConversationToolsTest {};

// A row written by hand may hold bytes that are no UTF-8. The agent's
// answers that quote it, a result or a refusal, still reach it over the
// wire, those bytes as U+FFFD, and the agent goes on to its next call.
TEST_F(UnreadableTextAnswersTest, AResultOrRefusalQuotingBytesThatAreNoUTF8ReachesTheAgent)
{
    const ConversationAbout item{ConversationAboutKind::item, fixedID("1a")};
    const Conversation developer = member(ConversationRole::developer, item);
    open();
    add(itemRecord("Loaf"), "1a");
    // "Loaf" and a byte no UTF-8 text holds.
    runSQL("UPDATE items SET title = CAST(X'4C6F6166FF' AS TEXT)");

    const auto answers = run({{developer, "complete_build", JSONValue::makeObject()},
                              {developer, "read_record",
                               JSONValue::makeObject({{"kind", "item"}, {"id", lower(item.id)}})}});

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["error"].string(), "complete_build acts on a story, and \u2018Loaf\uFFFD\u2019 is not one yet.");
    const std::string text = answers[1].encode();
    EXPECT_TRUE(answers[1]["error"].isNull()) << text;
    EXPECT_NE(text.find("Loaf\uFFFD"), std::string::npos) << text;
}

} // namespace
} // namespace quorl::testing
