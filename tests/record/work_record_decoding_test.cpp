#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;

struct Unreadable {
    const char *name;
    std::function<std::string()> decode;
    const char *expected;
};

template<typename T>
Unreadable unreadable(const T &record, const std::string &column, SQLValue value, const char *expected)
{
    const Row row = withValue(storedRow(record), column, std::move(value));
    return {expected, [row] { return decodingFailure<T>(row); }, expected};
}

template<typename T>
Unreadable missing(const T &record, const std::string &column, const char *expected)
{
    const Row row = without(storedRow(record), column);
    return {expected, [row] { return decodingFailure<T>(row); }, expected};
}

std::vector<Unreadable> cases()
{
    return {
        unreadable(sample::fullItemFinding(), "text", SQLValue(), "item_findings.text is not present."),
        unreadable(sample::fullItemFinding(), "text", SQLValue(3), "item_findings.text is not text."),
        unreadable(sample::fullItemFinding(), "conversation_id", SQLValue("someone"),
                   "item_findings.conversation_id is not a UUID."),
        unreadable(sample::outcomeStory(), "position", SQLValue("1"), "outcome_stories.position is not an integer."),
        unreadable(sample::outcomeStory(), "title", SQLValue(), "outcome_stories.title is not present."),
        unreadable(sample::fullEpic(), "tonight", SQLValue(2), "epics.tonight is not a boolean."),
        unreadable(sample::fullEpic(), "title", SQLValue(1), "epics.title is not text."),
        unreadable(sample::fullEpic(), "queue_order", SQLValue("4"), "epics.queue_order is not an integer."),
        unreadable(sample::fullEpic(), "plan_hash", SQLValue(7), "epics.plan_hash is not text."),
        unreadable(sample::fullEpic(), "leaves_out", SQLValue(), "epics.leaves_out is not present."),
        unreadable(sample::phase(), "proves", SQLValue(), "phases.proves is not present."),
        unreadable(sample::phase(), "position", SQLValue("2"), "phases.position is not an integer."),
        unreadable(sample::fullSubtask(), "prototype", SQLValue(2), "subtasks.prototype is not a boolean."),
        unreadable(sample::fullSubtask(), "position", SQLValue("1"), "subtasks.position is not an integer."),
        unreadable(sample::fullSubtask(), "what", SQLValue(), "subtasks.what is not present."),
        missing(sample::fullSubtask(), "not_judge", "subtasks has no column not_judge."),
        unreadable(sample::fullDeployment(), "position", SQLValue("first"), "deployments.position is not an integer."),
        unreadable(sample::fullDeployment(), "deploy_command", SQLValue(1), "deployments.deploy_command is not text."),
        unreadable(sample::releaseEpic(), "epic_id", SQLValue(), "release_epics.epic_id is not present."),
        unreadable(sample::releaseDeployment(), "deployment_id", SQLValue(9),
                   "release_deployments.deployment_id is not text."),
        unreadable(sample::fullService(), "pid", SQLValue("4242"), "services.pid is not an integer."),
        unreadable(sample::fullService(), "cwd", SQLValue(), "services.cwd is not present."),
        unreadable(sample::fullService(), "url", SQLValue(80), "services.url is not text."),
        unreadable(sample::fullService(), "started_at", SQLValue("today"), "Malformed timestamp 'today' in the record."),
    };
}

TEST(WorkRecordDecoding, NamesTheTableAndColumnOfTheFirstBadValue)
{
    for (const Unreadable &row : cases())
        EXPECT_EQ(row.decode(), row.expected) << row.name;
}

TEST(WorkRecordDecoding, ReadsOwnColumnsBeforeTheCommonOnes)
{
    Row row = withValue(storedRow(sample::phase()), "id", SQLValue());
    row = withValue(row, "name", SQLValue());
    EXPECT_EQ(decodingFailure<Phase>(row), "phases.name is not present.");
    EXPECT_EQ(decodingFailure<Phase>(withValue(storedRow(sample::phase()), "id", SQLValue())),
              "phases.id is not present.");
}

TEST(WorkRecordDecoding, UnsetOptionalsReadBackUnsetNotEmpty)
{
    const Deployment deployment = Deployment::schema.decode(storedRow(sample::bareDeployment()));
    EXPECT_FALSE(deployment.smokeCommand.has_value());
    EXPECT_FALSE(deployment.cwd.has_value());
    const ItemFinding finding = ItemFinding::schema.decode(storedRow(sample::bareItemFinding()));
    EXPECT_FALSE(finding.conversationID.has_value());
}

} // namespace
} // namespace quorl
