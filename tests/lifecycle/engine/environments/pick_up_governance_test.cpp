#include "app/conversations/conversation_runtime.h"
#include "core/files/file_access.h"
#include "governance/governance_project_library.h"
#include "pick_up_fixture.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/types/item_scope.h"
#include "support/test_paths.h"

#include <cstdlib>

namespace quorl::testing {
namespace {

// The application's model handed the projects' libraries on disk and the
// real matcher script, as the program is: the engine its wiring builds
// opens a story's developer with the patterns whose globs cover the
// story's scope, and no other.
class PickUpGovernanceTest : public PickUpTest {
protected:
    void touches(const Item &story, const std::string &pattern)
    {
        const Scope scope = runTask(store().insert(scopeRecord("Forms")));
        runTask(store().insert(ScopePath(scope.id, pattern)));
        runTask(store().insert(ItemScope(story.id, scope.id)));
    }
};

TEST_F(PickUpGovernanceTest, AStorysOpeningPromptReadsThePatternsCoveringItsScopeFromTheProjectOnDisk)
{
    writeFileAtomically(project / ".quorl/patterns/forms.md",
                        "---\nname: Forms\nmatchCriteria:\n  globs:\n  - src/forms/**\n---\nLabel every field.\n");
    writeFileAtomically(project / ".quorl/patterns/billing.md",
                        "---\nname: Billing\nmatchCriteria:\n  globs:\n  - src/billing/**\n---\nWhole cents.\n");
    git(project, {"add", ".quorl"});
    git(project, {"commit", "-q", "-m", "Patterns"});
    GovernanceMatcherSetup matcher;
    matcher.developmentResources = testSourcePath("../resources");
    // The real node: the search path of the application's children leads
    // to the fake bridge under that name.
    matcher.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
    governance = std::make_shared<GovernanceProjectLibrary>(matcher);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    open();

    const Item nameField = story("Name field");
    touches(nameField, "src/forms/name.ts");
    const PickedUp picked = runTask(engine().pickUpStory(nameField.id));

    const std::vector<std::string> sent = sentTurns(picked.conversation->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], ".quorl/patterns/forms.md")) << sent[0];
    EXPECT_TRUE(holds(sent[0], "Label every field."));
    EXPECT_FALSE(holds(sent[0], "Whole cents."));
}

} // namespace
} // namespace quorl::testing
