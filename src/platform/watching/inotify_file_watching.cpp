#include "platform/watching/inotify_file_watching.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <memory>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace quorl {
namespace {

// A file's own changes and its replacement; for a folder, an entry that
// appears, goes or is renamed.
constexpr std::uint32_t fileMask = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

class InotifySource final : public FileEventSource {
public:
    // With an entry's name, only the events that name it count.
    InotifySource(int descriptor, FileWatching::Handler handler, std::string entry = {})
        : m_descriptor(descriptor), m_handler(std::move(handler)), m_entry(std::move(entry)),
          m_notifier(descriptor, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { drain(); });
    }

    ~InotifySource() override
    {
        m_notifier.setEnabled(false);
        ::close(m_descriptor);
    }

private:
    void drain()
    {
        FileEvents events;
        bool any = false;
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            const ssize_t length = ::read(m_descriptor, buffer.data(), buffer.size());
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_IGNORED)
                    continue;
                if (!m_entry.empty() && (event->len == 0 || m_entry != event->name))
                    continue;
                any = true;
                events.written |= (event->mask & (IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0;
                events.attributes |= (event->mask & IN_ATTRIB) != 0;
                events.deleted |= (event->mask & IN_DELETE_SELF) != 0;
                events.renamed |= (event->mask & IN_MOVE_SELF) != 0;
            }
        }
        // The handler may release this source, so it runs from the event
        // loop once this delivery has returned, and not at all when the
        // source is gone by then.
        if (any)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive = std::weak_ptr<bool>(m_alive), handler = m_handler, events] {
                    if (alive.lock())
                        handler(events);
                },
                Qt::QueuedConnection);
    }

    int m_descriptor;
    FileWatching::Handler m_handler;
    std::string m_entry;
    QSocketNotifier m_notifier;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<FileEventSource> InotifyFileWatching::watch(const std::filesystem::path &path, Target target,
                                                            Handler handler)
{
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    const bool entry = target == Target::entry;
    const std::filesystem::path watched = entry ? path.parent_path() : path;
    const std::uint32_t mask = target == Target::file ? fileMask : folderMask;
    if (watched.empty() || (entry && path.filename().empty())
        || inotify_add_watch(descriptor, watched.c_str(), mask) < 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<InotifySource>(descriptor, std::move(handler), entry ? path.filename().string() : std::string());
}

} // namespace quorl
