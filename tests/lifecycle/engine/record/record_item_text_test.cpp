#include "record_text_fixture.h"

#include "record/types/item_finding.h"
#include "record/types/outcome_story.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using ItemTextTest = RecordTextFixture;

TEST_F(ItemTextTest, RendersAnUnresolvedItemWithItsPlanningLines)
{
    Item item = itemRecord("Dark mode");
    item.body = "  \n ";
    item.sourceCount = 2;
    item.becomes = ItemShape::epic;
    item.prototype = PrototypeWish::required;
    item.outcome = ItemShape::epic;
    item.outcomeName = "Themes";
    item.outcomeProposedAt = Date{};
    add(item, "d1");
    add(OutcomeStory(fixedID("d1"), 0, "Palette"));
    add(OutcomeStory(fixedID("d1"), 1, "Switch"));
    add(ItemFinding(fixedID("d1"), std::nullopt, "Asked for  twice"));
    RoleConversation planner = conversationRecord(ConversationRole::planner);
    planner.aboutKind = ConversationAboutKind::item;
    planner.aboutID = fixedID("d1");
    add(planner, "c2");
    add(questionRecord(fixedID("c2"), "Which\ncolours?"), "9a01");
    add(inputRecord(InputKind::answer, fixedID("9a01")), "1a01");
    add(inputRecord(InputKind::investigate, fixedID("d1")), "1a02");
    add(noteRecord(NoteAboutKind::item, fixedID("d1"), "Seen on\nphones"));

    EXPECT_EQ(runTask(text.item(fixedID("d1"))),
              "# Item: Dark mode\n"
              "\n"
              "- id: " + fixedIDText("d1") + "\n"
              "- priority: normal \u00B7 source: person (seen 2 times)\n"
              "- resolution: unresolved, in Planning\n"
              "- becomes: an epic. The person set it; propose an epic and its stories\n"
              "- prototype: required. Show one, and have its direction approved, before proposing the outcome\n"
              "- outcome: an epic, \u2018Themes\u2019, of 2 stories: Palette; Switch \u00B7 proposed, awaiting the "
              "person's sign-off\n"
              "- touches: no scopes yet\n"
              "\n"
              "## Description\n"
              "\n"
              "Blank: the person has given a title alone.\n"
              "\n"
              "## Findings\n"
              "\n"
              "- Asked for  twice\n"
              "\n"
              "## Subtasks\n"
              "\n"
              "None: nothing visual to approve before the build.\n"
              "\n"
              "## Tests\n"
              "\n"
              "No test set yet.\n"
              "\n"
              "## Waiting on the person\n"
              "\n"
              "- an Investigate on item " + fixedIDText("d1") + " \u00B7 input " + fixedIDText("1a02") + "\n"
              "\n"
              "## Open questions\n"
              "\n"
              "- Which \u00B7 colours? (to the person) \u00B7 id " + fixedIDText("9a01") + "\n"
              "\n"
              "## Notes\n"
              "\n"
              "- Seen on \u00B7 phones");
}

TEST_F(ItemTextTest, RendersPlannedAndWontDoItemsWithTheirWriteUp)
{
    Item planned = itemRecord("Billing", Resolution::planned);
    planned.body = "\n Keep it small \n";
    planned.priority = ItemPriority::high;
    planned.becomes = ItemShape::story;
    add(planned, "d2");
    Item invoices = itemRecord("Invoices", Resolution::story);
    invoices.planItemID = fixedID("d2");
    add(invoices, "d3");
    Epic written = epicRecord("Billing epic");
    written.itemID = fixedID("d2");
    add(written, "e2");
    add(ItemFinding(fixedID("d2"), std::nullopt, "Not shown once planned"));

    EXPECT_EQ(runTask(text.item(fixedID("d2"))),
              "# Item: Billing\n"
              "\n"
              "- id: " + fixedIDText("d2") + "\n"
              "- priority: high \u00B7 source: person\n"
              "- resolution: planned: its outcome is written up\n"
              "- touches: no scopes yet\n"
              "\n"
              " Keep it small \n"
              "\n"
              "## What the write-up has written\n"
              "\n"
              "- story: Invoices (" + fixedIDText("d3") + ") \u00B7 Draft (1 of 6)\n"
              "- epic: Billing epic (" + fixedIDText("e2") + ") \u00B7 not written yet\n"
              "\n"
              "## Subtasks\n"
              "\n"
              "None: nothing visual to approve before the build.\n"
              "\n"
              "## Tests\n"
              "\n"
              "No test set yet.");

    Item dropped = itemRecord("Old idea", Resolution::wontDo);
    dropped.body = "   ";
    dropped.planItemID = fixedID("d2");
    add(dropped, "d4");
    const std::string text = runTask(this->text.item(fixedID("d4")));
    EXPECT_TRUE(text.starts_with("# Item: Old idea\n\n- id: " + fixedIDText("d4")
                                 + "\n- priority: normal \u00B7 source: person\n- resolution: won't do\n- from the item: "
                                   "Billing (" + fixedIDText("d2") + ")\n- touches: no scopes yet\n\n## Subtasks\n"))
        << text;
}

