#include "record/releases/deployment.h"
#include "record/releases/release_epic.h"
#include "record/setup/scope_path.h"
#include "record/setup/test_scope.h"
#include "record/types/item_finding.h"
#include "record/types/option.h"
#include "record/types/outcome_story.h"
#include "record_text_fixture.h"

#include <limits>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

const std::string canonicalPlan = "# Plan: Accounts\n"
                                  "\n"
                                  "People sign in with a password.\n"
                                  "They can reset it.\n"
                                  "\n"
                                  "Leaves out: Single sign-on\n"
                                  "\n"
                                  "\n"
                                  "## Phase 1: Foundations\n"
                                  "Proves: A person can \u00B7 sign in\n"
                                  "\n"
                                  "### Sign-in form\n"
                                  "Focus: The form only\n"
                                  "Touches: Accounts, App shell\n"
                                  "Tests: Sign-in flow; trimmed: Old login (replaced by \u00B7 the flow)\n"
                                  "Subtasks:\n"
                                  "1. Lay out the form \u2014 on Web; judge: spacing\n"
                                  "2. Show errors; a prototype, judged for direction\n"
                                  "\n"
                                  "## Phase 2: Polish\n"
                                  "\n"
                                  "### Password reset\n"
                                  "Touches: nothing named\n"
                                  "Tests: none\n"
                                  "Subtasks: none\n"
                                  "\n"
                                  "## No phase\n"
                                  "\n"
                                  "### Loose end\n"
                                  "Touches: nothing named\n"
                                  "Tests: none\n"
                                  "Subtasks: none";

std::string plansWithIDs()
{
    return "People sign in with a password.\n"
           "They can reset it.\n"
           "\n"
           "Leaves out: Single sign-on\n"
           "\n"
           "\n"
           "## Phase 1: Foundations \u00B7 id "
        + fixedIDText("a1")
        + "\n"
          "Proves: A person can \u00B7 sign in\n"
          "\n"
          "### Sign-in form \u00B7 id "
        + fixedIDText("51")
        + "\n"
          "Stage: Draft (1 of 6)\n"
          "Focus: The form only\n"
          "Touches: Accounts, App shell\n"
          "Tests: Sign-in flow; trimmed: Old login (replaced by \u00B7 the flow)\n"
          "Subtasks:\n"
          "1. Lay out the form \u2014 on Web; judge: spacing \u00B7 id "
        + fixedIDText("b1")
        + "\n"
          "2. Show errors; a prototype, judged for direction \u00B7 id "
        + fixedIDText("b2")
        + "\n"
          "\n"
          "## Phase 2: Polish \u00B7 id "
        + fixedIDText("a2")
        + "\n"
          "\n"
          "### Password reset \u00B7 id "
        + fixedIDText("52")
        + "\n"
          "Stage: Draft (1 of 6)\n"
          "Touches: nothing named\n"
          "Tests: none\n"
          "Subtasks: none\n"
          "\n"
          "## No phase\n"
          "\n"
          "### Loose end \u00B7 id "
        + fixedIDText("53")
        + "\n"
          "Touches: nothing named\n"
          "Tests: none\n"
          "Subtasks: none";
}

using RecordTextTest = RecordTextFixture;

TEST_F(RecordTextTest, RendersThePlanWithAndWithoutIDsAndHeading)
{
    addPlan();
    EXPECT_EQ(runTask(text.plan(epicID, false, true)), canonicalPlan);
    EXPECT_EQ(runTask(text.plan(epicID, true, true)), "# Plan: Accounts\n\n" + plansWithIDs());
    EXPECT_EQ(runTask(text.plan(epicID, true, false)), plansWithIDs());
    EXPECT_EQ(runTask(text.plan(epicID, false, false)), canonicalPlan.substr(std::string("# Plan: Accounts\n\n").size()));
}

TEST_F(RecordTextTest, HashesThePlanOverEveryByteButNotTheStages)
{
    addPlan();
    const std::string before = LifecycleRecordText::hash(runTask(text.plan(epicID, false, true)));
    EXPECT_EQ(before.size(), 64u);
    completeStage(StoryStage::draft, signInID);
    completeStage(StoryStage::subtasks, signInID);
    EXPECT_EQ(runTask(text.plan(epicID, true, true)).find("Stage: Draft (1 of 6)\nFocus"), std::string::npos);
    EXPECT_EQ(LifecycleRecordText::hash(runTask(text.plan(epicID, false, true))), before);

    Item reset = runTask(store->fetch<Item>(resetID)).value();
    reset.title = "Password resets";
    runTask(store->update(reset));
    EXPECT_NE(LifecycleRecordText::hash(runTask(text.plan(epicID, false, true))), before);
}

