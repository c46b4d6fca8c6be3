#pragma once

#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/setup_refresh_chain.h"
#include "lifecycle/engine/engine_wiring.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/project_store.h"
#include "record/record_test_support.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorl::testing {

// What the engine told its neighbours, in order: "keeper start",
// "keeper reload", "keeper watch", "keeper stop", "poke".
using EngineLog = std::shared_ptr<std::vector<std::string>>;

class RecordingStretches final : public StretchKeeping {
public:
    explicit RecordingStretches(EngineLog log) : m_log(std::move(log)) {}

    void start() override { m_log->push_back("keeper start"); }
    void stop() override { m_log->push_back("keeper stop"); }
    void watch(const std::shared_ptr<ConversationRuntime> &) override { m_log->push_back("keeper watch"); }
    void reloadSoon() override { m_log->push_back("keeper reload"); }
    void gate(std::optional<StretchKind>, StretchSubjectKind, const QUuid &) override
    {
        m_log->push_back("keeper gate");
    }
    void record(const TokenCount &, const QUuid &, Date) override { m_log->push_back("keeper tokens"); }

private:
    EngineLog m_log;
};

class RecordingQueue final : public QueueHooks {
public:
    RecordingQueue(EngineLog log, std::function<bool()> refreshing)
        : m_log(std::move(log)), m_refreshing(std::move(refreshing))
    {
    }

    void stop() override { m_log->push_back("queue stop"); }
    // Notes whether a setup refresh had begun by then.
    void poke() override { m_log->push_back(m_refreshing && m_refreshing() ? "poke after a refresh began" : "poke"); }

private:
    EngineLog m_log;
    std::function<bool()> m_refreshing;
};

using Handler = std::function<QCoro::Task<JSONValue>(std::string, LifecycleCaller, ToolArguments)>;
// Hears a start_planning call that has begun and not yet been awaited.
using PlanningStarted = std::function<void(const QCoro::Task<JSONValue> &)>;

// The real engine, but for the handlers the test gives it and the settling
// of runs cut short, which the test watches.
class ObservedEngine final : public LifecycleEngine {
public:
    using LifecycleEngine::LifecycleEngine;

    Handler handler;
    PlanningStarted planning;
    std::function<QCoro::Task<void>()> settling;
    std::vector<std::string> performed;
    int plannings = 0;

    QCoro::Task<JSONValue> perform(std::string tool, LifecycleCaller caller, ToolArguments arguments) override;
    QCoro::Task<JSONValue> startPlanning(LifecycleCaller caller, ToolArguments arguments) override;
    QCoro::Task<void> settleRunsCutShort() override;
    // Housekeeping passes by the clock only in tests that ask for it, so
    // that no pass runs among the record work other tests watch.
    bool keepsHouse = false;
    void scheduleHousekeeping(double every, double first) override
    {
        if (keepsHouse)
            LifecycleEngine::scheduleHousekeeping(every, first);
    }
};

class ObservedWiring final : public EngineWiring {
public:
    EngineLog log = std::make_shared<std::vector<std::string>>();
    Handler handler;
    PlanningStarted planning;
    std::function<QCoro::Task<void>()> settling;
    std::vector<ObservedEngine *> engines;
    // What the engines it builds keep: their housekeeping timer, and the free
    // disk they read.
    bool housekeeping = false;
    std::optional<std::int64_t> freeKB;

    std::shared_ptr<QueueHooks> makeQueue(AppModel &model, EngineHooks &) override
    {
        QPointer<AppModel> session(&model);
        return std::make_unique<RecordingQueue>(log, [session] {
            return session && session->projectSetupTask.isActive();
        });
    }

protected:
    std::shared_ptr<LifecycleEngine> build(std::shared_ptr<ProjectStore> store, AppModel &model,
                                           std::shared_ptr<EngineWork> carried) override;
    std::unique_ptr<StretchKeeping> makeStretches(LifecycleEngine &) override
    {
        return std::make_unique<RecordingStretches>(log);
    }
};

// A session of a project with a real migrated record, its engine built by
// the observed wiring, and an agent client that keeps what is sent.
class EngineTest : public AppModelFixture, public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // Builds the root and opens the project's session.
    void openProject(bool runsQueue = true);
    ObservedEngine &engine() const { return *wiring.engines.back(); }
    ProjectStore &store() const { return *session->record(); }

    // A saved, listed conversation of the session in the role, about the
    // subject, working in `folder` (the project by default).
    std::shared_ptr<ConversationRuntime> conversation(ConversationRole role,
                                                      std::optional<AgentToolSubject> subject = std::nullopt,
                                                      std::optional<std::filesystem::path> folder = std::nullopt);
    static AgentToolCall toolCall(const ConversationRuntime &caller, const std::string &tool,
                                  std::optional<std::string> role = std::nullopt,
                                  std::optional<AgentToolSubject> subject = std::nullopt);
    static AgentToolCall toolCall(const ConversationRuntime &caller, const std::string &tool, ConversationRole role);
    JSONValue call(AgentToolCall call);
    // The sentence the call is refused with; empty when it succeeds.
    std::string refusal(AgentToolCall call);
    std::vector<RoleConversation> rows();

    // An item of the record, for conversations about one.
    QUuid addItem(const std::string &title);

    std::filesystem::path project;
    ObservedWiring wiring;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
};

AgentToolSubject subjectOf(const char *kind, const QUuid &id);

} // namespace quorl::testing
