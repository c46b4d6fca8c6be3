#include "plan_tools_fixture.h"

#include <algorithm>
#include <chrono>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class WritePlanTool : public PlanToolsFixture {
protected:
    std::string failure(const LifecycleCaller &caller, const std::string &arguments)
    {
        return failureOf([&] { call("write_plan", caller, arguments); });
    }
    std::vector<std::string> texts(const JSONValue &list)
    {
        std::vector<std::string> result;
        for (const JSONValue &element : list.array())
            result.push_back(element.string().value_or(""));
        return result;
    }
    std::vector<std::string> member(const JSONValue &list, std::string_view key)
    {
        std::vector<std::string> result;
        for (const JSONValue &element : list.array())
            result.push_back(text(element, key));
        return result;
    }
    Epic epicWith(std::string title, const std::optional<QUuid> &itemID)
    {
        Epic epic = epicRecord(std::move(title));
        epic.itemID = itemID;
        return add(epic);
    }
    std::size_t epicCount() { return runTask(store->list<Epic>()).size(); }

    const std::string subtask = R"(, "subtasks": [{"story": "Dialog", "what": "the form", "judge": "its layout",
                                    "prototype": false}])";
    const std::string twoStories = planCall({storyEntry("Dialog"), storyEntry("Preview", "Screens")},
                                            {testEntry("Dialog")}, subtask);
};

TEST_F(WritePlanTool, WritesADraftAndRewritesItInPlace)
{
    const Item item = planItem("Printing", "1de0");
    const JSONValue first = call("write_plan", plannerOf(item), twoStories);
    const QUuid epicID = idIn(first, "epic");
    EXPECT_EQ(epicOf(epicID).itemID, std::optional<QUuid>(item.id));
    EXPECT_EQ(text(first, "stage"), "proposal");
    EXPECT_EQ(member(first["phases"], "name"), (std::vector<std::string>{"Core", "Screens"}));
    EXPECT_EQ(member(first["stories"], "title"), (std::vector<std::string>{"Dialog", "Preview"}));
    EXPECT_TRUE(first["left_the_plan"].isNull());
    EXPECT_EQ(texts(first["checks"]), std::vector<std::string>{"‘Preview’ has no tests."});
    EXPECT_EQ(text(first, "note"), "A draft until submit_plan sends it for the person's sign-off. Pass epic_id "
                                       + idText(epicID) + " to revise it.");
    // The hash is taken over the canonical plan text: no ids, the heading.
    const std::string golden = "# Plan: Printing\n\nPrint pages.\n\n\n## Phase 1: Core\nProves: it prints\n\n"
                               "### Dialog\nFocus: focus of Dialog\nTouches: nothing named\nTests: parses\n"
                               "Subtasks:\n1. the form; judge: its layout\n\n## Phase 2: Screens\nProves: it shows\n\n"
                               "### Preview\nFocus: focus of Preview\nTouches: nothing named\nTests: none\n"
                               "Subtasks: none";
    EXPECT_EQ(planText(epicID), golden);
    EXPECT_EQ(text(first, "plan_hash"), sha256(golden));
    EXPECT_EQ(epicOf(epicID).planHash, std::optional<std::string>(sha256(golden)));

    // One epic per outcome: a second new epic is refused, naming the first.
    EXPECT_EQ(failure(plannerOf(item), twoStories),
              "write_plan: the outcome is one epic, and ‘Printing’ is it. Pass its epic_id (" + idText(epicID)
                  + ") to revise it.");
    EXPECT_EQ(epicCount(), 1U);

    // The same plan again writes no plan row, only the epic's own.
    const auto stamps = [&] {
        std::vector<Date> stamps;
        for (const Phase &phase : phasesIn(epicID))
            stamps.push_back(phase.updatedAt);
        for (const Item &story : storiesIn(epicID)) {
            stamps.push_back(story.updatedAt);
            for (const Subtask &row : runTask(store->perform(
                     [id = story.id](StoreSession &session) { return subtasksOfStory(session, id); })))
                stamps.push_back(row.updatedAt);
            for (const StoryTest &row : runTask(store->perform(
                     [id = story.id](StoreSession &session) { return storyTestsOfStory(session, id); })))
                stamps.push_back(row.updatedAt);
        }
        return stamps;
    };
    const std::vector<Date> before = stamps();
    const Date epicBefore = epicOf(epicID).updatedAt;
    clock.advance(60s);
    const std::string again = twoStories.substr(0, twoStories.size() - 1) + R"(, "epic_id": ")"
                              + idText(epicID).substr(0, 8) + R"("})";
    const JSONValue second = call("write_plan", plannerOf(item), again);
    EXPECT_EQ(idIn(second, "epic"), epicID);
    EXPECT_EQ(text(second, "plan_hash"), text(first, "plan_hash"));
    EXPECT_EQ(second["stories"], first["stories"]);
    EXPECT_EQ(second["phases"], first["phases"]);
    EXPECT_TRUE(second["left_the_plan"].isNull());
    EXPECT_EQ(stamps(), before);
    EXPECT_GT(epicOf(epicID).updatedAt, epicBefore);

    // A revision that drops a story takes it out of the epic and says so.
    const QUuid preview = idIn(first["stories"].array()[1], "id");
    const JSONValue third = call("write_plan", plannerOf(item),
                                 planCall({storyEntry("Dialog")}, {testEntry("Dialog")},
                                          R"(, "epic_id": ")" + idText(epicID) + R"(")"));
    EXPECT_EQ(texts(third["left_the_plan"]), std::vector<std::string>{"Preview"});
    EXPECT_FALSE(itemOf(preview).epicID.has_value());
    EXPECT_EQ(text(third, "plan_hash"), sha256(planText(epicID)));
    EXPECT_NE(text(third, "plan_hash"), text(first, "plan_hash"));
}