TEST_F(ItemTextTest, RendersAStoryWithItsShowsGateAndWaitingInputs)
{
    addPlan();
    Show first = showRecord(signInID, surfaceID, developerID, "The form");
    first.subtaskID = fixedID("b1");
    first.address = "http://localhost:3000/sign-in";
    first.verdict = ShowVerdict::sentBack;
    first.verdictAt = Date{};
    first.reopenedAt = Date{};
    add(first, "5b01");
    add(showRecord(signInID, fixedID("5f"), developerID, "The whole flow"), "5b02");
    add(inputRecord(InputKind::look, fixedID("5b02")), "1a01");
    add(GateRun(GateKind::story, signInID, "fedcba9876543210", GateRequester::developer, clock.now(), clock.now(),
                GateResult::green));
    add(noteRecord(NoteAboutKind::item, signInID, "Ready"));

    EXPECT_EQ(runTask(text.item(signInID)),
              "# Story: Sign-in form\n"
              "\n"
              "- id: " + fixedIDText("51") + "\n"
              "- priority: normal \u00B7 source: person\n"
              "- stage: Draft (1 of 6)\n"
              "- focus: The form only\n"
              "- epic: Accounts (" + fixedIDText("e1") + ") \u00B7 phase 1: Foundations\n"
              "- touches: Accounts (feature), App shell (app)\n"
              "- test candidates from what it touches: none\n"
              "\n"
              "## Subtasks\n"
              "\n"
              "1. Lay out the form \u2014 on Web; judge: spacing \u00B7 sent back \u00B7 id " + fixedIDText("b1") + "\n"
              "2. Show errors; a prototype, judged for direction \u00B7 not shown yet \u00B7 id " + fixedIDText("b2") + "\n"
              "\n"
              "## Tests\n"
              "\n"
              "- Sign-in flow (unit, approved) \u2014 selected \u00B7 id " + fixedIDText("7e01") + "\n"
              "- Old login (unit, retired) \u2014 trimmed: replaced by \u00B7 the flow \u00B7 id " + fixedIDText("7e02") + "\n"
              "\n"
              "Last story gate: green on fedcba9, 2027-01-15T08:00:00Z\n"
              "\n"
              "## Shows\n"
              "\n"
              "- Subtask 1 on Web (http://localhost:3000/sign-in) at 0123456: The form \u2014 sent back (reopened) "
              "\u00B7 id " + fixedIDText("5b01") + "\n"
              "- The story on Web at 0123456: The whole flow \u2014 waiting for the person \u00B7 id " + fixedIDText("5b02") + "\n"
              "\n"
              "## Waiting on the person\n"
              "\n"
              "- a look on show " + fixedIDText("5b02") + " \u00B7 input " + fixedIDText("1a01") + "\n"
              "\n"
              "## Notes\n"
              "\n"
              "- Ready");
    EXPECT_EQ(failureOf([&] { runTask(text.item(fixedID("404"))); }), "The record has no item " + fixedIDText("404") + ".");
}

} // namespace
} // namespace quorl::testing
