#include "record/types/party.h"
#include "record/row.h"

#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorl {
namespace {

using testing::failureOf;

const char *const conversationText = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
const QUuid conversationID = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));

TEST(Party, StoredTextsRoundTrip)
{
    EXPECT_EQ(Party("person"), Party::person());
    EXPECT_EQ(Party("quorl"), Party::quorl());
    EXPECT_EQ(Party(conversationText), Party::conversation(conversationID));
    EXPECT_EQ(Party("6F9619FF-8B86-D011-B42D-00C04FC964FF"), Party::conversation(conversationID));
    EXPECT_EQ(Party::conversation(conversationID).stored(), conversationText);
    EXPECT_EQ(Party::person().stored(), "person");
    EXPECT_EQ(Party::quorl().stored(), "quorl");
    EXPECT_EQ(Party::conversation(conversationID).conversationID(), conversationID);
    EXPECT_EQ(Party::person().conversationID(), std::nullopt);
}

TEST(Party, RefusesAnyOtherText)
{
    for (const char *text : {"", "Quorl", "Person", " person", "quorl ", "nobody",
                             "{6f9619ff-8b86-d011-b42d-00c04fc964ff}", "6f9619ff8b86d011b42d00c04fc964ff"})
        EXPECT_EQ(failureOf([&] { Party{text}; }),
                  "'" + std::string(text) + "' is not the person, Quorl or a conversation id.");
}

TEST(Party, EqualityAndHashingFollowCaseAndId)
{
    EXPECT_NE(Party::person(), Party::quorl());
    EXPECT_NE(Party::conversation(conversationID), Party::conversation(QUuid::createUuid()));
    const std::unordered_set<Party> parties{Party::person(), Party::quorl(), Party::conversation(conversationID),
                                            Party::conversation(conversationID), Party::person()};
    EXPECT_EQ(parties.size(), 3u);
}

TEST(Party, RowReadsAnOptionalParty)
{
    const Row row("inputs", {{"none", SQLValue()},
                             {"number", SQLValue(3)},
                             {"agent", SQLValue(conversationText)},
                             {"bad", SQLValue("nobody")}});
    EXPECT_EQ(row.optionalParty("none"), std::nullopt);
    EXPECT_EQ(row.optionalParty("agent"), Party::conversation(conversationID));
    EXPECT_EQ(failureOf([&] { row.optionalParty("number"); }), "inputs.number is not text.");
    EXPECT_EQ(failureOf([&] { row.optionalParty("bad"); }), "'nobody' is not the person, Quorl or a conversation id.");
    EXPECT_EQ(failureOf([&] { row.optionalParty("missing"); }), "inputs has no column missing.");
}

} // namespace
} // namespace quorl
