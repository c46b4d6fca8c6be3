#include "record_text_fixture.h"

#include "record/types/item_scope.h"
#include "record/queries/stage_completion.h"
#include "record/types/story_test.h"

namespace quorl::testing {

void RecordTextFixture::addPlan()
{
    Epic epic = epicRecord("Accounts");
    epic.paragraph = "\nPeople sign in with a password.\nThey can reset it.\n\n";
    epic.leavesOut = "Single sign-on";
    add(epic, "e1");
    add(phaseRecord(epicID, 0, "Foundations", "A person can\nsign in"), "a1");
    add(phaseRecord(epicID, 1, "Polish"), "a2");
    add(surfaceRecord("Web"), "5f");
    add(conversationRecord(), "c1");

    Item signIn = itemRecord("Sign-in form", Resolution::story);
    signIn.epicID = epicID;
    signIn.phaseID = firstPhaseID;
    signIn.focus = "The form only";
    add(signIn, "51");
    Item reset = itemRecord("Password reset", Resolution::story);
    reset.epicID = epicID;
    reset.phaseID = secondPhaseID;
    add(reset, "52");
    Item loose = itemRecord("Loose end", Resolution::planned);
    loose.epicID = epicID;
    add(loose, "53");

    const QUuid accounts = add(scopeRecord("Accounts", ScopeKind::feature), "5c01").id;
    add(scopeRecord("App shell", ScopeKind::app), "5c02");
    add(ItemScope(signInID, accounts));
    add(ItemScope(signInID, fixedID("5c02")));
    add(testRecord("Sign-in flow"), "7e01");
    add(testRecord("Old login", TestStatus::retired), "7e02");
    add(StoryTest(signInID, fixedID("7e01"), true, std::nullopt), "57e1");
    add(StoryTest(signInID, fixedID("7e02"), false, std::string("replaced by\nthe flow")), "57e2");
    Subtask form = subtaskRecord(signInID, 0, "Lay out the form");
    form.surfaceID = surfaceID;
    form.judge = "spacing";
    add(form, "b1");
    Subtask errors = subtaskRecord(signInID, 1, "Show errors");
    errors.prototype = true;
    add(errors, "b2");
}

void RecordTextFixture::completeStage(StoryStage stage, const QUuid &storyID)
{
    add(StageCompletion(Stage::story(stage), storyID, clock.now(), Party::quorl()));
}

} // namespace quorl::testing
