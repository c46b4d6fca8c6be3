#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "core/conversations/conversation.h"
#include "core/time/internet_date.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reason = CutShortMark::Reason;

class AppModelCutShort : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path file() const { return state / "cut-short.json"; }
    std::size_t logged(const AppModel &root, const std::string &line) const
    {
        const std::string log = root.log().tail(200);
        std::size_t count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_F(AppModelCutShort, AMessageKeepsItsFirst160CharactersAndANewMarkDropsTheResetTime)
{
    const Conversation saved = saveConversation("/work/a", "Long");
    auto root = makeRoot(false);
    // "é" written as a letter and a combining accent is one character of two
    // code points.
    std::string message;
    for (int index = 0; index < 100; ++index)
        message += "e\u0301x";
    root->markCutShort(saved.id, Reason::limit, message, clock.now());
    CutShortMarks marks = root->shared().cutShort();
    marks[saved.id].resumeAt = clock.now() + 1h;
    root->shared().setCutShort(marks);

    root->markCutShort(saved.id, Reason::error, message, clock.now());
    const CutShortMark mark = root->shared().cutShort().at(saved.id);
    EXPECT_EQ(mark.reason, Reason::error);
    EXPECT_EQ(mark.resumeAt, std::nullopt);
    ASSERT_TRUE(mark.message);
    EXPECT_EQ(*mark.message, message.substr(0, 80 * std::string("e\u0301x").size()));
    EXPECT_EQ(CutShortStore(file()).read().marks.at(saved.id), mark);

    root->markCutShort(saved.id, Reason::error, "Short.", clock.now());
    EXPECT_EQ(root->shared().cutShort().at(saved.id).message, "Short.");
}

TEST_F(AppModelCutShort, ListsTheNewestMarkFirstAndEqualTimesInListOrder)
{
    const Conversation first = saveConversation("/work/a", "First");
    const Conversation second = saveConversation("/work/b", "Second");
    const Conversation third = saveConversation("/work/a", "Third");
    auto root = makeRoot(false);
    std::vector<QUuid> listed;
    for (const auto &runtime : root->conversations())
        listed.push_back(runtime->id());
    ASSERT_EQ(listed.size(), 3u);
    const Date now = clock.now();
    root->markCutShort(listed[0], Reason::error, std::nullopt, now - 1h);
    root->markCutShort(listed[1], Reason::restart, std::nullopt, now);
    root->markCutShort(listed[2], Reason::error, std::nullopt, now - 1h);
    // A conversation that is gone keeps its mark but is never listed.
    root->markCutShort(QUuid::createUuid(), Reason::restart, std::nullopt, now + 1h);

    std::vector<QUuid> order;
    for (const auto &[runtime, mark] : root->cutShortConversations())
        order.push_back(runtime->id());
    EXPECT_EQ(order, (std::vector<QUuid>{listed[1], listed[0], listed[2]}));
    EXPECT_EQ(CutShortStore(file()).read().marks.size(), 4u);
}

TEST_F(AppModelCutShort, ResumingSendsEachMarkedConversationItsPromptNewestFirst)
{
    const Conversation older = saveConversation("/work/a", "Older");
    const Conversation newer = saveConversation("/work/a", "Newer");
    const Conversation unmarked = saveConversation("/work/a", "Unmarked");
    auto root = makeRoot(false);
    root->runtime(newer.id)->setPermissionMode("plan");
    root->runtime(newer.id)->setDraft("half a thought");
    root->markCutShort(older.id, Reason::restart, std::nullopt, clock.now() - 1min);
    root->markCutShort(newer.id, Reason::error, "Boom.", clock.now());

    root->resumeCutShort({unmarked.id, older.id, newer.id, QUuid::createUuid()});

    ASSERT_EQ(client.dispatches.size(), 2u);
    const auto &[firstID, first] = client.dispatches[0];
    const auto &[secondID, second] = client.dispatches[1];
    EXPECT_EQ(firstID, newer.id);
    EXPECT_EQ(secondID, older.id);
    EXPECT_EQ(first.text, (CutShortMark{Reason::error, Date{}, std::nullopt, std::nullopt}).resumePrompt());
    EXPECT_EQ(second.text, (CutShortMark{Reason::restart, Date{}, std::nullopt, std::nullopt}).resumePrompt());
    EXPECT_EQ(first.permissionMode, "plan");
    EXPECT_EQ(second.permissionMode, "bypassPermissions");
    for (const DispatchRequest &request : {first, second}) {
        EXPECT_TRUE(request.attachments.empty());
        // The resume is Quorl's words, never put into the person's draft.
        EXPECT_FALSE(request.restoreDraftOnFailure());
        EXPECT_FALSE(request.clearDraft());
        EXPECT_EQ(request.sender(), std::optional<std::string>("Quorl"));
        EXPECT_FALSE(QUuid::fromString(QString::fromStdString(request.id)).isNull()) << request.id;
    }
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(root->runtime(newer.id)->draft(), "half a thought");
    EXPECT_TRUE(root->shared().cutShort().empty());
    EXPECT_EQ(logged(*root, "Resumed or re-sent: Newer"), 1u);
    EXPECT_EQ(logged(*root, "Resumed or re-sent: Older"), 1u);

    root->resumeCutShort({older.id, newer.id});
    EXPECT_EQ(client.dispatches.size(), 2u);
}

TEST_F(AppModelCutShort, ClearingLogsOnlyARemovedMarkAndDismissingNeverLogs)
{
    const Conversation saved = saveConversation("/work/a", "Refactor");
    auto root = makeRoot(false);

    root->clearCutShort(saved.id);
    EXPECT_EQ(logged(*root, "Resumed or re-sent: "), 0u);
    EXPECT_FALSE(fs::exists(file()));

    root->markCutShort(saved.id, Reason::error, std::nullopt, clock.now());
    root->clearCutShort(saved.id);
    root->clearCutShort(saved.id);
    EXPECT_EQ(logged(*root, "Resumed or re-sent: Refactor"), 1u);
    EXPECT_EQ(fs::file_size(file()), 3u) << "an empty object and a line feed";

    // A dismissed limit mark is not resumed when its limit resets.
    root->markCutShort(saved.id, Reason::limit, std::nullopt, clock.now());
    root->scheduleLimitResume(root->runtime(saved.id), clock.now() + 10min);
    root->dismissCutShort(saved.id);
    EXPECT_TRUE(root->shared().cutShort().empty());
    EXPECT_TRUE(root->shared().limitResumeTimers.empty());
    clock.advance(1h);
    EXPECT_TRUE(client.dispatches.empty());
    EXPECT_EQ(logged(*root, "Resumed or re-sent: Refactor"), 1u);
    EXPECT_EQ(logged(*root, "Resuming after usage limit"), 0u);
}

TEST_F(AppModelCutShort, QuitMarksExactlyTheConversationsWithRunningWork)
{
    struct Case {
        const char *title;
        std::function<void(ConversationRuntime &)> work;
        bool marked;
    };
    const Case cases[] = {
        {"Dispatching", [](ConversationRuntime &runtime) { runtime.setDispatching({"M-1"}); }, true},
        {"Turn", [](ConversationRuntime &runtime) { runtime.setTurnID("turn-1"); }, true},
        {"Claude working",
         [](ConversationRuntime &runtime) {
             ClaudeActivity activity;
             activity.loopState = "requires_action";
             runtime.setClaudeActivity(activity);
         },
         true},
        {"Claude idle",
         [](ConversationRuntime &runtime) {
             ClaudeActivity activity;
             activity.loopState = "idle";
             runtime.setClaudeActivity(activity);
         },
         false},
        {"Draft only", [](ConversationRuntime &runtime) { runtime.setDraft("later"); }, false},
    };
    std::vector<Conversation> saved;
    for (const Case &each : cases)
        saved.push_back(saveConversation("/work/a", each.title));
    const Conversation limited = saveConversation("/work/a", "Limited and running");
    auto root = makeRoot(false);
    for (std::size_t index = 0; index < saved.size(); ++index)
        cases[index].work(*root->runtime(saved[index].id));
    root->markCutShort(limited.id, Reason::limit, "Resets soon.", clock.now() - 1h);
    root->runtime(limited.id)->setTurnID("turn-2");
    clock.advance(5s);

    root->markRunningWorkCutShortForRestart();
    root->saveCutShort();

    const CutShortMarks marks = CutShortStore(file()).read().marks;
    for (std::size_t index = 0; index < saved.size(); ++index)
        EXPECT_EQ(marks.contains(saved[index].id), cases[index].marked) << cases[index].title;
    const CutShortMark restart{Reason::restart, *parseInternetDate(formatInternetDate(clock.now())), std::nullopt,
                               std::nullopt};
    EXPECT_EQ(marks.at(limited.id), restart);
    EXPECT_EQ(marks.at(saved[0].id), restart);
}

TEST_F(AppModelCutShort, AnInvalidMarkInTheFileCostsOnlyItself)
{
    const Conversation kept = saveConversation("/work/a", "Kept");
    const Conversation later = saveConversation("/work/a", "Later");
    const std::string keptID = kept.id.toString(QUuid::WithoutBraces).toStdString();
    write(file(), R"({")" + keptID + R"(": {"reason": "error", "at": "2026-03-05T14:07:09Z", "message": "Boom."},
                     "C0FFEE00-0000-4000-8000-000000000001": {"reason": "sometime", "at": "2026-03-05T14:07:09Z"},
                     "not-an-id": {"reason": "restart", "at": "2026-03-05T14:07:09Z"}})");
    auto root = makeRoot(false);
    ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
    const std::string issue = root->shared().startUpProblems().front();
    EXPECT_TRUE(issue.starts_with("The cut-short list " + file().string() + " could not be read")) << issue;
    EXPECT_NE(issue.find("C0FFEE00-0000-4000-8000-000000000001.reason"), std::string::npos) << issue;
    EXPECT_TRUE(issue.ends_with(". The other marks were kept.")) << issue;
    EXPECT_EQ(logged(*root, "The cut-short list " + file().string() + " could not be read"), 1u);

    root->markCutShort(later.id, Reason::restart, std::nullopt, clock.now());
    const CutShortMarks marks = CutShortStore(file()).read().marks;
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.at(kept.id).message, "Boom.");
    EXPECT_EQ(marks.at(later.id).reason, Reason::restart);
}

} // namespace
} // namespace quorl
