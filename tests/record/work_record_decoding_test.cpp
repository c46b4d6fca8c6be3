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
        unreadable(sample::fullItem(), "priority", SQLValue("urgent"),
                   "items.priority is not one of unsorted, low, normal, high but 'urgent'."),
        unreadable(sample::fullItem(), "priority", SQLValue(), "items.priority is not present."),
        unreadable(sample::fullItem(), "title", SQLValue(5), "items.title is not text."),
        unreadable(sample::fullItem(), "body", SQLValue(), "items.body is not present."),
        unreadable(sample::fullItem(), "rank", SQLValue("3"), "items.rank is not an integer."),
        unreadable(sample::fullItem(), "source_kind", SQLValue(), "items.source_kind is not present."),
        unreadable(sample::fullItem(), "source_count", SQLValue(), "items.source_count is not present."),
        unreadable(sample::fullItem(), "resolution", SQLValue("Story"),
                   "items.resolution is not one of story, planned, wont_do but 'Story'."),
        unreadable(sample::fullItem(), "focus", SQLValue(1), "items.focus is not text."),
        unreadable(sample::fullItem(), "plan_order", SQLValue("2"), "items.plan_order is not an integer."),
        unreadable(sample::fullItem(), "ready_tonight", SQLValue(2), "items.ready_tonight is not a boolean."),
        unreadable(sample::fullItem(), "prototype", SQLValue(), "items.prototype is not present."),
        unreadable(sample::fullItem(), "outcome", SQLValue(0), "items.outcome is not text."),
        unreadable(sample::fullItem(), "outcome_name", SQLValue(0), "items.outcome_name is not text."),
        unreadable(sample::fullPrototype(), "mode", SQLValue(), "prototypes.mode is not present."),
        unreadable(sample::fullPrototype(), "mode", SQLValue("folder"),
                   "prototypes.mode is not one of scratch, worktree but 'folder'."),
        unreadable(sample::fullPrototype(), "path", SQLValue(1), "prototypes.path is not text."),
        unreadable(sample::fullPrototype(), "settled", SQLValue(1), "prototypes.settled is not text."),
        unreadable(sample::fullStageCompletion(), "stage", SQLValue(), "stage_completions.stage is not present."),
        unreadable(sample::fullStageCompletion(), "stage", SQLValue(4), "stage_completions.stage is not text."),
        unreadable(sample::fullStageCompletion(), "subject_kind", SQLValue("phase"),
                   "stage_completions.subject_kind is not one of story, epic, release but 'phase'."),
        unreadable(sample::fullStageCompletion(), "subject_kind", SQLValue(1),
                   "stage_completions.subject_kind is not text."),
        unreadable(sample::fullStageCompletion(), "completed_by", SQLValue("Person"),
                   "'Person' is not the person, Quorl or a conversation id."),
        unreadable(sample::fullStageCompletion(), "completed_by", SQLValue(),
                   "stage_completions.completed_by is not present."),
        unreadable(sample::fullStageCompletion(), "completed_by", SQLValue(1),
                   "stage_completions.completed_by is not text."),
        unreadable(sample::fullEnvironment(), "status", SQLValue(), "environments.status is not present."),
        unreadable(sample::fullEnvironment(), "status", SQLValue("gone"),
                   "environments.status is not one of creating, up, removing, removed but 'gone'."),
        unreadable(sample::fullEnvironment(), "disk_kb", SQLValue("52000"), "environments.disk_kb is not an integer."),
        unreadable(sample::fullEnvironment(), "disk_returned_kb", SQLValue("1"),
                   "environments.disk_returned_kb is not an integer."),
        unreadable(sample::fullEnvironment(), "in_use_by_kind", SQLValue("story"),
                   "environments.in_use_by_kind is not one of item, epic, prototype, release but 'story'."),
        unreadable(sample::fullEnvironment(), "index", SQLValue("3"), "environments.index is not an integer."),
        unreadable(sample::fullEnvironment(), "mode", SQLValue(), "environments.mode is not present."),
        unreadable(sample::fullEnvironment(), "branch", SQLValue(1), "environments.branch is not text."),
        unreadable(sample::fullRelease(), "kind", SQLValue(), "releases.kind is not present."),
        unreadable(sample::fullRelease(), "deploys", SQLValue(), "releases.deploys is not present."),
        unreadable(sample::fullRelease(), "version", SQLValue(140), "releases.version is not text."),
        unreadable(sample::fullRelease(), "base_commit", SQLValue(1), "releases.base_commit is not text."),
        unreadable(sample::fullRelease(), "released_commit", SQLValue(1), "releases.released_commit is not text."),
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
        unreadable(sample::fullService(), "started_at", SQLValue("today"),
                   "Malformed timestamp 'today' in the record."),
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
