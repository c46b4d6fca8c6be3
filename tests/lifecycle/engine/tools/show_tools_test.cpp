#include "gate_fixture.h"

#include "record/operations/show_operations.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class ShowToolsTest : public GateFixture {
protected:
    Item story = add(itemRecord("Basket", Resolution::story), "51");
    Subtask tile = add(subtaskRecord(story.id, 0, "Tile"), "5a");
    Subtask badge = add(subtaskRecord(story.id, 1, "Badge"), "5b");
    Surface phone = surfaceWith("Phone", "echo installed");
    LifecycleCaller developer =
        callerOf(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, story.id}, projectRoot);

    Surface surfaceWith(const std::string &name, std::optional<std::string> install)
    {
        Surface surface = surfaceRecord(name);
        surface.installCommand = std::move(install);
        return add(std::move(surface));
    }
    std::string showArguments(const std::optional<Subtask> &subtask, const std::string &commit) const
    {
        std::string text = "{\"surface\": \"Phone\", \"commit\": \"" + commit + "\", \"what_to_check\": \"the tile\"";
        if (subtask)
            text += ", \"subtask_id\": \"" + idText(subtask->id) + "\"";
        return text + "}";
    }
    std::vector<Show> shows() { return runTask(store->list<Show>()); }
    // An approved show of the tile at the commit, as the person left it.
    Show approvedAt(const std::string &commit)
    {
        const auto recorded = runTask(store->transaction([&](StoreSession &session) {
            return quorl::recordShow(session, story.id, tile.id, phone.id, fixedID("ca11e7"), commit, "earlier",
                                     std::nullopt, {}, std::nullopt, std::nullopt);
        }));
        return runTask(store->perform(
            [&](StoreSession &session) { return approve(session, recorded.show.id, std::nullopt); }));
    }
    std::size_t movedWarnings()
    {
        std::size_t count = 0;
        for (const std::string &warning : warningsOn(story.id))
            count += warning.find("approved") != std::string::npos || warning.find("moved") != std::string::npos;
        return count;
    }
};

TEST_F(ShowToolsTest, RecordShowRefusesBeforeItWrites)
{
    const std::string commit = head();
    const struct {
        std::string what;
        std::string arguments;
        std::string refusal;
    } cases[] = {
        {"no subtask", showArguments(std::nullopt, commit),
         "record_show: name the subtask (subtask_id). The person looks only at a story\u2019s visual parts, each a "
         "subtask; add one with write_subtasks when you built something they should see and have not. When the "
         "coding is done call complete_build: nothing waits on the person for it."},
        {"a commit not of the checkout", showArguments(tile, "feedface"),
         "\u2018feedface\u2019 is not a commit in " + projectRoot.string() + ". Commit the work, then show that "
         "commit."},
        {"two options of one title, once trimmed",
         showArguments(tile, commit).insert(1, R"("options": [{"title": "Blue", "detail": "calm"}, {"title": " Blue "}], )"),
         "record_show: options need different titles."},
    };
    for (const auto &show : cases)
        EXPECT_EQ(refusal("record_show", developer, show.arguments), show.refusal) << show.what;
    EXPECT_TRUE(shows().empty());
}

TEST_F(ShowToolsTest, RecordShowAnswersWithTheStageAndHandsTheShowToItsSurface)
{
    const std::string older = head();
    approvedAt(older);
    const std::string moved = commit("tile.txt", "new tile");
    const JSONValue result = call("record_show", developer, showArguments(badge, moved.substr(0, 9)));

    const auto shown = runTask(store->fetch<Show>(*uuidFromText(text(result, "show"))));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->commitSHA, moved);
    EXPECT_EQ(shown->subtaskID, badge.id);
    EXPECT_EQ(text(result, "input_kind"), "look");
    EXPECT_FALSE(text(result, "input").empty());
    EXPECT_EQ(text(result, "stage"), "draft");
    EXPECT_EQ(text(result, "note"), "Stop for the verdict. Write and run no tests for this until the story\u2019s "
                                    "Build is complete; a show that is sent back is shown again without them.");
    // The surface installs what it was handed.
    EXPECT_TRUE(waitUntil([&] {
        return runTask(store->fetch<Show>(shown->id))->install == InstallResult::installed;
    }));
    EXPECT_EQ(movedWarnings(), 1u);

    // A second show at the same head raises no second warning.
    call("record_show", developer, showArguments(tile, moved));
    EXPECT_EQ(movedWarnings(), 1u);
}

TEST_F(ShowToolsTest, AFailedReadAfterTheWriteStillAnswersWhatWasWritten)
{
    approvedAt(head());
    const std::string moved = commit("tile.txt", "new tile");
    runTask(store->perform([](StoreSession &session) {
        session.database().execute("CREATE TRIGGER no_warnings BEFORE INSERT ON events WHEN NEW.kind = 'warning' "
                                   "BEGIN SELECT RAISE(ABORT, 'the record refused'); END");
    }));
    const JSONValue result = call("record_show", developer, showArguments(badge, moved));

    EXPECT_FALSE(text(result, "show").empty());
    EXPECT_EQ(text(result, "input_kind"), "look");
    EXPECT_TRUE(result["stage"].isNull());
    EXPECT_EQ(shows().size(), 2u);
    EXPECT_TRUE(waitUntil([&] {
        return runTask(store->fetch<Show>(*uuidFromText(text(result, "show"))))->install == InstallResult::installed;
    }));
}

TEST_F(ShowToolsTest, ReopenSignoffShowsTheHeadOfTheCheckoutAgain)
{
    const Show approved = approvedAt(head());
    const std::string moved = commit("tile.txt", "changed after the sign-off");
    const JSONValue result = call("reopen_signoff", developer,
                                  "{\"show_id\": \"" + idText(approved.id).substr(0, 8)
                                      + "\", \"what_changed\": \"the tile grew\", \"why\": \"a bigger basket\"}");

    EXPECT_EQ(text(result, "reopened"), idText(approved.id));
    EXPECT_EQ(text(result, "commit"), moved);
    EXPECT_EQ(text(result, "stage"), "draft");
    const auto fresh = runTask(store->fetch<Show>(*uuidFromText(text(result, "show"))));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->whatToCheck, "the tile grew");
    EXPECT_TRUE(waitUntil([&] {
        return runTask(store->fetch<Show>(fresh->id))->install == InstallResult::installed;
    }));
    EXPECT_EQ(refusal("reopen_signoff", developer,
                      "{\"show_id\": \"" + idText(approved.id) + "\", \"what_changed\": \"x\", \"why\": \"y\"}"),
              "A later show has superseded this one.");
}

} // namespace
} // namespace quorl::testing
