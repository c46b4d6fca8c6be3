#include "work_record_store_fixture.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using namespace testing;

TEST_F(WorkRecordStore, UpdatesWriteEveryColumnUnsetOnesIncluded)
{
    const auto update = [&]<typename T>(const char *name, T from, T to) -> StoreCase {
        return {name, [this, from, to]() mutable {
                    const Date created = runTask(store->insert(from)).createdAt;
                    clock.advance(1s);
                    to.id = from.id;
                    const T expected = writtenNow(to, created);
                    EXPECT_EQ(runTask(store->update(to)), expected);
                    EXPECT_EQ(runTask(store->fetch<T>(from.id)), expected);
                }};
    };
    Item storyAgain = sample::fullItem();
    storyAgain.planItemID.reset();
    Environment openedAgain = sample::bareEnvironment();
    openedAgain.index = 7;
    openedAgain.mode = EnvironmentMode::scratch;
    Deployment renamed = sample::bareDeployment();
    renamed.name = "Play Store";
    const StoreCase cases[] = {
        update("item emptied", sample::fullItem(), sample::bareItem()),
        update("item filled", sample::bareItem(), storyAgain),
        update("epic emptied", sample::fullEpic(), sample::bareEpic()),
        update("subtask emptied", sample::fullSubtask(), sample::bareSubtask()),
        update("prototype emptied", sample::fullPrototype(), sample::barePrototype()),
        update("stage completion emptied", sample::fullStageCompletion(), sample::bareStageCompletion()),
        update("environment emptied", sample::fullEnvironment(), openedAgain),
        update("release emptied", sample::fullRelease(), sample::bareRelease()),
        update("deployment emptied", sample::fullDeployment(), renamed),
        update("service emptied", sample::fullService(), sample::bareService()),
        update("finding emptied", sample::fullItemFinding(), sample::bareItemFinding()),
    };
    for (const StoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
} // namespace quorl