TEST_F(RecordTextTest, RendersAnEmptyPlanAsItsHeadingAlone)
{
    add(epicRecord("Empty"), "e2");
    EXPECT_EQ(runTask(text.plan(fixedID("e2"), false, true)), "# Plan: Empty\n");
    EXPECT_EQ(runTask(text.plan(fixedID("e2"), false, false)), "");
    EXPECT_EQ(failureOf([&] { runTask(text.plan(fixedID("e3"), false, true)); }),
              "The record has no epic " + fixedIDText("e3") + ".");
}

TEST_F(RecordTextTest, RendersTheEpicWithItsPlanAndThePhaseWithItsStories)
{
    addPlan();
    Epic epic = runTask(store->fetch<Epic>(epicID)).value();
    epic.planHash = std::string(64, 'f');
    epic.reportCard = "Went well.\nShip it.";
    runTask(store->update(epic));
    add(noteRecord(NoteAboutKind::epic, epicID, "First\n\n  second  "));
    completeStage(StoryStage::draft, signInID);
    completeStage(StoryStage::subtasks, signInID);
    completeStage(StoryStage::build, signInID);
    completeStage(StoryStage::review, signInID);
    completeStage(StoryStage::gate, signInID);
    completeStage(StoryStage::merged, signInID);

    std::string planPart = plansWithIDs();
    planPart.replace(planPart.find("Stage: Draft (1 of 6)"), std::string("Stage: Draft (1 of 6)").size(), "Stage: done");
    EXPECT_EQ(runTask(text.epic(epicID)), "# Epic: Accounts\n"
                                          "\n"
                                          "- id: " + fixedIDText("e1") + "\n"
                                          "- stage: Proposal (1 of 5)\n"
                                          "- plan: a draft, not yet sent \u00B7 ffffffffffff\n"
                                          "- signed off: not yet \u00B7 build started: not yet\n"
                                          "- re-plans: each waits for the person's sign-off\n"
                                          "\n" + planPart + "\n"
                                          "\n"
                                          "## Notes\n"
                                          "\n"
                                          "- First \u00B7 second\n"
                                          "\n"
                                          "## Report card\n"
                                          "\n"
                                          "Went well.\n"
                                          "Ship it.");

    EXPECT_EQ(runTask(text.phase(firstPhaseID)), "# Phase 1: Foundations\n"
                                                 "\n"
                                                 "- id: " + fixedIDText("a1") + "\n"
                                                 "- epic: Accounts (" + fixedIDText("e1") + ")\n"
                                                 "- proves: A person can \u00B7 sign in\n"
                                                 "\n"
                                                 "## Stories\n"
                                                 "\n"
                                                 "- Sign-in form \u2014 done \u00B7 id " + fixedIDText("51"));
    remove<Epic>(epicID);
    EXPECT_EQ(runTask(text.phase(secondPhaseID)), "# Phase 2: Polish\n"
                                                  "\n"
                                                  "- id: " + fixedIDText("a2") + "\n"
                                                  "- epic: missing (" + fixedIDText("e1") + ")\n"
                                                  "- proves: \n"
                                                  "\n"
                                                  "## Stories\n"
                                                  "\n"
                                                  "- Password reset \u2014 Draft (1 of 6) \u00B7 id " + fixedIDText("52"));
}

// Nothing bounds a stored position; one another program left at the largest
// integer is numbered with that integer instead of overflowing past it.
TEST_F(RecordTextTest, APhaseOrSubtaskAtTheLargestPositionIsNumberedWithTheLargestInteger)
{
    addPlan();
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const std::string number = std::to_string(largest);
    Phase polish = runTask(store->fetch<Phase>(secondPhaseID)).value();
    polish.position = largest;
    runTask(store->update(polish));
    Subtask errors = runTask(store->fetch<Subtask>(fixedID("b2"))).value();
    errors.position = largest;
    runTask(store->update(errors));

    EXPECT_TRUE(runTask(text.phase(secondPhaseID)).starts_with("# Phase " + number + ": Polish\n"));
    EXPECT_NE(runTask(text.plan(epicID, false, true)).find("\n## Phase " + number + ": Polish\n"), std::string::npos);
    EXPECT_NE(runTask(text.item(resetID)).find(" \u00B7 phase " + number + ": Polish\n"), std::string::npos);
    EXPECT_TRUE(runTask(text.subtask(fixedID("b2"))).starts_with("# Subtask " + number + " of Sign-in form\n"));
}

