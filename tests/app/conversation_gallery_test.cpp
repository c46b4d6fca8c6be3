#include "app/agents/agent_answers.h"
#include "app/app_model_fixture.h"
#include "app/conversations/conversation_gallery_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/conversations/gallery_rpc.h"
#include "conversations/conversation_gallery_state.h"

#include <gtest/gtest.h>

#include <set>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using Gallery = ConversationGalleryState;
using Aura = ConversationAuraState;

TEST(ConversationGalleryStateTest, EveryStateIsFoundAgainFromItsShownName)
{
    std::set<std::string_view> names;
    for (Gallery state : allConversationGalleryStates()) {
        names.insert(shownName(state));
        EXPECT_EQ(conversationGalleryStateFromShownName(shownName(state)), state) << shownName(state);
    }
    EXPECT_EQ(names.size(), allConversationGalleryStates().size());
    EXPECT_EQ(allConversationGalleryStates().size(), 50u);
    EXPECT_EQ(shownName(allConversationGalleryStates().front()), "Conversation");
    EXPECT_EQ(shownName(allConversationGalleryStates()[27]), "Delivery recovery");
    EXPECT_EQ(shownName(allConversationGalleryStates()[28]), "Codex plan");
    EXPECT_EQ(shownName(allConversationGalleryStates().back()), "Shell code controls");
    for (const char *unknown : {"", "conversation", "Story · Your look", "Working "})
        EXPECT_EQ(conversationGalleryStateFromShownName(unknown), std::nullopt) << unknown;
}

class ConversationGalleryTest : public ::testing::Test {
protected:
    testing::AppModelFixture app;
    std::shared_ptr<const AppServices> services = app.services();
    ConversationGalleryModel gallery{*services, app.home / "gallery"};
    ConversationRuntime &runtime = *gallery.runtime();

    // Starts the person's answer to the selected sample request.
    std::optional<QCoro::Task<void>> answer(std::map<std::string, std::string> answers = {})
    {
        return answerApproval(gallery.model(), gallery.runtime(), runtime.approvals().front().id, true,
                              std::move(answers), std::nullopt);
    }
};

TEST_F(ConversationGalleryTest, KeepsToItsOwnFolderAndItsOneSampleConversation)
{
    EXPECT_EQ(gallery.model().stateDirectory(), app.home / "gallery");
    EXPECT_FALSE(gallery.model().automaticallyDeliverSchedules());
    EXPECT_FALSE(gallery.model().runsQueue());
    ASSERT_EQ(gallery.model().conversations().size(), 1u);
    EXPECT_EQ(gallery.model().conversations().front(), gallery.runtime());
    EXPECT_EQ(&gallery.model().claude(), &gallery.rpc());
    EXPECT_EQ(&gallery.model().codex(), &gallery.rpc());
    EXPECT_FALSE(std::filesystem::exists(app.state));
}

struct SampleCase {
    Gallery state;
    Aura aura;
    Provider provider;
};

