#include "app/conversations/conversation_runtime.h"
#include "app_model_fixture.h"
#include "conversations/conversation_local_store.h"
#include "core/processes/background_work.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;

// A conversation whose saved state holds a message whose delivery was never
// confirmed, sent with two attachments whose files are there and one whose
// file has gone, and a draft with an attachment of its own.
class AppModelPendingDeliveries : public ::testing::Test, protected testing::AppModelFixture {
protected:
    Conversation conversation;
    ConversationLocalState left;

    void SetUp() override
    {
        conversation = saveConversation("/work/a", "First");
        fs::create_directories(state / "Attachments");
        std::ofstream(state / "Attachments" / "A-notes.txt") << "notes";
        std::ofstream(state / "Attachments" / "B-plan.txt") << "plan";
        std::ofstream(state / "Attachments" / "D-sketch.txt") << "sketch";
        left.draft = "Half a thought";
        left.attachments = {{"D", "sketch.txt", "text/plain", "D-sketch.txt"}};
        left.pending.push_back({OutgoingMessage{"M-1", "Look at these", OutgoingMessage::State::accepted, std::nullopt},
                                {{"A", "notes.txt", "text/plain", "A-notes.txt"},
                                 {"G", "gone.txt", "text/plain", "G-gone.txt"},
                                 {"B", "plan.txt", "text/plain", "B-plan.txt"}}});
        ConversationLocalStore(state).write(conversation.id, left);
    }

    const std::vector<StoredComposerAttachment> &sent() const { return left.pending.front().attachments; }

    std::optional<ConversationLocalState> saved() const { return ConversationLocalStore(state).read(conversation.id); }

    static bool arrived(const ConversationRuntime &runtime)
    {
        return runtime.stagingAttachments() == 0 && runtime.sentAttachments.contains("M-1")
               && runtime.localStateWrites.settled == runtime.localStateWrites.queued;
    }

    static std::vector<std::pair<std::string, QByteArray>> bytes(const std::vector<ConversationAttachment> &attachments)
    {
        std::vector<std::pair<std::string, QByteArray>> result;
        for (const ConversationAttachment &attachment : attachments)
            result.emplace_back(attachment.id, attachment.data);
        return result;
    }
};

// The attachments of a message whose delivery is unconfirmed, up to 32 MB
// each, were read on the main thread while its conversation loaded. The
// message is back at once and its attachments arrive afterwards; a save
// before they arrive keeps every one of them with the message.
TEST_F(AppModelPendingDeliveries, ItsAttachmentsArriveAfterItsConversationHasLoaded)
{
    auto root = makeRoot();
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    ASSERT_EQ(runtime->outgoing().size(), 1u);
    EXPECT_EQ(runtime->outgoing()[0].state, OutgoingMessage::State::unknown);
    EXPECT_FALSE(runtime->sentAttachments.contains("M-1"));
    EXPECT_FALSE(runtime->missingSentAttachments.contains("M-1"));
    runtime->setModel("opus");
    ASSERT_TRUE(waitUntil([&] { return arrived(*runtime); }));
    ASSERT_TRUE(saved());
    EXPECT_EQ(saved()->model, "opus");
    ASSERT_EQ(saved()->pending.size(), 1u);
    EXPECT_EQ(saved()->pending[0].attachments, sent());

    EXPECT_EQ(bytes(runtime->sentAttachments.at("M-1")),
              (std::vector<std::pair<std::string, QByteArray>>{{"A", "notes"}, {"B", "plan"}}));
    EXPECT_EQ(runtime->missingSentAttachments.at("M-1"), std::vector<StoredComposerAttachment>{sent()[1]});
    EXPECT_EQ(bytes(runtime->stagedAttachments()), (std::vector<std::pair<std::string, QByteArray>>{{"D", "sketch"}}));
    // Once they are there, a save writes the loaded ones, then the missing.
    runtime->setModel("sonnet");
    ASSERT_TRUE(waitUntil([&] { return arrived(*runtime); }));
    EXPECT_EQ(saved()->pending[0].attachments, (std::vector<StoredComposerAttachment>{sent()[0], sent()[2], sent()[1]}));
}

// "Restore draft" on the message before its attachments have been read puts
// its words back at once and its attachments once they arrive, after the
// draft's own; until then the draft cannot be sent without them, and the
// saved draft already lists them.
TEST_F(AppModelPendingDeliveries, RestoringItBeforeItsAttachmentsArriveWaitsForThem)
{
    auto root = makeRoot();
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    if (const std::optional<PersonDraftText> text = runtime->outgoing()[0].restorable())
        runtime->restoreOutgoing(*text);
    EXPECT_EQ(runtime->draft(), "Half a thought\n\nLook at these");
    EXPECT_TRUE(runtime->stagedAttachments().empty());
    EXPECT_TRUE(runtime->missingDraftAttachments().empty());
    EXPECT_EQ(runtime->stagingAttachments(), 1);
    EXPECT_FALSE(runtime->canSubmitDraft());
    // A second restore meanwhile adds its words again, but no attachment twice.
    if (const std::optional<PersonDraftText> text = runtime->outgoing()[0].restorable())
        runtime->restoreOutgoing(*text);
    runtime->setModel("opus");
    ASSERT_TRUE(waitUntil([&] { return arrived(*runtime); }));
    std::vector<StoredComposerAttachment> listed = left.attachments;
    listed.insert(listed.end(), sent().begin(), sent().end());
    EXPECT_EQ(saved()->attachments, listed);

    EXPECT_EQ(bytes(runtime->stagedAttachments()),
              (std::vector<std::pair<std::string, QByteArray>>{{"D", "sketch"}, {"A", "notes"}, {"B", "plan"}}));
    EXPECT_EQ(runtime->missingDraftAttachments(), std::vector<StoredComposerAttachment>{sent()[1]});
    EXPECT_EQ(bytes(runtime->sentAttachments.at("M-1")),
              (std::vector<std::pair<std::string, QByteArray>>{{"A", "notes"}, {"B", "plan"}}));
    // The missing one keeps the draft from going out until it is dealt with.
    EXPECT_FALSE(runtime->canSubmitDraft());
}

// Quorl quits while the attachments are still being read: when the read
// ends, nothing of the conversation that went is touched.
TEST_F(AppModelPendingDeliveries, AReadThatEndsAfterItsConversationWentTouchesNothing)
{
    auto root = makeRoot();
    ASSERT_TRUE(root->runtime(conversation.id));
    root.reset();
    ASSERT_TRUE(waitForBackgroundThreads(20s));
    testing::runPostedEvents();
}

} // namespace
} // namespace quorl