TEST_F(WritePlanTool, TwoCallsAtOnceWriteTheOutcomesOneEpic)
{
    // An agent's parallel calls: each looks for the plan's epic before
    // either has written one.
    const Item item = planItem("Printing", "1de0");
    std::vector<std::string> sentences = refusalsAtOnce("write_plan", plannerOf(item), twoStories);
    const std::vector<Epic> epics = runTask(store->list<Epic>());
    ASSERT_EQ(epics.size(), 1U);
    std::sort(sentences.begin(), sentences.end());
    EXPECT_EQ(sentences,
              (std::vector<std::string>{"", "write_plan stopped writing the epic: the outcome is one epic, and "
                                            "‘Printing’ is it. Pass its epic_id ("
                                                + idText(epics[0].id) + ") to revise it. Nothing was written."}));
    // The refused call wrote no story of its own, and the plan goes out.
    EXPECT_EQ(runTask(store->list<Item>()).size(), 3U);
    EXPECT_EQ(phasesIn(epics[0].id).size(), 2U);
    EXPECT_EQ(call("submit_plan", plannerOf(item), "{}")["sent"].array().size(), 1U);
}

TEST_F(WritePlanTool, LinksAScopeNamedTwiceOnce)
{
    const Item item = planItem("Printing", "1de0");
    const std::string story = R"({"title": "Dialog", "focus": "f", "phase": "Core", "scopes": ["App", " app"]})";
    const JSONValue result = call("write_plan", plannerOf(item), planCall({story}, {testEntry("Dialog")}));
    const QUuid storyID = idIn(result["stories"].array().at(0), "id");
    EXPECT_EQ(runTask(store->perform([storyID](StoreSession &session) { return scopesOfItem(session, storyID); })),
              std::vector<Scope>{*runTask(store->fetch<Scope>(fixedID("5c0a")))});
}

