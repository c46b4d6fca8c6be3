#include "work_record_store_fixture.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;

struct Refused {
    const char *name;
    std::function<std::string()> attempt;
    std::string expected;
};

// Refusals of `validate` end the write before anything reaches the table.
TEST_F(WorkRecordStore, ValidationRefusesBeforeWriting)
{
    const auto refused = [&]<typename T, typename Change>(const char *name, T record, Change change,
                                                          std::string expected) -> Refused {
        change(record);
        return {name, [this, record] {
                    const std::string failure = failureOf([&] { runTask(store->insert(record)); });
                    EXPECT_EQ(runTask(store->fetch<T>(record.id, true)), std::nullopt);
                    return failure;
                },
                std::move(expected)};
    };
    const Refused cases[] = {
        refused("blank title", sample::bareItem(), [](Item &i) { i.title = " "; }, "An item's title cannot be empty."),
        refused("blank outcome story", sample::outcomeStory(), [](OutcomeStory &s) { s.title = ""; },
                "An outcome's story cannot be empty."),
        refused("build before sign-off", sample::fullEpic(), [](Epic &e) { e.signedOffAt.reset(); },
                "An epic's build starts only once its plan is signed off."),
        refused("closed while up", sample::bareEnvironment(),
                [](Environment &e) { e.closedAt = at("2026-02-04T10:00:00.000Z"); },
                "An environment closes by being removed."),
        refused("not a version", sample::fullRelease(), [](Release &r) { r.version = "1.2"; },
                "\u20181.2\u2019 is not a version (major.minor.patch)."),
        refused("unreadable ports", sample::bareService(), [](Service &s) { s.ports = "web"; },
                "A service's ports name port numbers, such as 3000 or 3000-3009."),
    };
    for (const Refused &c : cases)
        EXPECT_EQ(c.attempt(), c.expected) << c.name;
}

// The table holds the pairing and range rules of validation as well, so a
// row written past the record type is refused all the same.
TEST_F(WorkRecordStore, TheTableHoldsTheRulesItSharesWithValidation)
{
    const auto broken = [&]<typename T, typename Change>(const char *name, T record, Change change,
                                                         std::string sentence) -> Refused {
        change(record);
        return {name, [this, record, sentence] {
                    EXPECT_EQ(refusal(record), sentence);
                    return tableRefusal(record).substr(0, 44);
                },
                "Record write failed: CHECK constraint failed"};
    };
    const Date when = at("2026-01-10T09:00:00.000Z");
    const Refused cases[] = {
        broken("never seen", sample::bareItem(), [](Item &i) { i.sourceCount = 0; },
               "An item is seen at least once."),
        broken("resolution alone", sample::bareItem(), [](Item &i) { i.resolution = Resolution::planned; },
               "An item's resolution and resolved_at go together."),
        broken("last sighting alone", sample::bareItem(), [when](Item &i) { i.lastSeenAt = when; },
               "An item's first and last sighting go together."),
        broken("its own plan", sample::bareItem(), [](Item &i) { i.planItemID = i.id; },
               "An item is not written by its own plan."),
        broken("outcome without a name", sample::bareItem(),
               [when](Item &i) {
                   i.outcome = ItemShape::epic;
                   i.outcomeProposedAt = when;
               },
               "An outcome's shape and its name go together."),
        broken("signed off with nothing proposed", sample::bareItem(), [when](Item &i) { i.signedOffAt = when; },
               "Only a proposed outcome is signed off."),
        broken("outcome story before the list", sample::outcomeStory(), [](OutcomeStory &s) { s.position = -1; },
               "An outcome's story has a place."),
        broken("negative index", sample::fullEnvironment(), [](Environment &e) { e.index = -2; },
               "An environment index is not negative."),
        broken("worktree at 0", sample::bareEnvironment(), [](Environment &e) { e.mode = EnvironmentMode::worktree; },
               "Index 0, and only index 0, is the project checkout."),
        broken("user without a kind", sample::bareEnvironment(),
               [](Environment &e) { e.inUseByID = sample::epicID(); },
               "What uses an environment needs both its kind and id."),
        broken("branched before started", sample::bareRelease(), [](Release &r) { r.version = "1.0.0"; },
               "A release is branched only once it is started."),
        broken("released without a commit", sample::bareRelease(), [when](Release &r) { r.releasedAt = when; },
               "A release's release time and commit go together."),
        broken("empty deployment name", sample::bareDeployment(), [](Deployment &d) { d.name = ""; },
               "A deployment's name cannot be empty."),
        broken("deployment at 0", sample::bareDeployment(), [](Deployment &d) { d.position = 0; },
               "A deployment's place in the order is 1 or more."),
        broken("empty deploy command", sample::bareDeployment(), [](Deployment &d) { d.deployCommand = ""; },
               "A deployment's deploy command cannot be empty."),
        broken("empty smoke command", sample::bareDeployment(), [](Deployment &d) { d.smokeCommand = ""; },
               "A deployment's smoke command cannot be empty."),
        broken("epic at place 0", sample::releaseEpic(), [](ReleaseEpic &l) { l.position = 0; },
               "An epic's place in a release is 1 or more."),
        broken("pid 0", sample::bareService(), [](Service &s) { s.pid = 0; }, "A service's pid is positive."),
    };
    for (const Refused &c : cases)
        EXPECT_EQ(c.attempt(), c.expected) << c.name;
}

