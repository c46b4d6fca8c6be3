#pragma once

#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/tools/tool_arguments.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class LifecycleEngine;

// The plan tools' readers: they check a plan's arguments in strict order
// and write nothing; the first fault is the agent's sentence.
std::vector<PhaseSpec> phaseSpecs(const std::vector<ToolArguments> &phases);
QCoro::Task<std::vector<StorySpec>> storySpecs(std::shared_ptr<LifecycleEngine> engine,
                                               std::vector<ToolArguments> stories, std::set<std::string> phaseNames);
QCoro::Task<std::vector<SubtaskSpec>> subtaskSpecs(std::shared_ptr<LifecycleEngine> engine,
                                                   std::vector<ToolArguments> subtasks);
QCoro::Task<std::vector<TestSpec>> testSpecs(std::shared_ptr<LifecycleEngine> engine, std::vector<ToolArguments> tests);
// The scopes in the order named, repeats kept; the first unknown name
// ends the call with the lookup's refusal.
QCoro::Task<std::vector<QUuid>> scopeIDs(std::shared_ptr<LifecycleEngine> engine, std::vector<std::string> names);

// A flat list whose elements each name their story by title, split per
// story and read with `read`, once every element's story has matched.
// Groups are read by title, so the same faulty call always gets the
// same sentence. Defined for SubtaskSpec and TestSpec.
template<typename Spec>
using SpecReader = QCoro::Task<std::vector<Spec>> (*)(std::shared_ptr<LifecycleEngine>, std::vector<ToolArguments>);
template<typename Spec>
QCoro::Task<std::map<std::string, std::vector<Spec>>> grouped(std::shared_ptr<LifecycleEngine> engine,
                                                              std::vector<ToolArguments> elements,
                                                              std::set<std::string> stories, SpecReader<Spec> read);

} // namespace quorl
