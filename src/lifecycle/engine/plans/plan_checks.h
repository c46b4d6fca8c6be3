#pragma once

#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/plans/plan_specs.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class LifecycleEngine;
struct Epic;
struct Item;
enum class ItemShape;

// The plan tools' checks, which read the record and write nothing.
// The conversation's Planning item, held to a signed-off outcome of the
// shape when one is given.
QCoro::Task<Item> signedOffPlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, std::string tool,
                                std::optional<ItemShape> shape);
// The epic the person composed that the conversation is about; none
// when it is about no epic.
QCoro::Task<std::optional<Epic>> composedEpic(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                              std::string tool);
// Refuses a plan that does not hold exactly the epic's chosen stories.
QCoro::Task<void> requireTheEpicsStories(std::shared_ptr<LifecycleEngine> engine, Epic epic,
                                         std::vector<StorySpec> specs);
// Advice on the epic's written stories and their selected tests, sorted.
QCoro::Task<std::vector<std::string>> planChecks(std::shared_ptr<LifecycleEngine> engine, QUuid epicID);

} // namespace quorl
