#pragma once

#include "lifecycle/engine/lifecycle_caller.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <string>

namespace quorl {

class LifecycleEngine;
struct Scope;
struct Surface;

// The item, story, epic or release the calling conversation acts on, as
// the tool handlers ask for it; each refusal names the tool, so the agent
// can name the record next.
QUuid itemID(const LifecycleCaller &caller, const std::string &tool);
QCoro::Task<QUuid> storyID(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, std::string tool);
QCoro::Task<QUuid> epicID(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, std::string tool);
QUuid releaseID(const LifecycleCaller &caller, const std::string &tool);
QCoro::Task<Surface> surface(std::shared_ptr<LifecycleEngine> engine, std::string name);
QCoro::Task<Scope> scope(std::shared_ptr<LifecycleEngine> engine, std::string name);
// A record's id by its kind and name, found as "read_record" finds it.
QCoro::Task<QUuid> recordID(std::shared_ptr<LifecycleEngine> engine, std::string kind, std::string name);

} // namespace quorl
