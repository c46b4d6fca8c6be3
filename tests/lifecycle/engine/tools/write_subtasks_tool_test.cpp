#include "tool_call_fixture.h"

#include "record/queries/work_queries.h"
#include "support/failure_of.h"

#include <chrono>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class WriteSubtasksTool : public ToolCallFixture {
protected:
    WriteSubtasksTool() { add(surfaceRecord("Main window"), "5a7f"); }

    Item story(std::string title, std::string_view leading) { return add(itemRecord(std::move(title), Resolution::story), leading); }

    Subtask subtask(const Item &story, std::int64_t position, std::string what, std::string_view leading)
    {
        return add(subtaskRecord(story.id, position, std::move(what)), leading);
    }

    // Shows in the order given, each a second after the last; none for a
    // show that waits on the person.
    void shown(const Item &story, std::optional<QUuid> subtask, std::optional<ShowVerdict> verdict)
    {
        // Each show on a surface of its own, so waiting shows hold no one
        // slot twice.
        const Surface surface = add(surfaceRecord("Surface " + std::to_string(++m_shows)));
        Show show = showRecord(story.id, surface.id, fixedID("ca11e7"), "look");
        show.subtaskID = subtask;
        show.shownAt = clock.now() + std::chrono::seconds(m_shows);
        show.verdict = verdict;
        show.verdictAt = verdict ? std::optional<Date>(show.shownAt) : std::nullopt;
        add(show);
    }

    JSONValue write(const Item &story, const std::string &arguments)
    {
        return call("write_subtasks", about(story), arguments);
    }
    std::string refused(const Item &story, const std::string &arguments)
    {
        return refusal("write_subtasks", about(story), arguments);
    }
    static LifecycleCaller about(const Item &story)
    {
        return callerOf(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, story.id});
    }
    std::vector<std::string> whats(const Item &story)
    {
        std::vector<std::string> whats;
        for (const Subtask &subtask :
             runTask(store->perform([id = story.id](StoreSession &session) { return subtasksOfStory(session, id); })))
            whats.push_back(subtask.what);
        return whats;
    }
    static std::string entries(std::initializer_list<const char *> whats)
    {
        std::string list;
        for (const char *what : whats)
            list += std::string(list.empty() ? "" : ", ") + R"({"what": ")" + what +
                    R"(", "judge": "j", "prototype": false})";
        return "[" + list + "]";
    }

private:
    int m_shows = 0;
};