TEST_F(ConversationGalleryTest, EachSampleShowsItsStateWithoutReachingAProvider)
{
    const std::vector<SampleCase> cases{
        {Gallery::conversation, Aura::idle, Provider::claude},
        {Gallery::empty, Aura::idle, Provider::claude},
        {Gallery::working, Aura::working, Provider::claude},
        {Gallery::script, Aura::runningCommands, Provider::claude},
        {Gallery::background, Aura::backgroundTasks, Provider::claude},
        {Gallery::awaiting, Aura::waiting, Provider::claude},
        {Gallery::question, Aura::needsAnswer, Provider::claude},
        {Gallery::permission, Aura::needsAnswer, Provider::claude},
        {Gallery::ready, Aura::needsAttention, Provider::claude},
        {Gallery::error, Aura::error, Provider::claude},
        {Gallery::interrupted, Aura::interrupted, Provider::claude},
        {Gallery::heldQuestion, Aura::waiting, Provider::claude},
        {Gallery::codexPlan, Aura::working, Provider::codex},
        {Gallery::codexQuestion, Aura::needsAnswer, Provider::codex},
        {Gallery::codexReconnecting, Aura::waiting, Provider::codex},
        // Staged after a Codex sample, so the provider is set back.
        {Gallery::files, Aura::idle, Provider::claude},
    };
    for (const SampleCase &sample : cases) {
        SCOPED_TRACE(std::string(shownName(sample.state)));
        gallery.setState(sample.state);
        EXPECT_EQ(gallery.state(), sample.state);
        EXPECT_EQ(rawValue(runtime.auraState()), rawValue(sample.aura));
        EXPECT_EQ(runtime.record().provider, sample.provider);
    }
    for (Gallery state : allConversationGalleryStates())
        gallery.setState(state);
    EXPECT_TRUE(app.codex.requests.empty());
    EXPECT_TRUE(app.claude.requests.empty());
    EXPECT_EQ(app.activity.begun, 0);
    EXPECT_EQ(gallery.model().issue(), std::nullopt);
}

TEST_F(ConversationGalleryTest, ASampleIsWrittenAgainstTheFixedSampleTime)
{
    const Date fixed = app.clock.now() - std::chrono::hours(30);
    gallery.sampleClock().fix(fixed);
    app.clock.advance(5min);
    gallery.setState(Gallery::usage);
    ASSERT_TRUE(runtime.contextSnapshot());
    EXPECT_EQ(runtime.contextSnapshot()->captured, fixed);

    gallery.sampleClock().fix(std::nullopt);
    gallery.setState(Gallery::usage);
    EXPECT_EQ(runtime.contextSnapshot()->captured, app.clock.now());
}

TEST_F(ConversationGalleryTest, TheChecklistSamplePlaysItsStepsUntilAnotherStateStopsIt)
{
    gallery.setState(Gallery::tasks);
    EXPECT_TRUE(gallery.playing());
    app.clock.advance(1500ms);
    EXPECT_EQ(gallery.checklistStep(), 1);
    app.clock.advance(4500ms);
    EXPECT_EQ(gallery.checklistStep(), 4);
    EXPECT_FALSE(gallery.playing());
    EXPECT_EQ(runtime.auraState(), Aura::idle);

    gallery.setState(Gallery::tasks);
    app.clock.advance(1500ms);
    gallery.setState(Gallery::conversation);
    EXPECT_FALSE(gallery.playing());
    app.clock.advance(10s);
    EXPECT_EQ(gallery.checklistStep(), 0);
    EXPECT_EQ(app.clock.pendingCount(), 0u);
}

TEST_F(ConversationGalleryTest, AFailureTheGallerySetUpMeetsTheFirstAnswerOnly)
{
    gallery.setState(Gallery::responseRecovery);
    ASSERT_EQ(runtime.approvals().size(), 1u);
    auto first = answer();
    ASSERT_TRUE(first);
    app.clock.advance(GalleryRPC::answerDelay);
    ASSERT_EQ(runtime.approvals().size(), 1u);
    EXPECT_EQ(runtime.approvals().front().responseError,
              "Response not confirmed: Sample connection failure. Try submitting again. Your answers are still here.");

    auto second = answer();
    ASSERT_TRUE(second);
    app.clock.advance(GalleryRPC::answerDelay);
    EXPECT_TRUE(runtime.approvals().empty());
}

TEST_F(ConversationGalleryTest, ASampleCodexQuestionTakesItsAnswer)
{
    gallery.setState(Gallery::codexQuestion);
    auto sent = answer({{"release", "2.4"}});
    ASSERT_TRUE(sent);
    EXPECT_TRUE(runtime.approvals().empty());
    EXPECT_TRUE(runtime.closedCodexRequestIDs.contains(JSONValue("preview-codex-question-1").formatted()));
}

} // namespace
} // namespace quorl
