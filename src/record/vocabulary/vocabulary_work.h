#pragma once

#include "record/store_enum.h"

#include <string>

namespace quorl {

enum class ItemPriority { unsorted, low, normal, high };
QUORL_DECLARE_STORE_ENUM(ItemPriority);

// Where a backlog item came from.
enum class ItemSourceKind { errors, logs, feedback, person, story };
QUORL_DECLARE_STORE_ENUM(ItemSourceKind);

// How an item was settled; an open item has none.
enum class Resolution { story, planned, wontDo };
QUORL_DECLARE_STORE_ENUM(Resolution);

// Whether an item asks for a prototype.
enum class PrototypeWish { optional, required, none };
QUORL_DECLARE_STORE_ENUM(PrototypeWish);

// What an item becomes or became.
enum class ItemShape { story, epic };
QUORL_DECLARE_STORE_ENUM(ItemShape);

// Where a prototype is built.
enum class PrototypeMode { scratch, worktree };
QUORL_DECLARE_STORE_ENUM(PrototypeMode);

// What kind of directory an environment is.
enum class EnvironmentMode { checkout, worktree, scratch };
QUORL_DECLARE_STORE_ENUM(EnvironmentMode);

// What kind of subject uses an environment; a free one has none.
enum class EnvironmentUserKind { item, epic, prototype, release };
QUORL_DECLARE_STORE_ENUM(EnvironmentUserKind);

enum class EnvironmentStatus { creating, up, removing, removed };
QUORL_DECLARE_STORE_ENUM(EnvironmentStatus);

// The size of a release.
enum class ReleaseKind { major, minor, maintenance };
QUORL_DECLARE_STORE_ENUM(ReleaseKind);

// When a release deploys: on the person's word, or as soon as its tests pass.
enum class ReleaseDeploys { word, green };
QUORL_DECLARE_STORE_ENUM(ReleaseDeploys);

std::string title(ReleaseKind kind);

} // namespace quorl
