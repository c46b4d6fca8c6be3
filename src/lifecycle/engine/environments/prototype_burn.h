#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class LifecycleEngine;
struct Epic;
struct Item;
struct Prototype;

// Prototype burns (prototype_burn.cpp), which housekeeping runs; each holds
// the engine it is given. Why the item's prototypes may go, or none while
// they are still needed; `epics` are the live ones.
QCoro::Task<std::optional<std::string>> burnReason(std::shared_ptr<LifecycleEngine> engine, Item item,
                                                   std::vector<Epic> epics);
// Deletes the prototype's folder and marks it burnt. Only what Quorl made
// goes: a scratch folder inside the state directory's prototypes folder, or
// an environment's worktree that git still lists; anything else is refused
// with the sentence that says so, and nothing changes.
QCoro::Task<void> burn(std::shared_ptr<LifecycleEngine> engine, Prototype prototype);

} // namespace quorl
