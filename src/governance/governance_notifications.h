#pragma once

namespace quorl {

// The names of the notifications about the project's pattern and principle
// files, posted through the NotificationHub with no sender.

// Files may have changed on disk: a document was saved, or a commit from
// the Git page may have changed what the working tree holds.
inline constexpr const char *governanceSavedNotification = "QuorlNative.governanceSaved";
// A document was moved or renamed.
inline constexpr const char *governanceMovedNotification = "QuorlNative.governanceMoved";

} // namespace quorl
