#include "record_builders.h"

#include "project/project_queue_settings.h"
#include "record/types/prototype.h"
#include "record/queries/stage_completion.h"
#include "workspace/environment_disk.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

const std::string dash = "\u2014";

class EnvironmentsSnapshotLoad : public RecordFixture {
protected:
    Environment environment(std::int64_t index, std::optional<EnvironmentUserKind> kind = std::nullopt,
                            std::optional<QUuid> user = std::nullopt,
                            EnvironmentStatus status = EnvironmentStatus::up)
    {
        Environment made = environmentRecord(index, (projectRoot.parent_path() / ("env-" + std::to_string(index))).string());
        made.inUseByKind = kind;
        made.inUseByID = user;
        made.status = status;
        return add(made);
    }
    EnvironmentsSnapshot load(std::optional<std::vector<std::string>> worktrees = std::nullopt,
                              std::optional<std::string> branch = std::nullopt,
                              ProjectQueueSettings settings = {}, std::optional<std::int64_t> freeKB = std::nullopt)
    {
        return runTask(EnvironmentsSnapshot::load(store, projectRoot, settings, worktrees, branch, freeKB,
                                                  clock.now()));
    }
    const EnvironmentsSnapshot::Row &row(const EnvironmentsSnapshot &snapshot, std::int64_t index)
    {
        for (const auto &row : snapshot.rows)
            if (row.index == index)
                return row;
        throw std::runtime_error("no row " + std::to_string(index));
    }
};

TEST_F(EnvironmentsSnapshotLoad, MakesTheCheckoutFromTheProjectOrItsRecordAndTotalsTheRest)
{
    EnvironmentsSnapshot empty = load();
    ASSERT_EQ(empty.rows.size(), 1u);
    const EnvironmentsSnapshot::Row expected{store->projectID(), 0, "Project checkout", std::nullopt, std::nullopt,
                                             dash, dash, dash, dash, "", dash, "Checkout", StatusTone::plain, true,
                                             projectRoot.string(), std::nullopt};
    EXPECT_EQ(empty.rows[0], expected);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.disposableKB, 0);
    EXPECT_EQ(empty.averageKB, std::nullopt);
    EXPECT_EQ(empty.room, std::nullopt);

    Environment checkout = environmentRecord(0, projectRoot.string());
    checkout.mode = EnvironmentMode::checkout;
    checkout.ports = "3000-3009";
    checkout.diskKB = 999;
    checkout = add(checkout);
    Environment one = environment(1);
    one.diskKB = 3;
    runTask(store->update(one));
    Environment two = environment(2);
    two.diskKB = 2;
    runTask(store->update(two));
    environment(3);

    ProjectQueueSettings settings;
    settings.diskFloorGB = 0;
    settings.setupCommand = "scripts/up.sh";
    const EnvironmentsSnapshot full = load(std::nullopt, "main", settings, 10'000'000);
    EXPECT_EQ(full.rows[0].id, checkout.id);
    EXPECT_EQ(full.rows[0].inUseBy, "Project checkout \u00B7 main");
    EXPECT_EQ(full.rows[0].ports, "3000-3009");
    EXPECT_EQ(full.rows[0].disk, dash) << "the checkout's own size is not shown";
    EXPECT_EQ(full.count, 3);
    EXPECT_EQ(full.disposableKB, 5);
    EXPECT_EQ(full.averageKB, 2) << "the average truncates";
    EXPECT_EQ(full.room, EnvironmentRoom::compute(10'000'000, 0, 2));
    EXPECT_EQ(full.setup, "scripts/up.sh");
    EXPECT_EQ(full.floorGB, 0);
    EXPECT_EQ(full.freeSpaceKB, 10'000'000);
}

TEST_F(EnvironmentsSnapshotLoad, StateWordsFollowStatusAndGitsWorktreeList)
{
    Environment up = environment(1);
    up.setupAt = clock.now() - 2h;
    runTask(store->update(up));
    Environment scratch = environment(2);
    scratch.mode = EnvironmentMode::scratch;
    runTask(store->update(scratch));
    Environment creating = environment(3, std::nullopt, std::nullopt, EnvironmentStatus::creating);
    creating.setupAt = clock.now() - 1h;
    runTask(store->update(creating));
    environment(4, std::nullopt, std::nullopt, EnvironmentStatus::removing);

    struct Case {
        std::optional<std::vector<std::string>> worktrees;
        std::string one;
        StatusTone tone;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Up", StatusTone::ready},
        {std::vector<std::string>{projectRoot.string()}, "Missing", StatusTone::you},
        {std::vector<std::string>{projectRoot.string(), up.path + "/"}, "Up", StatusTone::ready},
    };
    for (const Case &c : cases) {
        const EnvironmentsSnapshot snapshot = load(c.worktrees);
        EXPECT_EQ(row(snapshot, 1).status, c.one);
        EXPECT_EQ(row(snapshot, 1).tone, c.tone);
        EXPECT_EQ(row(snapshot, 1).up, "2h");
        EXPECT_EQ(row(snapshot, 2).status, "Up") << "a scratch folder is never missing";
        EXPECT_EQ(row(snapshot, 3).status, "Creating");
        EXPECT_EQ(row(snapshot, 3).tone, StatusTone::working);
        EXPECT_EQ(row(snapshot, 3).up, "");
        EXPECT_EQ(row(snapshot, 4).status, "Removing");
        EXPECT_EQ(row(snapshot, 4).note, "in housekeeping");
    }
}