TEST_F(WriteSubtasksTool, SetsAsideOnlyWhatThePersonRedirectedAndNothingWaitsOn)
{
    const Item a = story("Sign in", "a1");
    const std::vector<std::pair<const char *, std::vector<std::optional<ShowVerdict>>>> histories{
        {"never shown", {}},
        {"approved", {ShowVerdict::redirect, ShowVerdict::approved}},
        {"sent back", {ShowVerdict::sentBack}},
        {"direction right", {ShowVerdict::directionRight}},
        {"waiting", {ShowVerdict::redirect, std::nullopt}},
        {"earlier waiting", {std::nullopt, ShowVerdict::redirect}},
        {"redirected", {ShowVerdict::approved, ShowVerdict::redirect}},
    };
    std::vector<Subtask> subtasks;
    for (std::size_t index = 0; index < histories.size(); ++index) {
        subtasks.push_back(subtask(a, static_cast<std::int64_t>(index), histories[index].first,
                                   "5b0" + std::to_string(index)));
        for (const std::optional<ShowVerdict> &verdict : histories[index].second)
            shown(a, subtasks.back().id, verdict);
    }
    // A show of the whole story is a show of no subtask.
    shown(a, std::nullopt, ShowVerdict::redirect);

    const std::string all = entries({"1", "2", "3", "4", "5", "6", "7"});
    struct Case {
        std::size_t subtask;
        std::string reason;
    };
    const Case cases[] = {
        {0, "it has not been shown, so leave it out of the list instead"},
        {1, "the person's latest verdict on it is approved"},
        {2, "the person's latest verdict on it is sent back"},
        {3, "the person's latest verdict on it is direction right"},
        {4, "a show of it still waits on the person"},
        {5, "a show of it still waits on the person"},
    };
    const std::vector<std::string> before = whats(a);
    for (const Case &test : cases) {
        const std::string id = idText(subtasks[test.subtask].id);
        EXPECT_EQ(refused(a, R"({"subtasks": )" + all + R"(, "set_aside": [")" + id + R"("]})"),
                  "write_subtasks: ‘" + std::string(histories[test.subtask].first) +
                      "’ can be set aside only once the person has redirected it and nothing of it waits on them; " +
                      test.reason + ".");
        EXPECT_EQ(whats(a), before);
    }

    const Item other = story("Other", "a2");
    const Subtask foreign = subtask(other, 0, "elsewhere", "5c00");
    EXPECT_NE(refused(a, R"({"subtasks": [], "set_aside": [")" + idText(foreign.id) + R"("]})"), "");
    EXPECT_EQ(refused(a, R"({"set_aside": []})"), "write_subtasks: subtasks is missing.");
    EXPECT_EQ(refused(a, R"({"subtasks": [], "set_aside": [5]})"), "write_subtasks: set_aside[0] must be text.");

    // The redirected seventh leaves; the six kept rows take the entries in
    // order and keep their ids.
    const JSONValue result = write(a, R"({"subtasks": )" + entries({"1", "2", "3", "4", "5", "6"}) +
                                          R"(, "set_aside": [")" + idText(subtasks[6].id).substr(0, 8) + R"("]})");
    EXPECT_EQ(whats(a), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(text(result, "story"), idText(a.id));
    EXPECT_EQ(text(result["subtasks"].array()[0], "id"), idText(subtasks[0].id));
    EXPECT_EQ(text(result["subtasks"].array()[5], "what"), "6");
    EXPECT_TRUE(runTask(store->fetch<Subtask>(subtasks[6].id, true))->isDeleted());
}

TEST_F(WriteSubtasksTool, SetsASubtaskNamedTwiceAsideOnce)
{
    // Once by its whole id and once by a prefix: the second removal found
    // no live row, and the call failed with the list unwritten.
    const Item a = story("Sign in", "a1");
    const Subtask redirected = subtask(a, 0, "the old form", "5b00");
    subtask(a, 1, "plain", "5b01");
    shown(a, redirected.id, ShowVerdict::redirect);
    const std::string id = idText(redirected.id);
    const JSONValue result = write(a, R"({"subtasks": )" + entries({"the new form"}) + R"(, "set_aside": [")" + id
                                          + R"(", ")" + id.substr(0, 8) + R"("]})");
    EXPECT_EQ(whats(a), std::vector<std::string>{"the new form"});
    EXPECT_EQ(result["subtasks"].array().size(), 1U);
    EXPECT_TRUE(runTask(store->fetch<Subtask>(redirected.id, true))->isDeleted());
}

TEST_F(WriteSubtasksTool, KeepsAShownSubtaskFromFallingOffTheEnd)
{
    const Item a = story("Sign in", "a1");
    subtask(a, 0, "first", "5b00");
    subtask(a, 1, "second", "5b01");
    const Subtask third = subtask(a, 2, "third\n part", "5b02");
    shown(a, third.id, ShowVerdict::approved);
    EXPECT_EQ(refused(a, R"({"subtasks": )" + entries({"x", "y"}) + "}"),
              "write_subtasks: subtask 3, ‘third · part’, has been shown; keep it in the list at its place, or set it "
              "aside with set_aside once the person has redirected it.");
    EXPECT_EQ(whats(a), (std::vector<std::string>{"first", "second", "third\n part"}));

    const Item b = story("Sign out", "b1");
    const Subtask gone = subtask(b, 0, "gone", "6b00");
    subtask(b, 1, "plain", "6b01");
    const Subtask kept = subtask(b, 2, "kept", "6b02");
    shown(b, gone.id, ShowVerdict::redirect);
    shown(b, kept.id, ShowVerdict::sentBack);
    EXPECT_EQ(refused(b, R"({"subtasks": )" + entries({"x"}) + R"(, "set_aside": [")" + idText(gone.id) + R"("]})"),
              "write_subtasks: subtask 2, ‘kept’, has been shown; keep it in the list at its place.");
    EXPECT_EQ(whats(b), (std::vector<std::string>{"gone", "plain", "kept"}));

    // With an entry for it at its place the call goes through; the entry
    // before it is written over the never-shown row.
    const JSONValue result =
        write(b, R"({"subtasks": )" + entries({"x", "y", "z"}) + R"(, "set_aside": [")" + idText(gone.id) + R"("]})");
    EXPECT_EQ(whats(b), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(text(result["subtasks"].array()[1], "id"), idText(kept.id));
    EXPECT_EQ(text(result, "stage"), "draft");

    const Item fresh = story("Fresh", "c1");
    const JSONValue made = write(fresh, R"({"subtasks": )" + entries({"one", "two", "three"}) + "}");
    EXPECT_EQ(whats(fresh), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(text(made["subtasks"].array()[2], "what"), "three");
    write(fresh, R"({"subtasks": []})");
    EXPECT_TRUE(whats(fresh).empty());
}

} // namespace
} // namespace quorl::testing