TEST_F(RecordTextTest, RendersTheSubtaskTestAndScopeTexts)
{
    addPlan();
    add(ScopePath(fixedID("5c01"), "src/accounts/**"));
    add(TestScope(fixedID("7e01"), fixedID("5c01")));
    ProjectTest flow = runTask(store->fetch<ProjectTest>(fixedID("7e01"))).value();
    flow.expectedMs = 1200;
    flow.atOnce = 1;
    flow.cwd = "web";
    runTask(store->update(flow));
    Show shown = showRecord(signInID, surfaceID, developerID, "The form");
    shown.subtaskID = fixedID("b1");
    add(shown, "5b01");

    EXPECT_EQ(runTask(text.subtask(fixedID("b1"))), "# Subtask 1 of Sign-in form\n"
                                                    "\n"
                                                    "- id: " + fixedIDText("b1") + "\n"
                                                    "- story: " + fixedIDText("51") + "\n"
                                                    "- Lay out the form \u2014 on Web; judge: spacing\n"
                                                    "- state: waiting for the person\n"
                                                    "- latest show: " + fixedIDText("5b01") + " at 0123456");
    EXPECT_EQ(runTask(text.test(fixedID("7e01"))), "# Test: Sign-in flow\n"
                                                   "\n"
                                                   "- id: " + fixedIDText("7e01") + "\n"
                                                   "- kind: unit \u00B7 status: approved\n"
                                                   "- command: `make check` in web\n"
                                                   "- proves: it works\n"
                                                   "- scopes: Accounts (feature)\n"
                                                   "- expected: 1200 ms\n"
                                                   "- at once: 1 run of this test at the same time\n"
                                                   "- selected by: Sign-in form");
    EXPECT_EQ(runTask(text.scope(fixedID("5c01"))), "# Scope: Accounts\n"
                                                    "\n"
                                                    "- id: " + fixedIDText("5c01") + "\n"
                                                    "- kind: feature\n"
                                                    "- paths: src/accounts/**\n"
                                                    "- shows on: no surface\n"
                                                    "- tests: Sign-in flow (approved)");
}

