#pragma once

#include "conversation_tools_fixture.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"

#include <memory>
#include <string>
#include <vector>

namespace quorl::testing {

// A keeper that only counts the reloads asked of it.
class CountingStretches final : public StretchKeeping {
public:
    explicit CountingStretches(std::shared_ptr<int> reloads) : m_reloads(std::move(reloads)) {}

    void start() override {}
    void stop() override {}
    void watch(const std::shared_ptr<ConversationRuntime> &) override {}
    void reloadSoon() override { ++*m_reloads; }
    void gate(std::optional<StretchKind>, StretchSubjectKind, const QUuid &) override {}
    void record(const TokenCount &, const QUuid &, Date) override {}

private:
    std::shared_ptr<int> m_reloads;
};

class CountingWiring final : public EngineWiring {
public:
    std::shared_ptr<int> reloads = std::make_shared<int>(0);

protected:
    std::unique_ptr<StretchKeeping> makeStretches(LifecycleEngine &) override
    {
        return std::make_unique<CountingStretches>(reloads);
    }
};

// The real engine of a project whose README says what it is, its role
// conversations reaching the fake bridge, which answers every turn; the
// page actions are called on it as a page would.
class PageActionsTest : public ConversationToolsTest {
protected:
    PageActionsTest();

    void openEngine();
    LifecycleEngine &engine() const;
    int reloads() const { return *counting.reloads; }
    // The sentence the action threw, or empty when it succeeded.
    static std::string failure(QCoro::Task<void> action);
    // Every turn the bridge was sent for the conversation, once `count`
    // have arrived.
    std::vector<std::string> awaitTurns(const QUuid &conversation, std::size_t count) const;
    // The envelope of the person's message, as the agent receives it.
    static std::string fromPerson(AgentMessageKind kind, const std::string &body);

    // A planner conversation about the item of the fixed id; call before
    // openEngine(), and give it its row after.
    Conversation plannerOf(std::string_view leading);
    // The item of the fixed id, in Planning, once its planner proposed a
    // story; its sign-off input is open.
    Item proposed(std::string_view leading, const Conversation &planner);
    // The events of the kind on the subject.
    std::size_t events(EventKind kind, const QUuid &subject);
    std::size_t rowsOf(const std::string &table);
    std::vector<RoleConversation> planners(const QUuid &subject);

    CountingWiring counting;
};

} // namespace quorl::testing
