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

// An envelope that quotes such a row, as one agent's message names its
// epic, still reaches the agent it is for.
TEST_F(UnreadableTextAnswersTest, AMessageQuotingBytesThatAreNoUTF8ReachesItsAgent)
{
    const ConversationAbout epic{ConversationAboutKind::epic, fixedID("e1")};
    const Conversation coordinator = member(ConversationRole::coordinator, epic);
    const Conversation developer = member(ConversationRole::developer,
                                          ConversationAbout{ConversationAboutKind::story, fixedID("51")});
    open();
    add(epicRecord("Loaf"), "e1");
    Item story = itemRecord("Bake", Resolution::story);
    story.epicID = fixedID("e1");
    story = add(story, "51");
    row(coordinator);
    row(developer);
    story.developerConversationID = developer.id;
    runTask(store().update(story));
    runSQL("UPDATE epics SET title = CAST(X'4C6F6166FF' AS TEXT)");

    const auto answers = run({{coordinator, "message",
                               JSONValue::makeObject({{"to", lower(story.id)}, {"text", "Keep going."}})}});

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0]["error"].isNull()) << answers[0].encode();
    const std::vector<std::string> turns = this->turns(developer.id);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NE(turns[0].find("From the coordinator on \u2018Loaf\uFFFD\u2019:\n\nKeep going."), std::string::npos)
        << turns[0];
}

} // namespace
} // namespace quorl::testing