TEST_F(RecordTextTest, RendersTheShowQuestionSurfaceAndFindingTexts)
{
    addPlan();
    Show shown = showRecord(signInID, surfaceID, developerID, "The form\nat narrow widths");
    shown.address = "http://localhost:3000/sign-in";
    shown.verdict = ShowVerdict::approved;
    shown.verdictAt = Date{};
    shown.verdictNote = "Looks\nright";
    add(shown, "5b01");
    add(Option(OptionAboutKind::show, fixedID("5b01"), 0, "Keep it", "as it\nis", true));
    add(Option(OptionAboutKind::show, fixedID("5b01"), 1, "Redo", "", false));
    Input look = inputRecord(InputKind::look, fixedID("5b01"));
    look.answeredAt = Date{};
    look.verdict = InputVerdict::approved;
    add(look, "1a01");
    add(showRecord(signInID, surfaceID, developerID, "The errors"), "5b02");

    EXPECT_EQ(runTask(text.show(fixedID("5b01"))), "# Show " + fixedIDText("5b01") + "\n"
                                                   "\n"
                                                   "- story: " + fixedIDText("51") + "\n"
                                                   "- subtask: none: the story itself\n"
                                                   "- surface: Web\n"
                                                   "- where: http://localhost:3000/sign-in\n"
                                                   "- commit: 0123456789abcdef0123456789abcdef01234567\n"
                                                   "- shown: 1970-01-01T00:00:00Z\n"
                                                   "- by conversation: " + fixedIDText("c1") + "\n"
                                                   "- what to check: The form \u00B7 at narrow widths\n"
                                                   "- verdict: approved: Looks \u00B7 right\n"
                                                   "- options:\n"
                                                   "  - Keep it: as it \u00B7 is (the asker's lean)\n"
                                                   "  - Redo\n"
                                                   "- input " + fixedIDText("1a01") + ": a look, answered");

    Question question = questionRecord(developerID, "Which error style?\nInline or banner");
    question.route = QuestionRoute::coordinator;
    question.context = "The form is short.";
    question.stance = "inline";
    question.answer = "Inline.";
    question.answeredAt = Date(std::chrono::seconds(60));
    question.answeredBy = Party::person();
    add(question, "9a01");
    EXPECT_EQ(runTask(text.question(fixedID("9a01"))), "# Question " + fixedIDText("9a01") + "\n"
                                                       "\n"
                                                       "Which error style?\n"
                                                       "Inline or banner\n"
                                                       "\n"
                                                       "- asked by conversation: " + fixedIDText("c1") + "\n"
                                                       "- to: the coordinator\n"
                                                       "- asked: 1970-01-01T00:00:00Z\n"
                                                       "\n"
                                                       "Context:\n"
                                                       "\n"
                                                       "The form is short.\n"
                                                       "- the asker's stance: inline\n"
                                                       "- answered: 1970-01-01T00:01:00Z\n"
                                                       "\n"
                                                       "Answer:\n"
                                                       "\n"
                                                       "Inline.");
    add(questionRecord(developerID, "Plain?"), "9a02");
    EXPECT_EQ(runTask(text.question(fixedID("9a02"))), "# Question " + fixedIDText("9a02") + "\n"
                                                       "\n"
                                                       "Plain?\n"
                                                       "\n"
                                                       "- asked by conversation: " + fixedIDText("c1") + "\n"
                                                       "- to: the person\n"
                                                       "- asked: 1970-01-01T00:00:00Z\n"
                                                       "- not answered yet");

    Surface web = runTask(store->fetch<Surface>(surfaceID)).value();
    web.remote = true;
    web.installCommand = "npm run install-web";
    runTask(store->update(web));
    add(showRecord(resetID, surfaceID, developerID, "The reset"), "5b03");
    EXPECT_EQ(runTask(text.surface(surfaceID)), "# Surface: Web\n"
                                                "\n"
                                                "- id: " + fixedIDText("5f") + "\n"
                                                "- kind: browser \u00B7 target: http://localhost:3000\n"
                                                "- slots: 1 of 1 in use \u00B7 QuorlRemote on it\n"
                                                "- install: `npm run install-web`\n"
                                                "- showing: show " + fixedIDText("5b02") + " of story " + fixedIDText("51") + "\n"
                                                "- queued: show " + fixedIDText("5b03") + " of story " + fixedIDText("52"));

    add(findingRecord("Slow build\nin CI"), "f1");
    EXPECT_EQ(runTask(text.finding(fixedID("f1"))), "# Finding: Slow build \u00B7 in CI\n"
                                                    "\n"
                                                    "- id: " + fixedIDText("f1") + "\n"
                                                    "- kind: cleanup \u00B7 status: open\n"
                                                    "- why: It slows the build.\n"
                                                    "- where: scripts/");
}

TEST_F(RecordTextTest, RendersTheReleaseWithItsEpicsInMergeOrder)
{
    addPlan();
    add(epicRecord("Billing"), "e2");
    Release release = releaseRecord("1.4.0");
    release.startedAt = clock.now();
    add(release, "7a01");
    add(ReleaseEpic(fixedID("7a01"), epicID, 1));
    add(ReleaseEpic(fixedID("7a01"), fixedID("e2"), 2));
    add(noteRecord(NoteAboutKind::release, fixedID("7a01"), "Tag after\nthe smoke test"));
    EXPECT_EQ(runTask(text.release(fixedID("7a01"))), "# Release 1.4.0\n"
                                                      "\n"
                                                      "- id: " + fixedIDText("7a01") + "\n"
                                                      "- kind: minor \u00B7 deploys on the person's word\n"
                                                      "- goes to: main and its tag only\n"
                                                      "- stage: Build (2 of 5)\n"
                                                      "- branch: release/1.4.0, from main at ?\n"
                                                      "\n"
                                                      "## Epics, in merge order\n"
                                                      "\n"
                                                      "1. Accounts \u00B7 id " + fixedIDText("e1") + "\n"
                                                      "   For: People sign in with a password. \u00B7 They can reset "
                                                      "it.\n"
                                                      "   Leaves out: Single sign-on\n"
                                                      "2. Billing \u00B7 id " + fixedIDText("e2") + "\n"
                                                      "\n"
                                                      "## Notes\n"
                                                      "\n"
                                                      "- Tag after \u00B7 the smoke test");
    add(releaseRecord(), "7a02");
    EXPECT_EQ(runTask(text.release(fixedID("7a02"))), "# Release (not started yet)\n"
                                                      "\n"
                                                      "- id: " + fixedIDText("7a02") + "\n"
                                                      "- kind: minor \u00B7 deploys on the person's word\n"
                                                      "- goes to: main and its tag only\n"
                                                      "- stage: Planned (1 of 5)\n"
                                                      "\n"
                                                      "## Epics, in merge order\n");
}

} // namespace
} // namespace quorl::testing