TEST_F(EnvironmentsSnapshotLoad, NamesEachKindOfUserAndShowsAGoneOneAsTheRowsWarning)
{
    const Item story = add(itemRecord("Sign in", Resolution::story));
    add(StageCompletion(Stage::story(StoryStage::merged), story.id, clock.now(), Party::quorl(), clock.now()));
    const Item merged = add(itemRecord("Pay", Resolution::story));
    add(StageCompletion(Stage::story(StoryStage::merged), merged.id, Date(std::chrono::sys_days(
                                                                          std::chrono::year(2026) / 3 / 5) + 12h),
                        Party::quorl()));
    const Item planned = add(itemRecord("Search"));
    const Item talked = add(itemRecord("Export"));
    RoleConversation first = conversationRecord(ConversationRole::developer);
    first.aboutKind = ConversationAboutKind::item;
    first.aboutID = talked.id;
    add(first);
    clock.advance(1min);
    RoleConversation last = conversationRecord(ConversationRole::adhoc);
    last.aboutKind = ConversationAboutKind::item;
    last.aboutID = talked.id;
    last.openedAt = clock.now();
    add(last);
    const Item prototyped = add(itemRecord("Maps"));
    const Prototype proof = add(Prototype(prototyped.id, PrototypeMode::worktree, "/tmp/maps"));
    const Prototype sketch = add(Prototype(prototyped.id, PrototypeMode::scratch, "/tmp/maps-2"));
    const Release unbuilt = add(releaseRecord());
    Release branched = releaseRecord("1.4.0");
    branched.startedAt = clock.now();
    const Release built = add(branched);
    const Epic epic = add(epicRecord("Checkout"));
    const Item deleted = add(itemRecord("Gone"));
    remove<Item>(deleted.id);

    struct Case {
        std::int64_t index;
        EnvironmentUserKind kind;
        QUuid user;
        std::string name;
        std::optional<std::string> note;
        std::optional<WorkspaceSection> page;
        std::optional<std::string> warning;
    };
    const std::vector<Case> cases = {
        {1, EnvironmentUserKind::item, story.id, "Sign in", std::nullopt, WorkspaceSection::stories, {}},
        {2, EnvironmentUserKind::item, merged.id, "Pay", "merged 5 Mar", WorkspaceSection::stories, {}},
        {3, EnvironmentUserKind::item, planned.id, "Search \u00B7 planner", std::nullopt, WorkspaceSection::planning,
         {}},
        {4, EnvironmentUserKind::item, talked.id, "Export \u00B7 conversation", std::nullopt,
         WorkspaceSection::planning, {}},
        {5, EnvironmentUserKind::prototype, proof.id, "Maps \u00B7 proof of concept", std::nullopt,
         WorkspaceSection::planning, {}},
        {6, EnvironmentUserKind::prototype, sketch.id, "Maps \u00B7 prototype", std::nullopt,
         WorkspaceSection::planning, {}},
        {7, EnvironmentUserKind::release, unbuilt.id, "Release not built", std::nullopt, std::nullopt, {}},
        {8, EnvironmentUserKind::release, built.id, "Release 1.4.0", std::nullopt, std::nullopt, {}},
        {9, EnvironmentUserKind::epic, epic.id, "Checkout", std::nullopt, WorkspaceSection::epics, {}},
        {10, EnvironmentUserKind::item, deleted.id, dash, std::nullopt, std::nullopt,
         "Env 10 names an item the record does not have."},
        {11, EnvironmentUserKind::epic, QUuid::createUuid(), dash, std::nullopt, std::nullopt,
         "Env 11 names an epic the record does not have."},
        {12, EnvironmentUserKind::prototype, QUuid::createUuid(), dash, std::nullopt, std::nullopt,
         "Env 12 names a prototype the record does not have."},
    };
    for (const Case &c : cases)
        environment(c.index, c.kind, c.user);
    const EnvironmentsSnapshot snapshot = load();
    ASSERT_EQ(snapshot.rows.size(), cases.size() + 1);
    for (const Case &c : cases) {
        const auto &shown = row(snapshot, c.index);
        EXPECT_EQ(shown.inUseBy, c.name) << c.index;
        EXPECT_EQ(shown.note, c.note) << c.index;
        EXPECT_EQ(shown.page, c.page) << c.index;
        EXPECT_EQ(shown.warning, c.warning) << c.index;
    }
}

TEST_F(EnvironmentsSnapshotLoad, TakesTheSurfaceOfTheLastShowStillWaitingAndTheLatestProof)
{
    const Item story = add(itemRecord("Sign in", Resolution::story));
    const Surface phone = add(surfaceRecord("Phone"));
    const Surface web = add(surfaceRecord("Web"));
    const RoleConversation developer = add(conversationRecord());
    environment(1, EnvironmentUserKind::item, story.id);
    Show waiting = add(showRecord(story.id, web.id, developer.id, "the form"));
    clock.advance(1min);
    Show judged = showRecord(story.id, phone.id, developer.id, "the list");
    judged.verdict = ShowVerdict::approved;
    judged.verdictAt = clock.now();
    add(judged);
    EXPECT_EQ(row(load(), 1).surface, "Web");
    waiting.verdict = ShowVerdict::approved;
    waiting.verdictAt = clock.now();
    runTask(store->update(waiting));
    EXPECT_EQ(row(load(), 1).surface, dash);

    EXPECT_EQ(load().provenAt, std::nullopt);
    for (const Date doneAt : {clock.now() + 2h, clock.now() + 1h}) {
        Finding proof = findingRecord("Isolation proven");
        proof.where = "environments";
        proof.status = FindingStatus::done;
        proof.doneAt = doneAt;
        add(proof);
    }
    EXPECT_EQ(load().provenAt, clock.now() + 2h);
}

} // namespace
} // namespace quorl::testing
