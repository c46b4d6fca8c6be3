#include "app/agents/approval.h"
#include "conversations/transcript/transcript_entry.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

Approval approval(JSONValue requestID, std::vector<JSONValue> questions = {})
{
    Approval result;
    result.id = QUuid::createUuid();
    result.requestID = std::move(requestID);
    result.title = "Bash";
    result.detail = JSONValue::makeObject({{"question", "Should I?"}});
    result.questions = std::move(questions);
    return result;
}

TEST(Approval, LabelIsTheFirstHeaderOrTheTitle)
{
    EXPECT_EQ(approval(1).label(), "Bash");
    EXPECT_EQ(approval(1, {JSONValue::makeObject({{"header", "Scope"}})}).label(), "Scope");
    EXPECT_EQ(approval(1, {JSONValue::makeObject({{"question", "Which?"}})}).label(), "Question");
    EXPECT_EQ(approval(1, {JSONValue::makeObject({{"header", 3}})}).label(), "Question");
}

TEST(Approval, StandsForARequestOfTheSameJSONValue)
{
    EXPECT_TRUE(approval(7).standsFor(JSONValue(7)));
    EXPECT_TRUE(approval(7).standsFor(JSONValue(7.0)));
    EXPECT_FALSE(approval(7).standsFor(JSONValue("7")));
    EXPECT_FALSE(approval(7).standsFor(JSONValue()));
}

TEST(ConversationTask, DisplaysTheActiveFormOnlyWhileInProgress)
{
    EXPECT_EQ((ConversationTask{"Build", ConversationTask::Status::inProgress, "Building"}.displayText()), "Building");
    EXPECT_EQ((ConversationTask{"Build", ConversationTask::Status::inProgress, ""}.displayText()), "Build");
    EXPECT_EQ((ConversationTask{"Build", ConversationTask::Status::completed, "Building"}.displayText()), "Build");
    EXPECT_EQ(conversationTaskStatusFromRawValue("in_progress"), ConversationTask::Status::inProgress);
}

TEST(TranscriptEntry, EqualityReachesTheAttachmentBytes)
{
    TranscriptEntry first;
    first.id = "e";
    first.text = "Hi";
    first.attachments.push_back({"A1", "a.png", "image/png", QByteArray("one"), std::nullopt});
    TranscriptEntry second = first;
    EXPECT_EQ(first, second);
    second.attachments.front().data = QByteArray("two");
    EXPECT_NE(first, second);
}

} // namespace
} // namespace quorl
