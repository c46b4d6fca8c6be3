#include "conversations/transcript/transcript_visible_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace quorl {
namespace {

using TranscriptGrouping::OpenState;

TranscriptEntry said(std::string id, std::string role, std::string text = "")
{
    return TranscriptEntry::message(std::move(id), std::move(role), std::move(text));
}

TranscriptEntry called(std::string id, std::string name, std::optional<std::string> parent = std::nullopt)
{
    TranscriptEntry entry = said(id, "Tool call");
    entry.tool = TranscriptTool{std::move(name), JSONValue::makeObject({{"command", "make " + id}}), {}, id};
    entry.parentToolUseID = std::move(parent);
    return entry;
}

TranscriptEntry stepOf(std::string id, std::string parent)
{
    TranscriptEntry entry = said(std::move(id), "Assistant", "a step");
    entry.parentToolUseID = std::move(parent);
    return entry;
}

TranscriptEntry answerTo(std::string id, std::string question)
{
    TranscriptEntry entry = said(std::move(id), "Tool result");
    entry.result = TranscriptToolResult{std::move(question), "Blue", false};
    return entry;
}

TranscriptEntries values(const SharedTranscriptEntries &entries)
{
    TranscriptEntries copied;
    for (const SharedTranscriptEntry &entry : entries)
        copied.push_back(*entry);
    return copied;
}

// A view's use of the cache: the visible list it keeps, made again from
// the kept part and the tail at every update, and held against grouping
// the whole list afresh.
struct Follower {
    TranscriptVisibleCache cache;
    TranscriptEntries last;
    TranscriptEntries visible;
    std::size_t reused = 0;

