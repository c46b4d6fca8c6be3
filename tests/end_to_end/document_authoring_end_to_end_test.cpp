#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/transcript/transcript_entry.h"
#include "end_to_end/lifecycle_fixture.h"
#include "governance/governance_authoring.h"
#include "governance/governance_store.h"
#include "shell/start/application_wiring.h"

#include <algorithm>

namespace quorl::testing {
namespace {

// A pattern's authoring conversation whose turns the model service first
// refuses, as it refuses an account it does not serve: the brief of the new
// pattern, and later the working out of its criteria. Each turn plays once
// it is started again.
class DocumentAuthoringRefusedTest : public LifecycleEndToEndTest {
protected:
    DocumentAuthoringRefusedTest()
    {
        scenario = withRoleFirst(std::move(scenario), R"({
            "role": "author", "match": "# This conversation writes one Quorl document",
            "turns": [
              {"when": "Money is whole cents", "steps": [
                {"refuse": "This model is not available to your organization.\n\nAsk the one who runs it.", "status": 403},
                {"say": "Wrote the pattern."}]},
              {"when": "Work out where the pattern", "steps": [
                {"refuse": "This model is not available to your organization.", "status": 403},
                {"say": "Set its globs."}]}]})");
    }

    // Waits for the turn to fail, offering to start it again, then starts
    // it again and waits for the agent's answer.
    void startAgainUntilAnswered(const std::shared_ptr<ConversationRuntime> &runtime, const std::string &answer)
    {
        ASSERT_TRUE(awaitRecord("the refused turn offered to start again",
                                [&] { return runtime->startFailure().has_value(); }))
            << runtime->error().value_or("no error");
        EXPECT_NE(runtime->startFailure()->find("This model is not available to your organization."),
                  std::string::npos)
            << *runtime->startFailure();
        // The turn is Quorl's words around the person's brief: it stands as
        // Quorl's, and its failure gives the person no draft of it.
        EXPECT_EQ(runtime->draft(), "");
        for (const OutgoingMessage &sent : runtime->outgoing())
            EXPECT_FALSE(sent.restorable()) << sent.label();
        // The agent calls a failed turn's message cancelled; nothing was.
        for (const TranscriptEntry &entry : runtime->entries()) {
            EXPECT_FALSE(entry.role == "You" || entry.role.starts_with("You \u00b7 ")) << entry.role;
            EXPECT_FALSE(entry.role.ends_with(" \u00b7 Cancelled")) << entry.role;
        }
        EXPECT_EQ(runtime->error()->find("\\n"), std::string::npos) << "escapes shown as written: " << *runtime->error();
        session->startAgain(*runtime);
        EXPECT_FALSE(runtime->startFailure());
        ASSERT_TRUE(awaitRecord("the answer after the start again", [&] {
            const TranscriptEntries &entries = runtime->entries();
            return !runtime->busy() && std::any_of(entries.begin(), entries.end(), [&](const TranscriptEntry &entry) {
                       return entry.text == answer;
                   });
        })) << runtime->error().value_or("no error");
        EXPECT_EQ(runtime->error(), std::nullopt);
        EXPECT_FALSE(runtime->startFailure());
    }
};

TEST_F(DocumentAuthoringRefusedTest, ItsFirstTurnAndALaterOneThatCouldNotStartPlayOnceStartedAgain)
{
    GovernanceDraft draft;
    draft.name = "Money";
    const GovernanceItem item = GovernanceStore(project(), GovernanceKind::patterns).save(draft, std::nullopt);

    const std::shared_ptr<ConversationRuntime> runtime =
        session->writeDocument(item, project(), GovernanceAuthoring::create(item, project(), "Money is whole cents."));
    ASSERT_TRUE(runtime) << session->issue().value_or("no issue");
    ASSERT_NO_FATAL_FAILURE(startAgainUntilAnswered(runtime, "Wrote the pattern."));

    ASSERT_EQ(session->writeDocument(item, project(), GovernanceAuthoring::criteria(item, project())), runtime);
    ASSERT_NO_FATAL_FAILURE(startAgainUntilAnswered(runtime, "Set its globs."));
    EXPECT_EQ(service->failures(), std::vector<std::string>());
}

} // namespace
} // namespace quorl::testing
