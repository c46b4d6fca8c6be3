#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace quorl {

// What a file event source reports; a folder source reports only that its
// entries changed, an entry source only that its entry did.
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
    // An entry is a name in its folder, whatever stands there: watched
    // through the folder, so that it is told as it goes (deleted, moved
    // away) and as something stands at its name again. The folder must
    // exist; the entry need not.
    enum class Target { file, folder, entry };
    using Handler = std::function<void(const FileEvents &)>;

    virtual ~FileWatching() = default;
    // None when the path cannot be watched (for a file: it does not exist;
    // for an entry: its folder does not).
    virtual std::unique_ptr<FileEventSource> watch(const std::filesystem::path &path, Target target,
                                                   Handler handler) = 0;
};

} // namespace quorl
