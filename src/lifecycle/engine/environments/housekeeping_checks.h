#pragma once

#include "record/setup/finding.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class LifecycleEngine;
struct Environment;
struct Epic;
struct Item;

// The checks of a housekeeping pass, in its order (housekeeping_checks.cpp);
// each adds what it noted to `added`. Each holds the engine it is given for
// its whole length.
QCoro::Task<void> burnPrototypes(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> items,
                                 std::vector<Epic> epics, std::vector<Finding> &added);
QCoro::Task<void> closeFinishedEnvironments(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added);
QCoro::Task<void> noteOrphanWorktrees(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added);
QCoro::Task<void> noteHeldSlots(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> items,
                                std::vector<Finding> &added);
QCoro::Task<void> noteDerivedData(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added);
QCoro::Task<void> noteDiskFloor(std::shared_ptr<LifecycleEngine> engine, std::vector<Finding> &added);
// Closes the environment with the reason and adds the findings its closing
// left.
QCoro::Task<void> closeAndPassOn(std::shared_ptr<LifecycleEngine> engine, Environment environment, std::string why,
                                 std::vector<Finding> &added);
// Notes the finding once and adds it when it is new.
QCoro::Task<void> noteOnce(std::shared_ptr<LifecycleEngine> engine, std::string what, std::string why,
                           std::string where, std::vector<Finding> &added);

// What the checks read (housekeeping_reads.cpp). The project's worktrees,
// as git lists them, that no folder of `live` is and that lie in the
// project's worktree area.
QCoro::Task<std::vector<std::filesystem::path>> orphanWorktrees(std::shared_ptr<LifecycleEngine> engine,
                                                                std::set<std::string> live);
// Why the work of the environment's user is finished, or none.
QCoro::Task<std::optional<std::string>> finishedReason(std::shared_ptr<LifecycleEngine> engine, Environment environment,
                                                       QUuid user);

} // namespace quorl
