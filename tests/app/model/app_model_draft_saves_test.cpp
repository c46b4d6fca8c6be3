#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "conversations/conversation_local_store.h"
#include "core/processes/serial_executor.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitUntil;

constexpr const char *notSaved = "Draft and delivery recovery could not be saved. ";

class AppModelDraftSaves : public ::testing::Test, protected testing::AppModelFixture {
protected:
    // Every write queued so far has been taken into the runtime.
    static bool settled(const ConversationRuntime &runtime)
    {
        return runtime.localStateWrites.settled == runtime.localStateWrites.queued;
    }

    // A file where the drafts' folder belongs makes every write fail (the
    // tests may run as root, whom a read-only folder does not stop).
    void blockComposers()
    {
        fs::create_directories(state);
        fs::remove_all(state / "Composers");
        std::ofstream(state / "Composers") << "not a folder";
    }

    std::optional<ConversationLocalState> saved(const QUuid &conversation) const
    {
        return ConversationLocalStore(state).read(conversation);
    }
};

// The write runs on the disk's worker, so its failure reaches the runtime
// only once the main thread's loop takes the outcome in; a "Retry save"
// that works then clears it, and both the delayed and the immediate save go
// the same way.
TEST_F(AppModelDraftSaves, AFailedWriteReachesTheRuntimeAfterTheCallerHasGoneOn)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &, testing::ManualClock &)> change;
    };
    const std::vector<Case> cases{
        {"a change saved at once", [](ConversationRuntime &runtime, testing::ManualClock &) { runtime.setModel("opus"); }},
        {"typing, saved after the pause",
         [](ConversationRuntime &runtime, testing::ManualClock &clock) {
             runtime.setDraft("half a thought");
             clock.advance(300ms);
         }},
    };
    const Conversation conversation = saveConversation("/work/a", "First");
    auto root = makeRoot();
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        blockComposers();
        c.change(*runtime, clock);
        EXPECT_EQ(runtime->localStateError(), std::nullopt);
        EXPECT_TRUE(runtime->localStateDirty);
        ASSERT_TRUE(waitUntil([&] { return settled(*runtime); }));
        ASSERT_TRUE(runtime->localStateError());
        EXPECT_TRUE(runtime->localStateError()->starts_with(notSaved)) << *runtime->localStateError();
        EXPECT_NE(runtime->localStateError()->find("could not be written: Not a directory."), std::string::npos)
            << *runtime->localStateError();
        EXPECT_TRUE(runtime->localStateDirty);

        fs::remove(state / "Composers");
        root->retryLocalState(*runtime);
        ASSERT_TRUE(waitUntil([&] { return settled(*runtime); }));
        EXPECT_EQ(runtime->localStateError(), std::nullopt);
        EXPECT_FALSE(runtime->localStateDirty);
        ASSERT_TRUE(saved(conversation.id));
        EXPECT_EQ(saved(conversation.id)->draft, runtime->draft());
        EXPECT_EQ(saved(conversation.id)->model, runtime->model());
    }
}

// A state that cannot be built (an attachment without a saved copy) fails
// at once; a write of an earlier state that lands afterwards must not clear
// that failure or the dirty mark.
TEST_F(AppModelDraftSaves, AnEarlierWriteLandingLateLeavesTheNewerFailureStanding)
{
    const Conversation conversation = saveConversation("/work/a", "First");
    auto root = makeRoot();
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    runtime->setModel("opus");
    runtime->setStagedAttachments({ConversationAttachment{"ID-1", "notes.txt", "text/plain", "x", std::nullopt}});
    ASSERT_TRUE(runtime->localStateError());
    EXPECT_TRUE(runtime->localStateError()->starts_with(notSaved));
    ASSERT_TRUE(waitUntil([&] { return SerialExecutor::jobsInFlight() == 0; }));
    testing::runPostedEvents(5);
    ASSERT_TRUE(runtime->localStateError());
    EXPECT_TRUE(runtime->localStateError()->starts_with(notSaved));
    EXPECT_TRUE(runtime->localStateDirty);
    ASSERT_TRUE(saved(conversation.id));
    EXPECT_EQ(saved(conversation.id)->model, "opus");
}

