#include "pick_up_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "app/project_manager.h"
#include "core/quorl_error.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

// A session of a project whose project-manager conversation reaches the
// fake bridge.
class ProjectManagerTest : public PickUpTest {
protected:
    std::vector<std::string> sent(const std::shared_ptr<ConversationRuntime> &runtime, std::size_t count)
    {
        EXPECT_TRUE(waitUntil([&] { return turns(runtime->id()).size() >= count; }));
        QCoreApplication::processEvents();
        return turns(runtime->id());
    }
};

TEST(FirstContactTest, EachPartOfSetupHasItsRequest)
{
    EXPECT_EQ(FirstContact::request(std::nullopt), "Set up this project: first contact, from the start.");
    const std::vector<std::pair<SetupPart, std::string>> cases = {
        {SetupPart::readme, "Set up this project. Start at readme."},
        {SetupPart::patterns, "Set up this project. Start at patterns and principles."},
        {SetupPart::scopes, "Set up this project. Start at scopes."},
        {SetupPart::tests, "Set up this project. Start at tests and gates."},
        {SetupPart::surfaces, "Set up this project. Start at surfaces."},
        {SetupPart::environments, "Set up this project. Start at environments."},
        {SetupPart::scans, "Set up this project. Start at scans."},
        {SetupPart::queue, "Set up this project. Start at queue."},
    };
    for (const auto &[part, request] : cases) {
        EXPECT_EQ(FirstContact::request(part), request);
        EXPECT_EQ(AppModel::firstContactRequest(part), request);
    }
}

TEST_F(ProjectManagerTest, TheFirstAskOpensTheConversationWithItsOpeningAndTheRequestLast)
{
    openEngine();
    EXPECT_FALSE(session->projectManagerConversation());
    const auto opened = session->askProjectManager(std::optional<std::string>("  Look at the Epics page.\n"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->record().role, ConversationRole::projectManager);
    EXPECT_EQ(session->projectManagerConversation(), opened);
    const std::vector<std::string> first = sent(opened, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].ends_with("\n\nLook at the Epics page.")) << first[0];
    EXPECT_GT(first[0].size(), std::string("\n\nLook at the Epics page.").size());
}

TEST_F(ProjectManagerTest, AnExistingConversationGetsEachNewRequestOnceAndShortAnswersToo)
{
    openEngine();
    const auto opened = session->askProjectManager(std::optional<std::string>());
    ASSERT_TRUE(opened);
    sent(opened, 1);
    EXPECT_EQ(session->askProjectManager(std::optional<std::string>("   ")), opened);
    EXPECT_EQ(session->askProjectManager(std::optional<std::string>(" Go on. Yes. ")), opened);
    EXPECT_EQ(session->askProjectManager(std::optional<std::string>("Go on. Yes.")), opened);
    EXPECT_EQ(session->askProjectManager(std::optional<std::string>("Yes.")), opened);
    const std::vector<std::string> all = sent(opened, 3);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], "Go on. Yes.");
    EXPECT_EQ(all[2], "Yes.");
}

TEST_F(ProjectManagerTest, AnUnreadableSkillIsTheSessionsIssueAndOpensNothing)
{
    openEngine();
    const auto none = askProjectManager(*session, std::string("Hello"), [](ConversationRole) -> std::optional<std::string> {
        throw QuorlError("Quorl's bundled quorl-project-manager.md is missing.");
    });
    EXPECT_FALSE(none);
    EXPECT_EQ(session->issue(),
              "The project manager could not be opened: Quorl's bundled quorl-project-manager.md is missing.");
    EXPECT_FALSE(session->projectManagerConversation());
    EXPECT_FALSE(root->askProjectManager(std::optional<std::string>("Hello")) && !root->project());
}

} // namespace
} // namespace quorl::testing
