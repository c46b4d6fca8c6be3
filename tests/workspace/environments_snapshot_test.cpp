#include "workspace/environment_disk.h"

#include "record/record_test_support.h"
#include "record/setup/finding.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

class EnvironmentsProof : public testing::StoreFixture {
protected:
    void note(const std::string &what, const std::string &where, FindingStatus status, std::optional<Date> doneAt)
    {
        runTask(store->insert(Finding(FindingKind::cleanup, what, "Two environments ran apart.", where, std::nullopt,
                                      status, doneAt)));
    }
    std::optional<Date> proven() { return runTask(EnvironmentsSnapshot::proven(store)); }
};

TEST_F(EnvironmentsProof, IsTheLatestDoneProofOnTheEnvironmentsPage)
{
    const Date first = clock.now();
    EXPECT_EQ(proven(), std::nullopt);
    note("Isolation proven", "environments", FindingStatus::open, std::nullopt);
    note("Isolation proven", "settings", FindingStatus::done, first + 5h);
    note("Ports checked", "environments", FindingStatus::done, first + 5h);
    EXPECT_EQ(proven(), std::nullopt);
    note("Isolation proven", "environments", FindingStatus::done, first + 2h);
    note("Isolation proven", "environments", FindingStatus::done, first);
    EXPECT_EQ(proven(), first + 2h);
}

} // namespace
} // namespace quorl
