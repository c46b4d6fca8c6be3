#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace quorl {

// What a file event source reports; a folder source reports only that its
// entries changed.
struct FileEvents {
    bool written = false;
    bool attributes = false;
    bool deleted = false;
    bool renamed = false;
};

// One event source on a file or a folder, delivering on the main thread.
// Destroying it stops it and closes what it holds open.
class FileEventSource {
public:
    virtual ~FileEventSource() = default;
};

class FileWatching {
public:
    enum class Target { file, folder };
    using Handler = std::function<void(const FileEvents &)>;

    virtual ~FileWatching() = default;
    // None when the path cannot be watched (for a file: it does not exist).
    virtual std::unique_ptr<FileEventSource> watch(const std::filesystem::path &path, Target target,
                                                   Handler handler) = 0;
};

} // namespace quorl
