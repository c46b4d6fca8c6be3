#pragma once

#include "platform/watching/file_watching.h"

namespace quorl {

// File watching through inotify: one inotify instance per source, read on
// the main thread as its descriptor becomes readable.
class InotifyFileWatching final : public FileWatching {
public:
    std::unique_ptr<FileEventSource> watch(const std::filesystem::path &path, Target target,
                                           Handler handler) override;
};

} // namespace quorl
