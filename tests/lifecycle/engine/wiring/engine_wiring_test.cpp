#include "engine_fixture.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"

#include "app/app_log.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_task.h"
#include "record/types/item.h"
#include "support/wait_until.h"

#include <coroutine>

namespace quorl::testing {
namespace {

// Suspends until the token is cancelled.
class UntilCancelled {
public:
    explicit UntilCancelled(CancellationToken token) : m_token(std::move(token)) {}

    bool await_ready() const { return m_token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        *m_registration = m_token.onCancel([waiting] { waiting.resume(); });
    }
    void await_resume() const {}

private:
    CancellationToken m_token;
    std::shared_ptr<CancellationRegistration> m_registration = std::make_shared<CancellationRegistration>();
};

Item itemTitled(const std::string &title)
{
    return Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, false, PrototypeWish::optional);
}

std::size_t itemsTitled(ProjectStore &store, const std::string &title)
{
    const auto items = runTask(store.list<Item>());
    return std::size_t(
        std::count_if(items.begin(), items.end(), [&](const Item &item) { return item.title == title; }));
}

class EngineWiringTest : public EngineTest {};

TEST_F(EngineWiringTest, ReassigningTheRecordCancelsTheOldWorkAndSettlesOnlyAfterItEnded)
{
    const std::string written = "Gate run finished by its own task";
    std::vector<std::string> settlements;
    std::shared_ptr<EngineTask> gate;
    wiring.settling = [&]() -> QCoro::Task<void> {
        // The first engine settles a record nobody works on; the second
        // must find the gate's own result already written.
        const std::shared_ptr<ProjectStore> record = session ? session->record() : nullptr;
        settlements.push_back(gate && !gate->hasEnded() ? "settled while the gate ran" : "settled");
        if (record && gate && itemsTitled(*record, written) == 0) {
            auto inserted = record->insert(itemTitled(written));
            co_await std::move(inserted);
        }
    };
    openProject();
    ASSERT_TRUE(waitUntil([&] { return settlements.size() == 1; }));
    ObservedEngine *first = wiring.engines.back();
    const std::shared_ptr<ProjectStore> record = session->record();
    const QUuid run = QUuid::createUuid();
    gate = EngineTask::start(nullptr, [record, written](CancellationToken token) -> QCoro::Task<void> {
        UntilCancelled cancelled(token);
        co_await cancelled;
        auto inserted = record->insert(itemTitled(written));
        co_await std::move(inserted);
    });
    first->trackGateTask(run, gate);
    EXPECT_EQ(first->runningGateTasks(), 1u);
    wiring.log->clear();

    session->setRecord(record);

    EXPECT_EQ(wiring.engines.size(), 2u);
    // The allocator may give the new engine the old one's address, so the
    // new one is known by the wiring's order of building.
    EXPECT_EQ(session->agentTools().get(), wiring.engines.back());
    EXPECT_TRUE(gate->isCancelled());
    EXPECT_EQ(*wiring.log, (std::vector<std::string>{"queue stop", "keeper stop", "keeper start"}));
    ASSERT_TRUE(waitUntil([&] { return settlements.size() == 2; }));
    EXPECT_TRUE(gate->hasEnded());
    EXPECT_EQ(settlements.back(), "settled");
    EXPECT_EQ(itemsTitled(*record, written), 1u);
    EXPECT_NE(root->log().tail(3).find("Engine started for shop"), std::string::npos);
}

TEST_F(EngineWiringTest, AFailedSettlingIsTheSessionsIssueAndTheEngineKeepsAnswering)
{
    wiring.settling = []() -> QCoro::Task<void> {
        throw QuorlError("The record is locked.");
        co_return;
    };
    wiring.handler = [](std::string, LifecycleCaller, ToolArguments) -> QCoro::Task<JSONValue> {
        co_return JSONValue::makeObject();
    };
    openProject();
    ASSERT_TRUE(waitUntil([&] { return session->issue().has_value(); }));
    EXPECT_EQ(session->issue(), "Runs cut short by the last stop could not be settled: The record is locked.");
    const auto developer = conversation(ConversationRole::developer);
    EXPECT_EQ(refusal(toolCall(*developer, "note", ConversationRole::developer)), "");
}

// A project opened where no record was open had nothing to stop: the log
// said an engine stopped before any had started.
TEST_F(EngineWiringTest, AFirstOpenLogsOnlyThatItsEngineStarted)
{
    openProject();
    const std::string log = root->log().tail(10);
    EXPECT_NE(log.find("Engine started for "), std::string::npos) << log;
    EXPECT_EQ(log.find("Engine stopped"), std::string::npos) << log;
}

TEST_F(EngineWiringTest, ClosingTheRecordStopsTheEngineAndLeavesNoHandler)
{
    openProject();
    ASSERT_NE(session->agentTools(), nullptr);
    wiring.log->clear();
    session->setRecord(nullptr);
    EXPECT_EQ(session->agentTools(), nullptr);
    EXPECT_EQ(*wiring.log, (std::vector<std::string>{"queue stop", "keeper stop"}));
    EXPECT_NE(root->log().tail(1).find("Engine stopped: no record open"), std::string::npos);
}

TEST_F(EngineWiringTest, TheRealWiringGivesASessionAnEngineAndItsStartedQueue)
{
    EngineWiring real;
    auto made = std::make_shared<AppServices>(*services());
    made->lifecycle = &real;
    root = std::make_unique<AppModel>(codex, claude, made, state, false, true, true, true);
    AppModel *opened = root->openSession(project);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(settledRecord(*opened));
    auto *engine = dynamic_cast<LifecycleEngine *>(opened->agentTools().get());
    ASSERT_NE(engine, nullptr);
    auto *queue = dynamic_cast<LifecycleQueue *>(opened->queue());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->engine(), engine);
    EXPECT_TRUE(waitUntil([&] { return queue->ticks() >= 1; }));
    EXPECT_EQ(engine->store(), opened->record());
    EXPECT_EQ(engine->setupTimeout(), 1800);
    EXPECT_EQ(engine->gateTimeout(), 3600);
    EXPECT_EQ(engine->stallAfter(), 900);
    EXPECT_TRUE(engine->freeDiskKB().has_value());
    ASSERT_TRUE(waitUntil([&] { return !opened->projectSetupTask.isActive(); }));
    // A look stopped by the close would end only on a later turn, after the test.
    ASSERT_TRUE(waitUntil([&] { return !queue->isLooking(); }));
    root->closeSession(*opened);
    root.reset();
}

} // namespace
} // namespace quorl::testing
