#pragma once

#include "conversations/lifecycle/lifecycle_acting.h"

#include <memory>

namespace quorl {

class ProjectStore;

// The page actions of a sample record, shown without an engine: the writes
// that belong to the record itself go through the store, and everything
// that would start an agent, a gate, a test or a conversation is refused
// with a fixed sentence. Nothing is reloaded or told; the store's change
// announcement is the only echo.
class RecordOnlyActions final : public LifecycleActing {
public:
    explicit RecordOnlyActions(std::shared_ptr<ProjectStore> store);

    QCoro::Task<void> answer(QUuid input, InputVerdict verdict, std::optional<std::string> note) override;
    QCoro::Task<QUuid> composeEpic(std::string title, std::vector<QUuid> stories) override;
    QCoro::Task<void> setStories(QUuid epic, std::vector<QUuid> stories) override;
    QCoro::Task<void> deleteEpic(QUuid epic) override;
    QCoro::Task<void> planEpic(QUuid epic) override;
    QCoro::Task<void> signOffEpic(QUuid epic) override;
    QCoro::Task<void> startBuild(QUuid epic) override;
    QCoro::Task<void> signOffAndStartBuild(QUuid epic) override;
    QCoro::Task<void> sendBackPlan(QUuid epic, std::string note) override;
    QCoro::Task<void> resolve(QUuid item, ItemVerdict verdict, std::optional<std::string> note) override;
    QCoro::Task<void> start(QUuid story) override;
    QCoro::Task<GateEnd> runStoryGate(QUuid story) override;
    QCoro::Task<void> cancelGate(GateKind kind, QUuid subject) override;
    QCoro::Task<GateEnd> runTest(QUuid test) override;
    QCoro::Task<void> startPlanner(QUuid item) override;
    // Each answer in order: its option chosen, then the input answered; the
    // first failure ends the loop, the answers before it stay written.
    QCoro::Task<void> answer(std::vector<QuestionAnswer> questions) override;
    QCoro::Task<void> changeAnswer(QUuid question) override;
    QCoro::Task<void> keepAnswer(QUuid question) override;
    QCoro::Task<void> editDescription(QUuid item, std::string body) override;
    QCoro::Task<void> setSettings(QUuid item, ItemSettingsChange change) override;
    QCoro::Task<void> signOff(QUuid item) override;
    QCoro::Task<void> sendBack(QUuid item, std::string note) override;
    QCoro::Task<void> deleteItem(QUuid item) override;

private:
    std::shared_ptr<ProjectStore> m_store;
};

} // namespace quorl
