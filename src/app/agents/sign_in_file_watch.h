#pragma once

#include "core/time/clock.h"
#include "platform/watching/file_watching.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace quorl {

// Follows one sign-in file by its path: the file while it exists, else its
// folder until the file appears, and the new file after a replacement. A
// burst of events gives one report `delay` after the last one. Releasing
// the watch stops it.
class SignInFileWatch {
public:
    SignInFileWatch(std::filesystem::path url, Duration delay, std::function<void()> changed, FileWatching &watching,
                    Clock &clock);

    const std::filesystem::path &url() const { return m_url; }
    bool hasSource() const { return bool(m_source); }
    bool watchesFile() const { return m_source && m_watchingFile; }

    void arm();

private:
    void handle(const FileEvents &events);
    void schedule();

    std::filesystem::path m_url;
    Duration m_delay;
    std::function<void()> m_changed;
    FileWatching &m_watching;
    Clock &m_clock;
    std::unique_ptr<FileEventSource> m_source;
    bool m_watchingFile = false;
    TimerHandle m_pending;
    // Lets the event handler tell that the watch is gone.
    std::shared_ptr<SignInFileWatch *> m_self = std::make_shared<SignInFileWatch *>(this);
};

} // namespace quorl