// Rows that every record check lets through but the table refuses.
TEST_F(WorkRecordStore, TheTableRefusesWhatOnlyItCanSee)
{
    const auto insert = [&]<typename T>(T record) { return failureOf([&] { runTask(store->insert(record)); }); };
    Item backwards = sample::bareItem();
    backwards.firstSeenAt = at("2026-01-09T00:00:00.000Z");
    backwards.lastSeenAt = at("2026-01-08T00:00:00.000Z");
    Item inAMissingEpic = sample::bareItem();
    inAMissingEpic.epicID = QUuid::createUuid();
    Environment sameNumber = sample::bareEnvironment();
    sameNumber.index = 1;
    sameNumber.mode = EnvironmentMode::scratch;
    StageCompletion twice = sample::bareStageCompletion();
    Deployment sameName = sample::bareDeployment();
    sameName.name = "Parent server";
    ReleaseEpic epicInTwoReleases = sample::releaseEpic();
    runTask(store->insert(sample::releaseEpic()));
    epicInTwoReleases.position = 2;
    runTask(store->insert(twice));
    twice.id = QUuid::createUuid();
    const Refused cases[] = {
        {"last sighting before the first", [&] { return insert(backwards).substr(0, 44); },
         "Record write failed: CHECK constraint failed"},
        {"missing epic", [&] { return insert(inAMissingEpic); }, "Record write failed: FOREIGN KEY constraint failed"},
        {"second phase at a place", [&] { return insert(Phase(sample::epicID(), 0, "Again", "")); },
         "Record write failed: UNIQUE constraint failed: phases.epic_id, phases.position"},
        {"environment number in use", [&] { return insert(sameNumber); },
         "Record write failed: UNIQUE constraint failed: environments.index"},
        {"second live completion", [&] { return insert(twice); },
         "Record write failed: UNIQUE constraint failed: stage_completions.subject_kind, "
         "stage_completions.subject_id, stage_completions.stage"},
        {"deployment name in use", [&] { return insert(sameName); },
         "Record write failed: UNIQUE constraint failed: deployments.name"},
        {"epic in two releases", [&] { return insert(epicInTwoReleases); },
         "Record write failed: UNIQUE constraint failed: release_epics.epic_id"},
        {"release epic place in use",
         [&] { return insert(ReleaseEpic(sample::releaseID(), sample::otherEpicID(), 1)); },
         "Record write failed: UNIQUE constraint failed: release_epics.release_id, release_epics.position"},
        {"deployment named twice", [&] {
             runTask(store->insert(sample::releaseDeployment()));
             return insert(sample::releaseDeployment());
         },
         "Record write failed: UNIQUE constraint failed: release_deployments.release_id, "
         "release_deployments.deployment_id"},
        {"second subtask at a place", [&] {
             runTask(store->insert(sample::fullSubtask()));
             return insert(sample::fullSubtask());
         },
         "Record write failed: UNIQUE constraint failed: subtasks.story_id, subtasks.position"},
        {"second outcome story at a place", [&] {
             runTask(store->insert(sample::outcomeStory()));
             return insert(sample::outcomeStory());
         },
         "Record write failed: UNIQUE constraint failed: outcome_stories.item_id, outcome_stories.position"},
    };
    for (const Refused &c : cases)
        EXPECT_EQ(c.attempt(), c.expected) << c.name;
}

// Deleted rows, removed environments and voided completions free the keys
// they held.
TEST_F(WorkRecordStore, EndedRowsFreeTheirKeys)
{
    const auto insert = [&]<typename T>(T record) { return failureOf([&] { runTask(store->insert(record)); }); };
    runTask(store->remove<Phase>(sample::phaseID()));
    EXPECT_EQ(insert(Phase(sample::epicID(), 0, "Groundwork again", "")), "");

    Environment removed = *runTask(store->fetch<Environment>(sample::environmentID()));
    removed.status = EnvironmentStatus::removed;
    runTask(store->update(removed));
    Environment sameNumber = sample::bareEnvironment();
    sameNumber.index = 1;
    sameNumber.mode = EnvironmentMode::scratch;
    EXPECT_EQ(insert(sameNumber), "");

    StageCompletion voided = runTask(store->insert(sample::bareStageCompletion()));
    voided.voidedAt = store->now();
    runTask(store->update(voided));
    EXPECT_EQ(insert(sample::bareStageCompletion()), "");

    const Subtask first = runTask(store->insert(sample::fullSubtask()));
    runTask(store->remove<Subtask>(first.id));
    EXPECT_EQ(insert(sample::fullSubtask()), "");

    const OutcomeStory story = runTask(store->insert(sample::outcomeStory()));
    runTask(store->remove<OutcomeStory>(story.id));
    EXPECT_EQ(insert(sample::outcomeStory()), "");
}

} // namespace
} // namespace quorl
