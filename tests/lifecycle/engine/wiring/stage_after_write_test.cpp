#include "engine_fixture.h"

#include "app/app_log.h"
#include "lifecycle/engine/stage_after_write.h"
#include "record/types/item.h"
#include "record/operations/stage_completion_operations.h"
#include "record_builders.h"

namespace quorl::testing {
namespace {

using StageAfterWriteTest = EngineTest;

TEST_F(StageAfterWriteTest, TheStageIsAnsweredAndAFailedReadIsLoggedInstead)
{
    openProject();
    const std::shared_ptr<ProjectStore> record = session->record();
    const Item story = runTask(record->insert(itemRecord("Basket", Resolution::story)));
    const auto read = [&] {
        return runTask(stageAfterWrite(record, session, StageSubject::story(story.id), "complete_build"));
    };
    EXPECT_EQ(read(), "draft");
    runTask(record->perform([id = story.id](StoreSession &session) {
        for (const Stage &stage : Stage::all(StageSubjectKind::story))
            complete(session, stage, id, Party::quorl());
    }));
    EXPECT_EQ(read(), "done");

    runTask(record->perform([](StoreSession &session) { session.database().execute("DROP TABLE stage_completions"); }));
    EXPECT_EQ(read(), std::nullopt);
    const std::string lines = session->sharedLog()->tail(AppLog::memoryLines);
    EXPECT_NE(lines.find("complete_build made its change, but a read after it failed: "), std::string::npos)
        << lines;
}

} // namespace
} // namespace quorl::testing