    void show(const TranscriptEntries &entries, const OpenState &open = {}, bool working = false)
    {
        const auto differs = std::mismatch(last.begin(), last.end(), entries.begin(), entries.end());
        TranscriptVisibleCache::Shown shown =
            cache.visible(sharedEntries(entries), std::size_t(differs.first - last.begin()), open, working, false);
        reused = shown.reused;
        ASSERT_LE(reused, visible.size());
        visible.resize(reused);
        const TranscriptEntries tail = values(shown.tail);
        visible.insert(visible.end(), tail.begin(), tail.end());
        last = entries;
        EXPECT_EQ(visible, TranscriptGrouping::visibleEntries(entries, open, working, false));
    }
};

// A long conversation: the person, tool calls in runs, replies.
TranscriptEntries conversationOfTurns(int turns)
{
    TranscriptEntries entries;
    for (int turn = 0; turn < turns; ++turn) {
        const std::string n = std::to_string(turn);
        entries.push_back(said("you" + n, "You", "Question " + n));
        entries.push_back(called("run" + n, "Bash"));
        entries.push_back(called("read" + n, "Read"));
        entries.push_back(said("reply" + n, "Assistant", "Answer " + n));
    }
    return entries;
}

TEST(TranscriptVisibleCache, AStreamedReplyAndAppendsRegroupOnlyTheTail)
{
    Follower view;
    TranscriptEntries entries = conversationOfTurns(50);
    view.show(entries);
    // Growing the last reply word by word.
    for (int word = 0; word < 5; ++word) {
        entries.back().text += " more";
        view.show(entries);
        EXPECT_GE(view.reused, view.visible.size() - 2) << word;
    }
    // New activity, a reply, while working and after.
    entries.push_back(called("late", "Bash"));
    view.show(entries, {}, true);
    entries.push_back(said("late-reply", "Assistant", "Done"));
    view.show(entries, {}, true);
    view.show(entries, {}, false);
    EXPECT_GT(view.reused, 100u);
}

TEST(TranscriptVisibleCache, EntriesReachingBackAcrossTheCutRegroupTheWholeList)
{
    // Each case appends, after a long plain conversation, an entry that
    // changes what an earlier entry shows.
    struct Case {
        const char *name;
        TranscriptEntries early;
        std::function<TranscriptEntries()> late;
    };
    const Case cases[] = {
        {"a question's answer", {called("q1", "AskUserQuestion")}, [] { return TranscriptEntries{answerTo("a1", "q1")}; }},
        {"a sub-agent step under an earlier call", {called("agent", "Task")},
         [] { return TranscriptEntries{stepOf("s1", "agent"), said("after", "Assistant", "x")}; }},
        {"a call whose steps came first", {stepOf("s0", "parent")},
         [] { return TranscriptEntries{called("parent", "Task")}; }},
        {"an answer that came before its question", {answerTo("a0", "q9")},
         [] { return TranscriptEntries{called("q9", "AskUserQuestion")}; }},
        {"a nested call under an earlier one", {called("outer", "Task")},
         [] { return TranscriptEntries{called("inner", "Bash", "outer"), stepOf("s2", "inner")}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Follower view;
        TranscriptEntries entries = conversationOfTurns(3);
        entries.insert(entries.end(), c.early.begin(), c.early.end());
        const TranscriptEntries more = conversationOfTurns(20);
        for (const TranscriptEntry &entry : more) {
            TranscriptEntry renamed = entry;
            renamed.id = "more-" + entry.id;
            if (renamed.tool)
                renamed.tool->id = renamed.id;
            entries.push_back(std::move(renamed));
        }
        view.show(entries);
        for (TranscriptEntry entry : c.late()) {
            entries.push_back(std::move(entry));
            view.show(entries);
        }
        entries.push_back(said("end", "Assistant", "End"));
        view.show(entries);
    }
}

TEST(TranscriptVisibleCache, TheLastEntriesOfALongListGroupAsTheyDoInTheWholeList)
{
    // What follows a long plain conversation; `found` tells whether a cut
    // within the tries exists.
    struct Case {
        const char *name;
        TranscriptEntries early;
        TranscriptEntries late;
        bool found;
    };
    const Case cases[] = {
        {"plain replies", {}, {said("x1", "Assistant"), said("x2", "Assistant"), said("x3", "Assistant")}, true},
        {"a step a little after its call",
         {},
         {called("agent", "Task"), said("x1", "Assistant"), said("x2", "Assistant"), stepOf("s1", "agent"),
          said("x3", "Assistant")},
         true},
        {"an answer a little after its question",
         {},
         {called("q1", "AskUserQuestion"), said("x1", "Assistant"), said("x2", "Assistant"), answerTo("a1", "q1"),
          said("x3", "Assistant")},
         true},
        {"a run of calls at the end", {}, {said("x1", "Assistant"), called("c1", "Bash"), called("c2", "Read")}, true},
        {"a question answered at the end", {called("q1", "AskUserQuestion")}, {answerTo("a1", "q1")}, false},
        {"a step at the end under an early call", {called("agent", "Task")}, {stepOf("s1", "agent")}, false},
        {"a call at the end whose steps came first", {stepOf("s0", "parent")}, {called("parent", "Task")}, false},
        {"an early answer whose question comes at the end", {answerTo("a0", "q9")}, {called("q9", "AskUserQuestion")},
         false},
    };
    const OpenState lastRunOpen{{std::string(TranscriptGrouping::groupIDPrefix) + "c1", true}};
    for (const Case &c : cases) {
        for (const bool working : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (working ? ", working" : ""));
            TranscriptEntries entries = c.early;
            const TranscriptEntries middle = conversationOfTurns(20);
            entries.insert(entries.end(), middle.begin(), middle.end());
            entries.insert(entries.end(), c.late.begin(), c.late.end());
            const TranscriptEntries whole = TranscriptGrouping::visibleEntries(entries, lastRunOpen, working, false);
            TranscriptVisibleCache cache;
            const SharedTranscriptEntries shared = sharedEntries(entries);
            cache.visible(shared, 0, lastRunOpen, working, false);
            const std::optional<TranscriptVisibleCache::Opening> found =
                cache.lastVisible(shared, 3, lastRunOpen, working, false);
            const std::optional<TranscriptEntries> last = found ? std::optional(values(found->visible)) : std::nullopt;
            ASSERT_EQ(last.has_value(), c.found);
            if (last) {
                ASSERT_GE(last->size(), 3u);
                ASSERT_LT(last->size(), whole.size());
                EXPECT_TRUE(std::equal(last->begin(), last->end(), whole.end() - std::ptrdiff_t(last->size())));
                // The entries before the cut group alone as the whole list's
                // first ones, a run of work closing before the cut.
                TranscriptEntries joined = values(TranscriptGrouping::visibleEntries(
                    std::span(shared).first(found->cut), lastRunOpen, false, false));
                joined.insert(joined.end(), last->begin(), last->end());
                EXPECT_EQ(joined, whole);
            }
            // The cache kept no cut: the next call groups every entry.
            const TranscriptVisibleCache::Shown next = cache.visible(shared, entries.size(), lastRunOpen, working, false);
            EXPECT_EQ(next.reused, 0u);
            EXPECT_EQ(values(next.tail), whole);
        }
    }
}

TEST(TranscriptVisibleCache, ChangedOpenStatesAndEarlierEditsAreGroupedAfresh)
{
    Follower view;
    TranscriptEntries entries = conversationOfTurns(10);
    view.show(entries);
    // The person opens an early group, then closes it again.
    const OpenState open{{std::string(TranscriptGrouping::groupIDPrefix) + "run2", true}};
    view.show(entries, open);
    EXPECT_EQ(view.reused, 0u);
    view.show(entries, {});
    // An entry far up the list changes.
    entries[5].text = "Edited";
    view.show(entries);
    // And one is taken away.
    entries.erase(entries.begin() + 9);
    view.show(entries);
    entries.back().text += " again";
    view.show(entries);
    EXPECT_GT(view.reused, 0u);
}

} // namespace
} // namespace quorl