TEST_F(WritePlanTool, RefusesBeforeItWritesAnything)
{
    const Item item = planItem("Printing", "1de0");
    const Item storyOutcome = planItem("Export", "1de1", ItemShape::story);
    const Item other = planItem("Import", "1de2");
    const Epic composed = epicWith("Composed", std::nullopt);
    const Epic foreign = epicWith("Foreign", other.id);
    const Item building = planItem("Building", "1de3");
    Epic started = epicWith("Started", building.id);
    started.signedOffAt = clock.now();
    started.buildStartedAt = clock.now();
    started = runTask(store->update(started));
    const Item signing = planItem("Signing", "1de4");
    Epic signedOff = epicWith("Signed", signing.id);
    signedOff.signedOffAt = clock.now();
    signedOff = runTask(store->update(signedOff));
    const std::string plain = planCall({storyEntry("Dialog")}, {});
    const auto with = [&](const std::string &extra) { return plain.substr(0, plain.size() - 1) + extra + "}"; };
    struct Case {
        LifecycleCaller caller;
        std::string arguments;
        std::string sentence;
    };
    const Case cases[] = {
        {plannerOf(storyOutcome), plain, "write_plan: the signed-off outcome is a story; write it with write_story."},
        {plannerOf(item), R"({"epic": {"title": "T", "paragraph": "P"}, "phases": [{"name": "Core", "proves": "p"}],
            "stories": []})",
         "write_plan: tests is missing."},
        {plannerOf(item), with(R"(, "starts_after": "")"), "write_plan: starts_after cannot be empty."},
        {plannerOf(item), with(R"(, "epic_id": ")" + idText(composed.id) + R"(")"),
         "write_plan: ‘Composed’ was not written by this plan."},
        {plannerOf(item), with(R"(, "epic_id": ")" + idText(foreign.id) + R"(")"),
         "write_plan: ‘Foreign’ was not written by this plan."},
        {plannerOf(building), with(R"(, "epic_id": ")" + idText(started.id) + R"(")"),
         "write_plan: ‘Started’'s build has started; its coordinator changes it with re_plan."},
        {plannerOf(signing), with(R"(, "epic_id": ")" + idText(signedOff.id) + R"(")"),
         "write_plan: the person signed ‘Signed’'s plan off as it stands. It changes only if they change its "
         "stories."},
        {plannerOf(composed), with(R"(, "epic_id": ")" + idText(foreign.id) + R"(")"),
         "write_plan: this conversation plans ‘Composed’ alone."},
    };
    const std::size_t epics = epicCount();
    for (const Case &test : cases) {
        EXPECT_EQ(failure(test.caller, test.arguments), test.sentence) << test.arguments;
        EXPECT_EQ(epicCount(), epics);
        EXPECT_TRUE(phasesIn(composed.id).empty());
    }
    // starts_after given as null is no starts_after.
    EXPECT_NO_THROW(call("write_plan", plannerOf(item), with(R"(, "starts_after": null)")));

    // A composed epic is planned with exactly its chosen stories, each
    // named by its item id.
    Item chosen = itemRecord("Chosen", Resolution::story);
    chosen.epicID = composed.id;
    chosen = add(chosen);
    const std::string chosenStory = R"({"title": "Chosen", "focus": "f", "phase": "Core", "item_id": ")"
                                    + idText(chosen.id) + R"("})";
    const JSONValue written = call("write_plan", plannerOf(composed), planCall({chosenStory}, {}));
    EXPECT_EQ(idIn(written, "epic"), composed.id);
    EXPECT_EQ(idIn(written["stories"].array()[0], "id"), chosen.id);
    EXPECT_EQ(epicOf(composed.id).title, "Printing");
}

TEST_F(WritePlanTool, RefusesAStartsAfterThatLeadsBackToTheEpic)
{
    const Item item = planItem("Printing", "1de0");
    const JSONValue first = call("write_plan", plannerOf(item), planCall({storyEntry("Dialog")}, {}));
    const QUuid epicID = idIn(first, "epic");
    Epic b = epicWith("Fonts", std::nullopt);
    b.startsAfterEpicID = epicID;
    b = runTask(store->update(b));
    Epic a = epicWith("Paper", std::nullopt);
    a.startsAfterEpicID = b.id;
    a = runTask(store->update(a));
    const Epic loose = epicWith("Ink", std::nullopt);
    Epic chained = epicWith("Toner", std::nullopt);
    chained.startsAfterEpicID = loose.id;
    chained = runTask(store->update(chained));
    const auto startingAfter = [&](const QUuid &after) {
        return planCall({storyEntry("Dialog")}, {},
                        R"(, "epic_id": ")" + idText(epicID) + R"(", "starts_after": ")" + idText(after) + R"(")");
    };
    struct Case {
        QUuid after;
        std::string sentence;
    };
    const Case cases[] = {
        {epicID, "write_plan stopped writing the epic: write_plan: an epic cannot start after itself. Nothing was "
                 "written."},
        {b.id, "write_plan stopped writing the epic: write_plan: ‘Fonts’ starts after ‘Printing’, so ‘Printing’ "
               "cannot start after ‘Fonts’. Nothing was written."},
        {a.id, "write_plan stopped writing the epic: write_plan: ‘Paper’ starts after ‘Fonts’, which starts after "
               "‘Printing’, so ‘Printing’ cannot start after ‘Paper’. Nothing was written."},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(failure(plannerOf(item), startingAfter(test.after)), test.sentence);
        EXPECT_FALSE(epicOf(epicID).startsAfterEpicID.has_value());
    }
    // A chain that ends elsewhere is fine.
    call("write_plan", plannerOf(item), startingAfter(chained.id));
    EXPECT_EQ(epicOf(epicID).startsAfterEpicID, std::optional<QUuid>(chained.id));
}

