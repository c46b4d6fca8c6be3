#include "tool_call_fixture.h"

#include "record/operations/environment_operations.h"
#include "record/setup/environment.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class ClosedEnvironmentTest : public ToolCallFixture {
protected:
    Environment closed(std::int64_t index, const std::string &path, const std::string &why)
    {
        const Environment open = add(environmentRecord(index, path));
        return runTask(store->perform([id = open.id, why](StoreSession &session) {
            return closeEnvironment(session, id, std::nullopt, why);
        }));
    }
};

// A conversation's folder that is gone is explained by the latest
// environment the record closed there, in the words of its closing.
TEST_F(ClosedEnvironmentTest, NamesTheLatestEnvironmentClosedInTheFolderAndWhy)
{
    closed(2, "/work/environments/2", "Isolation proof is done.");
    clock.advance(std::chrono::minutes(5));
    closed(3, "/work/environments/2", "Its story is merged.");
    add(environmentRecord(4, "/work/environments/4"));

    EXPECT_EQ(runTask(engine->closedEnvironment("/work/environments/2/")),
              "Environment 3 was closed: Its story is merged.");
    EXPECT_EQ(runTask(engine->closedEnvironment("/work/environments/4")), std::nullopt);
    EXPECT_EQ(runTask(engine->closedEnvironment("/work/elsewhere")), std::nullopt);
}

} // namespace
} // namespace quorl::testing
