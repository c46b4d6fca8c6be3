#include "core/processes/background_work.h"
#include "core/processes/turn_line.h"
#include "support/run_task.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::runTask;

// Takes a turn and keeps it across a wait for work off the main thread.
QCoro::Task<void> takingTurns(TurnLine &line, std::vector<std::string> &events, int index)
{
    auto taking = line.take();
    const TurnLine::Turn turn = co_await std::move(taking);
    events.push_back("start " + std::to_string(index));
    auto working = runInBackground([] {});
    co_await std::move(working);
    events.push_back("end " + std::to_string(index));
}

// Work asked for while another holds its turn waits for it, in the order
// asked, also once the line's owner has gone; a turn asked for when none is
// held comes at once.
TEST(TurnLine, HandsTurnsOneAtATimeInTheOrderAskedAcrossTheirWaits)
{
    std::vector<std::string> events;
    std::vector<QCoro::Task<void>> tasks;
    {
        TurnLine line;
        for (int index = 0; index < 3; ++index)
            tasks.push_back(takingTurns(line, events, index));
    }
    EXPECT_EQ(events, std::vector<std::string>{"start 0"});
    for (QCoro::Task<void> &task : tasks)
        runTask(std::move(task));
    EXPECT_EQ(events, (std::vector<std::string>{"start 0", "end 0", "start 1", "end 1", "start 2", "end 2"}));

    events.clear();
    TurnLine line;
    QCoro::Task<void> alone = takingTurns(line, events, 3);
    EXPECT_EQ(events, std::vector<std::string>{"start 3"});
    runTask(std::move(alone));
    QCoro::Task<void> after = takingTurns(line, events, 4);
    EXPECT_EQ(events, (std::vector<std::string>{"start 3", "end 3", "start 4"}));
    runTask(std::move(after));
}

} // namespace
} // namespace quorl
