#include "app/conversations/gallery_rpc.h"
#include "core/quorl_error.h"
#include "support/failure_of.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;

// One request in flight: what it ended with, once it has.
struct Outcome {
    bool done = false;
    std::string failure;
    bool cancelled = false;
    JSONValue result;
};

QCoro::Task<void> track(QCoro::Task<JSONValue> request, Outcome &outcome)
{
    try {
        outcome.result = co_await std::move(request);
    } catch (const CancellationError &) {
        outcome.cancelled = true;
    } catch (const QuorlError &error) {
        outcome.failure = error.message();
    }
    outcome.done = true;
}

class GalleryRPCTest : public ::testing::Test {
protected:
    testing::ManualClock clock;
    GalleryRPC rpc{clock};

    QCoro::Task<void> answer(Outcome &outcome, CancellationToken cancellation = {})
    {
        return track(rpc.request("approval/respond", JSONValue::makeObject({}), cancellation), outcome);
    }
};

TEST_F(GalleryRPCTest, AnApprovalAnswerTakesItsTimeAndASetFailureHappensOnce)
{
    rpc.failNextResponse = true;
    Outcome first;
    Outcome second;
    auto firstTask = answer(first);
    auto secondTask = answer(second);
    clock.advance(399ms);
    EXPECT_FALSE(first.done);
    clock.advance(1ms);
    ASSERT_TRUE(first.done);
    ASSERT_TRUE(second.done);
    EXPECT_EQ(first.failure, GalleryRPC::sampleFailure);
    EXPECT_EQ(second.failure, "");
    EXPECT_TRUE(second.result.isObject());
    EXPECT_FALSE(rpc.failNextResponse);
}

TEST_F(GalleryRPCTest, ACancelledAnswerEndsWithTheCancellation)
{
    CancellationSource cancel;
    Outcome outcome;
    auto task = answer(outcome, cancel.token());
    EXPECT_FALSE(outcome.done);
    cancel.cancel();
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(GalleryRPCTest, EveryOtherRequestFailsAtOnce)
{
    for (const char *method : {"turn/start", "session/fork", "account/read"}) {
        Outcome outcome;
        auto task = track(rpc.request(method, JSONValue::makeObject({})), outcome);
        ASSERT_TRUE(outcome.done) << method;
        EXPECT_EQ(outcome.failure, GalleryRPC::refusal) << method;
    }
    EXPECT_EQ(failureOf([&] { rpc.start("/usr/bin/node", {}, {}); }), GalleryRPC::refusal);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(GalleryRPCTest, OnlyASampleQuestionsAnswersAreAccepted)
{
    const JSONValue answers = JSONValue::makeObject({{"answers", JSONValue::makeObject({{"q", "yes"}})}});
    const std::vector<std::pair<JSONValue, bool>> cases{
        {JSONValue::makeObject({{"id", "preview-codex-question-1"}, {"result", answers}}), true},
        {JSONValue::makeObject({{"id", "preview-codex-question"}, {"result", answers}}), true},
        {JSONValue::makeObject({{"id", "preview-codex-question-1"}, {"result", JSONValue::makeObject({})}}), false},
        {JSONValue::makeObject(
             {{"id", "preview-codex-question-1"},
              {"result", JSONValue::makeObject({{"answers", JSONValue::makeArray({})}})}}),
         false},
        {JSONValue::makeObject({{"id", "codex-question-1"}, {"result", answers}}), false},
        {JSONValue::makeObject({{"id", 7}, {"result", answers}}), false},
        {JSONValue::makeObject({{"method", "turn/start"}}), false},
    };
    for (const auto &[message, accepted] : cases) {
        EXPECT_EQ(failureOf([&] { rpc.write(message); }), accepted ? "" : GalleryRPC::refusal)
            << message.formatted();
    }
}

} // namespace
} // namespace quorl