// A saved draft's attachments, up to 32 MB each, were read on the main
// thread while its conversation loaded, and the window waited for them.
// They arrive afterwards, counted as staging meanwhile, and a save before
// they arrive keeps every one of them in the saved draft.
TEST_F(AppModelDraftSaves, ASavedDraftsAttachmentsArriveAfterItsConversationHasLoaded)
{
    const Conversation conversation = saveConversation("/work/a", "First");
    fs::create_directories(state / "Attachments");
    std::ofstream(state / "Attachments" / "A-notes.txt") << "notes";
    std::ofstream(state / "Attachments" / "B-plan.txt") << "plan";
    ConversationLocalState draft;
    draft.draft = "Look at these";
    draft.attachments = {{"A", "notes.txt", "text/plain", "A-notes.txt"},
                         {"G", "gone.txt", "text/plain", "G-gone.txt"},
                         {"B", "plan.txt", "text/plain", "B-plan.txt"}};
    ConversationLocalStore(state).write(conversation.id, draft);

    auto root = makeRoot();
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->draft(), "Look at these");
    EXPECT_TRUE(runtime->stagedAttachments().empty());
    EXPECT_EQ(runtime->stagingAttachments(), 1);
    EXPECT_FALSE(runtime->canSubmitDraft());
    runtime->setModel("opus");
    ASSERT_TRUE(waitUntil([&] { return settled(*runtime) && runtime->stagingAttachments() == 0; }));
    ASSERT_TRUE(saved(conversation.id));
    EXPECT_EQ(saved(conversation.id)->model, "opus");
    EXPECT_EQ(saved(conversation.id)->attachments, draft.attachments);

    std::vector<std::pair<std::string, QByteArray>> staged;
    for (const ConversationAttachment &attachment : runtime->stagedAttachments())
        staged.emplace_back(attachment.id, attachment.data);
    EXPECT_EQ(staged, (std::vector<std::pair<std::string, QByteArray>>{{"A", "notes"}, {"B", "plan"}}));
    EXPECT_EQ(runtime->missingDraftAttachments(), std::vector<StoredComposerAttachment>{draft.attachments[1]});
}

// Writes queued one after another land in order: the file ends with the
// newest state, and the dirty mark stays while a change is still unsaved.
TEST_F(AppModelDraftSaves, AQuickRunOfSavesLeavesTheNewestOnDisk)
{
    const Conversation conversation = saveConversation("/work/a", "First");
    auto root = makeRoot();
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    for (int step = 1; step <= 40; ++step) {
        runtime->setDraft("draft " + std::to_string(step));
        runtime->setModel("model " + std::to_string(step));
    }
    runtime->setDraft("typed after the last save");
    ASSERT_TRUE(waitUntil([&] { return settled(*runtime); }));
    EXPECT_EQ(saved(conversation.id)->model, "model 40");
    EXPECT_EQ(saved(conversation.id)->draft, "draft 40");
    EXPECT_EQ(runtime->localStateError(), std::nullopt);
    EXPECT_TRUE(runtime->localStateDirty);

    clock.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return settled(*runtime); }));
    EXPECT_EQ(saved(conversation.id)->draft, "typed after the last save");
    EXPECT_FALSE(runtime->localStateDirty);
}

// Quitting keeps every draft: when saveConversationDrafts returns, each is
// on disk, the ones still waiting for the pause after typing too, and its
// answer says whether every write worked.
TEST_F(AppModelDraftSaves, SavingTheDraftsAtQuitLeavesEveryDraftOnDisk)
{
    const Conversation first = saveConversation("/work/a", "First");
    const Conversation second = saveConversation("/work/b", "Second");
    auto root = makeRoot();
    const auto one = root->runtime(first.id);
    const auto other = root->runtime(second.id);
    ASSERT_TRUE(one && other);
    one->setModel("opus");
    one->setDraft("first draft");
    other->setDraft("second draft");

    EXPECT_TRUE(root->saveConversationDrafts());
    EXPECT_EQ(saved(first.id)->draft, "first draft");
    EXPECT_EQ(saved(first.id)->model, "opus");
    EXPECT_EQ(saved(second.id)->draft, "second draft");
    EXPECT_FALSE(one->localStateDirty);
    EXPECT_FALSE(other->localStateDirty);

    blockComposers();
    one->setDraft("cannot be kept");
    EXPECT_FALSE(root->saveConversationDrafts());
    ASSERT_TRUE(one->localStateError());
    EXPECT_TRUE(one->localStateError()->starts_with(notSaved));
    EXPECT_TRUE(one->localStateDirty);
    // The outcome taken in at once stands when the loop runs again.
    ASSERT_TRUE(waitUntil([&] { return SerialExecutor::jobsInFlight() == 0; }));
    testing::runPostedEvents(5);
    EXPECT_TRUE(one->localStateError());
}

// A draft file that is no file (a pipe, a folder) is left untouched and
// cannot be written over: quitting with nothing typed in its conversation
// loses nothing and does not warn, while text typed there, which cannot be
// kept, does.
TEST_F(AppModelDraftSaves, QuittingWarnsOnlyOfADraftThatChangedAndCouldNotBeSaved)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> make;
    };
    const std::vector<Case> cases{
        {"a pipe", [](const fs::path &file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path &file) { fs::create_directories(file / "inside"); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const Conversation conversation = saveConversation("/work/a", each.name);
        const fs::path file = ConversationLocalStore(state).draftFile(conversation.id);
        fs::create_directories(file.parent_path());
        each.make(file);
        auto root = makeRoot();
        const auto runtime = root->runtime(conversation.id);
        ASSERT_TRUE(runtime);
        ASSERT_TRUE(runtime->localStateUnreadable);
        EXPECT_TRUE(root->saveConversationDrafts());

        runtime->setDraft("typed where it cannot be kept");
        EXPECT_FALSE(root->saveConversationDrafts());
        fs::remove_all(file);
    }
}

} // namespace
} // namespace quorl
