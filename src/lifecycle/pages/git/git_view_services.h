#pragma once

#include <memory>

namespace quorl {

class Clock;
class ConversationGitReads;
class DocumentOpener;
class FileReveal;
class NotificationHub;

// What the Git page and its sheets reach out through; all of it outlives
// every window.
struct GitViewServices {
    Clock &clock;
    NotificationHub &hub;
    // The one-file diffs of the working tree and the index.
    std::shared_ptr<const ConversationGitReads> diffs;
    DocumentOpener &documents;
    std::shared_ptr<FileReveal> reveal;
};

} // namespace quorl
