#include "page_actions_fixture.h"

#include "lifecycle/engine/actions/epic_settings_model.h"
#include "record/sql_value.h"
#include "record/types/epic.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace quorl::testing {
namespace {

// Holds one read of the epic until the test lets it end.
struct HeldEpicRead {
    struct Awaiter {
        HeldEpicRead *held;
        bool await_ready() const { return held->open; }
        void await_suspend(std::coroutine_handle<> handle) { held->waiting = handle; }
        void await_resume() {}
    };
    std::coroutine_handle<> waiting;
    bool open = false;
    std::optional<Epic> result;
    Awaiter wait() { return {this}; }
    void release()
    {
        open = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

QCoro::Task<std::optional<Epic>> heldRead(std::shared_ptr<HeldEpicRead> held)
{
    co_await held->wait();
    co_return held->result;
}

class EpicSettingsModelTest : public PageActionsTest {
protected:
    Epic stored(const QUuid &id) { return *runTask(store().fetch<Epic>(id, true)); }
    Epic addEpic(const std::string &title) { return runTask(store().insert(epicRecord(title))); }
    // With the engine the session's model, else the root's, which has none
    // and saves through the pane's store.
    std::unique_ptr<EpicSettingsModel> pane(const QUuid &epic, bool withEngine)
    {
        auto made = std::make_unique<EpicSettingsModel>(withEngine ? *session : *root, session->record(), epic,
                                                        [this] { ++closed; });
        runTask(made->load());
        return made;
    }
    void deleteEpic(const QUuid &id) { runTask(store().remove<Epic>(id)); }
    void undelete(const QUuid &id)
    {
        runTask(store().perform([id](StoreSession &session) {
            session.database().run("UPDATE epics SET deleted_at = NULL WHERE id = ?", {sqlUUID(id)});
        }));
    }

    int closed = 0;
};

TEST_F(EpicSettingsModelTest, WithTheEngineAnEqualValueWritesNothingAndAChangeReloads)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    auto model = pane(epic.id, true);
    clock.advance(std::chrono::seconds(5));

    runTask(model->write(&Epic::holdAtPhaseGates, false));
    EXPECT_EQ(stored(epic.id).updatedAt, epic.updatedAt);
    EXPECT_EQ(reloads(), 0);
    EXPECT_EQ(model->error(), std::nullopt);

    runTask(model->write(&Epic::coordinatorRePlans, true));
    EXPECT_TRUE(stored(epic.id).coordinatorRePlans);
    EXPECT_NE(stored(epic.id).updatedAt, epic.updatedAt);
    EXPECT_EQ(reloads(), 1);
}

TEST_F(EpicSettingsModelTest, WithoutTheEngineEveryWriteRewritesTheRow)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    auto model = pane(epic.id, false);
    clock.advance(std::chrono::seconds(5));
    runTask(model->write(&Epic::holdAtPhaseGates, false));
    EXPECT_NE(stored(epic.id).updatedAt, epic.updatedAt);
    EXPECT_EQ(reloads(), 0);
}

TEST_F(EpicSettingsModelTest, TheCopyChangesAtOnceAndQuickWritesOfTwoFieldsAreBothKept)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    const Epic other = addEpic("Basket");
    for (bool withEngine : {true, false}) {
        SCOPED_TRACE(withEngine ? "engine" : "store");
        runTask(store().update(epic));
        auto model = pane(epic.id, withEngine);
        auto first = model->write(&Epic::coordinatorRePlans, true);
        auto second = model->write(&Epic::holdAtPhaseGates, true);
        auto third = model->write(&Epic::startsAfterEpicID, std::optional<QUuid>(other.id));
        EXPECT_TRUE(model->epic()->coordinatorRePlans) << "shown before any save ends";
        EXPECT_TRUE(model->epic()->holdAtPhaseGates);
        runTask(std::move(first));
        runTask(std::move(second));
        runTask(std::move(third));
        const Epic after = stored(epic.id);
        EXPECT_TRUE(after.coordinatorRePlans);
        EXPECT_TRUE(after.holdAtPhaseGates);
        EXPECT_EQ(after.startsAfterEpicID, other.id);
        runTask(model->write(&Epic::startsAfterEpicID, std::optional<QUuid>()));
        EXPECT_EQ(stored(epic.id).startsAfterEpicID, std::nullopt);
    }
}

TEST_F(EpicSettingsModelTest, AFailedSaveShowsWhyAndPutsTheControlBackUntilASaveGoesThrough)
{
    openEngine();
    for (bool withEngine : {true, false}) {
        SCOPED_TRACE(withEngine ? "engine" : "store");
        const Epic epic = addEpic("Tea club");
        auto model = pane(epic.id, withEngine);
        deleteEpic(epic.id);

        runTask(model->write(&Epic::coordinatorRePlans, true));
        EXPECT_EQ(model->error(), "The record has no epic " + lower(epic.id) + ".");
        EXPECT_FALSE(model->epic()->coordinatorRePlans) << "the control goes back";
        EXPECT_FALSE(stored(epic.id).coordinatorRePlans);

        undelete(epic.id);
        runTask(model->write(&Epic::holdAtPhaseGates, true));
        EXPECT_EQ(model->error(), std::nullopt);
        EXPECT_TRUE(stored(epic.id).holdAtPhaseGates);
    }
}

