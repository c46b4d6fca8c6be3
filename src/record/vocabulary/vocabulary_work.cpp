#include "record/vocabulary/vocabulary_work.h"

#include "record/vocabulary/word_title.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(ItemPriority, "unsorted", "low", "normal", "high")
QUORL_DEFINE_STORE_ENUM(ItemSourceKind, "errors", "logs", "feedback", "person", "story")
QUORL_DEFINE_STORE_ENUM(Resolution, "story", "planned", "wont_do")
QUORL_DEFINE_STORE_ENUM(PrototypeWish, "optional", "required", "none")
QUORL_DEFINE_STORE_ENUM(ItemShape, "story", "epic")
QUORL_DEFINE_STORE_ENUM(PrototypeMode, "scratch", "worktree")
QUORL_DEFINE_STORE_ENUM(EnvironmentMode, "checkout", "worktree", "scratch")
QUORL_DEFINE_STORE_ENUM(EnvironmentUserKind, "item", "epic", "prototype", "release")
QUORL_DEFINE_STORE_ENUM(EnvironmentStatus, "creating", "up", "removing", "removed")
QUORL_DEFINE_STORE_ENUM(ReleaseKind, "major", "minor", "maintenance")
QUORL_DEFINE_STORE_ENUM(ReleaseDeploys, "word", "green")

std::string title(ReleaseKind kind)
{
    return wordTitle(rawValue(kind));
}

} // namespace quorl