TEST_F(WritePlanTool, AFailedStepIsFinishedByTheNextCall)
{
    const StepFailure cases[] = {
        {"2a", "BEFORE INSERT ON epics", "the epic", "Nothing was written."},
        {"2b", "BEFORE INSERT ON phases", "its phases", "Already written: the epic; call write_plan again to finish."},
        {"2c", "BEFORE INSERT ON items", "its stories",
         "Already written: the epic, its phases; call write_plan again to finish."},
        {"2d", "BEFORE INSERT ON subtasks", "the stories' subtasks",
         "Already written: the epic, its phases, its stories; call write_plan again to finish."},
        {"2e", "BEFORE INSERT ON story_tests", "the stories' tests",
         "Already written: the epic, its phases, its stories, the stories' subtasks; call write_plan again to "
         "finish."},
        {"2f", "BEFORE UPDATE ON epics WHEN NEW.plan_hash IS NOT OLD.plan_hash", "the plan hash",
         "Already written: the epic, its phases, its stories, the stories' subtasks, the stories' tests; call "
         "write_plan again to finish."},
    };
    for (const StepFailure &test : cases) {
        const Item item = planItem("Plan " + std::string(test.leading), test.leading);
        stoppedAt(test, "write_plan", [&] { return failure(plannerOf(item), twoStories); });
        const std::vector<Epic> epics
            = runTask(store->perform([id = item.id](StoreSession &session) { return epicsOfPlan(session, id); }));
        std::string arguments = twoStories;
        if (!epics.empty()) {
            // A half-written epic keeps no hash yet, and the next call names it.
            EXPECT_FALSE(epics[0].planHash.has_value()) << test.label;
            arguments = twoStories.substr(0, twoStories.size() - 1) + R"(, "epic_id": ")" + idText(epics[0].id)
                        + R"("})";
        }
        const JSONValue finished = call("write_plan", plannerOf(item), arguments);
        const QUuid epicID = idIn(finished, "epic");
        EXPECT_EQ(text(finished, "plan_hash"), sha256(planText(epicID))) << test.label;
        EXPECT_EQ(epicOf(epicID).planHash, std::optional<std::string>(sha256(planText(epicID))));
        EXPECT_EQ(storiesIn(epicID).size(), 2U) << test.label;
    }
}

TEST_F(WritePlanTool, AStaleHashIsMadeTrueByTheNextWritePlanOrSubmitPlan)
{
    for (const bool submitting : {false, true}) {
        const Item item = planItem(submitting ? "Sent" : "Revised", submitting ? "3a" : "3b");
        const QUuid epicID = idIn(call("write_plan", plannerOf(item), twoStories), "epic");
        const std::string revision = planCall({storyEntry("Dialog")}, {testEntry("Dialog")},
                                              R"(, "epic_id": ")" + idText(epicID) + R"(")");
        // The revision's rows are written, its hash is not.
        refuse("stale", "BEFORE UPDATE ON epics WHEN NEW.plan_hash IS NOT OLD.plan_hash");
        EXPECT_TRUE(failure(plannerOf(item), revision).starts_with("write_plan stopped writing the plan hash: "));
        allow("stale");
        const std::string current = sha256(planText(epicID));
        ASSERT_NE(epicOf(epicID).planHash, std::optional<std::string>(current));

        if (submitting) {
            const JSONValue sent = call("submit_plan", plannerOf(item), "{}");
            ASSERT_EQ(sent["sent"].array().size(), 1U);
            EXPECT_EQ(sent["sent"].array()[0].string(), std::optional<std::string>(idText(epicID)));
            EXPECT_EQ(openInputs(epicID).size(), 1U);
        } else {
            // Refused inside its first step, after the hash was made true.
            refuse("retitle", "BEFORE UPDATE ON epics WHEN NEW.title IS NOT OLD.title");
            const std::string renamed = planCall({storyEntry("Dialog")}, {testEntry("Dialog")},
                                                 R"(, "epic_id": ")" + idText(epicID) + R"(")");
            std::string retitled = renamed;
            retitled.replace(retitled.find("\"Printing\""), 10, "\"Printed\"");
            EXPECT_TRUE(failure(plannerOf(item), retitled).starts_with("write_plan stopped writing the epic: "));
            allow("retitle");
        }
        EXPECT_EQ(epicOf(epicID).planHash, std::optional<std::string>(current)) << submitting;
    }
}

} // namespace
} // namespace quorl::testing