TEST_F(EpicSettingsModelTest, AWriteBeforeTheEpicIsLoadedStillSaves)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    EpicSettingsModel model(*session, session->record(), epic.id, {});
    runTask(model.write(&Epic::holdAtPhaseGates, true));
    EXPECT_EQ(model.epic(), std::nullopt);
    EXPECT_TRUE(stored(epic.id).holdAtPhaseGates);
}

TEST_F(EpicSettingsModelTest, OnlyTheNewestReadLandsAndAnEqualSnapshotReadsNothing)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    Epic older = epic;
    older.title = "Older";
    Epic newer = epic;
    newer.title = "Newer";
    std::vector<std::shared_ptr<HeldEpicRead>> reads;
    EpicSettingsModel model(*session, session->record(), epic.id, {}, nullptr,
                            [&reads](std::shared_ptr<ProjectStore>, QUuid) -> QCoro::Task<std::optional<Epic>> {
                                auto held = std::make_shared<HeldEpicRead>();
                                reads.push_back(held);
                                co_await held->wait();
                                co_return held->result;
                            });
    WorkSnapshot first;
    WorkSnapshot second;
    second.tonightAt = "22:00";
    auto slow = model.follow(std::make_shared<const WorkSnapshot>(first));
    auto fast = model.follow(std::make_shared<const WorkSnapshot>(second));
    ASSERT_EQ(reads.size(), 2u);
    reads[1]->result = newer;
    reads[1]->release();
    runTask(std::move(fast));
    reads[0]->result = older;
    reads[0]->release();
    runTask(std::move(slow));
    EXPECT_EQ(model.epic()->title, "Newer");

    runTask(model.follow(std::make_shared<const WorkSnapshot>(second)));
    EXPECT_EQ(reads.size(), 2u) << "an equal snapshot";
}

TEST_F(EpicSettingsModelTest, AFailedReadKeepsTheCopyAndAMissingEpicIsNoFailure)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    bool failing = false;
    EpicSettingsModel model(*session, session->record(), epic.id, {}, nullptr,
                            [&failing](std::shared_ptr<ProjectStore> on, QUuid id) -> QCoro::Task<std::optional<Epic>> {
                                if (failing)
                                    throw QuorlError("The record is locked.");
                                auto reading = on->fetch<Epic>(id);
                                std::optional<Epic> found = co_await std::move(reading);
                                co_return found;
                            });
    runTask(model.load());
    failing = true;
    runTask(model.load());
    EXPECT_EQ(model.error(), "The record is locked.");
    EXPECT_EQ(model.epic()->title, "Tea club");
    failing = false;
    deleteEpic(epic.id);
    runTask(model.load());
    EXPECT_EQ(model.epic(), std::nullopt);
    EXPECT_EQ(model.error(), "The record is locked.") << "a read never clears the error";
}

TEST_F(EpicSettingsModelTest, DeletingClosesOnceAndARefusalKeepsTheWindow)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    Epic started = epicRecord("Built");
    started.signedOffAt = clock.now();
    started.buildStartedAt = clock.now();
    started = runTask(store().insert(started));

    auto refused = pane(started.id, true);
    refused->askToDelete();
    EXPECT_TRUE(refused->deleting());
    runTask(refused->confirmDeletion());
    EXPECT_FALSE(refused->deleting());
    EXPECT_EQ(refused->error(), "\u2018Built\u2019's build has started; its coordinator drops what will not be built.");
    EXPECT_EQ(closed, 0);

    auto noRecord = std::make_unique<EpicSettingsModel>(*root, session->record(), epic.id, [this] { ++closed; });
    runTask(noRecord->confirmDeletion());
    EXPECT_EQ(noRecord->error(), "No project record is open.");
    EXPECT_EQ(closed, 0);

    auto model = pane(epic.id, true);
    model->askToDelete();
    model->cancelDeletion();
    EXPECT_FALSE(model->deleting());
    EXPECT_TRUE(runTask(store().fetch<Epic>(epic.id)).has_value()) << "cancelling deletes nothing";
    runTask(model->confirmDeletion());
    runTask(model->confirmDeletion());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(runTask(store().fetch<Epic>(epic.id)), std::nullopt);
}

// The pane closed while its model waited for the record: the wait ends
// without reaching the model, which the sanitizers would catch, and a
// deletion under way still goes through without closing a window again.
TEST_F(EpicSettingsModelTest, AModelGoneWhileItWaitsIsLeftAlone)
{
    openEngine();
    const Epic epic = addEpic("Tea club");
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>(EpicSettingsModel &)> start;
    };
    const std::vector<Case> cases{
        {"a read", [](EpicSettingsModel &gone) { return gone.load(); }},
        {"a followed snapshot",
            [](EpicSettingsModel &gone) { return gone.follow(std::make_shared<const WorkSnapshot>()); }},
        {"a deletion", [](EpicSettingsModel &gone) { return gone.confirmDeletion(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<HeldEpicRead>();
        held->result = epic;
        // The read is a coroutine apart from the lambda, which goes with
        // the model.
        auto gone = std::make_unique<EpicSettingsModel>(
            *session, session->record(), epic.id, [this] { ++closed; }, nullptr,
            [held](std::shared_ptr<ProjectStore>, QUuid) { return heldRead(held); });
        auto task = c.start(*gone);
        ASSERT_FALSE(task.isReady());
        gone.reset();
        held->release();
        runTask(std::move(task));
    }
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(runTask(store().fetch<Epic>(epic.id)), std::nullopt);
}

} // namespace
} // namespace quorl::testing
