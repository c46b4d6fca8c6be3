#pragma once

#include "lifecycle/engine/plans/plan_specs.h"
#include "record/types/item.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <vector>

namespace quorl {

class LifecycleEngine;
struct Epic;
struct Phase;
struct StoryTest;
struct Subtask;

// The plan tools' record writers: each reconciles rows in place and
// writes only the rows that change.
struct WrittenStories {
    std::vector<Item> stories;
    // Stories the plan no longer names, detached from the epic.
    std::vector<Item> left;
};
QCoro::Task<std::vector<Phase>> writePhases(std::shared_ptr<LifecycleEngine> engine, QUuid epicID,
                                            std::vector<PhaseSpec> specs);
QCoro::Task<WrittenStories> writeStories(std::shared_ptr<LifecycleEngine> engine, Epic epic,
                                         std::vector<StorySpec> specs, std::vector<Phase> phases);
QCoro::Task<std::vector<Subtask>> writeSubtasks(std::shared_ptr<LifecycleEngine> engine, QUuid storyID,
                                                std::vector<SubtaskSpec> specs);
QCoro::Task<std::vector<StoryTest>> writeStoryTests(std::shared_ptr<LifecycleEngine> engine, QUuid storyID,
                                                    std::vector<TestSpec> specs);

} // namespace quorl
