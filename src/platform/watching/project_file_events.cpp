#include "platform/watching/project_file_events.h"

#include "core/notification_hub.h"
#include "core/system_log.h"
#include "core/time/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Every change to a folder's entries or its files' contents; the project
// folder also reports its own move or deletion.
constexpr std::uint32_t projectFolderContentMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                                   IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr std::uint32_t projectFolderSelfMask = IN_MOVE_SELF | IN_DELETE_SELF;
// While the project folder is gone, its parent's entries that may bring it
// back; one that came back unreadable, as a copy is made, is watched once
// its mode is set.
constexpr std::uint32_t projectFolderReturnMask = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;
constexpr auto projectFilesWindow = std::chrono::milliseconds(350);

bool projectFolderIsSkipped(const fs::path &folder)
{
    const fs::path name = folder.filename();
    return name == ".git" || name == "node_modules";
}

} // namespace

struct ProjectFileEvents::Shared {
    fs::path root;
    int descriptor = -1;
    std::mutex mutex;
    std::unordered_map<int, fs::path> folders;
    // The project folder's own watch, and its parent's while it is gone;
    // -1 when there is none.
    std::atomic<int> rootWatch{-1};
    std::atomic<int> parentWatch{-1};
    std::atomic<bool> stopped{false};
    std::atomic<bool> limitLogged{false};
    std::atomic<bool> initialWalkFinished{false};

    ~Shared()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }

    enum class Watched { yes, no, limitReached };

    // A folder below the project is watched only as itself, never through a
    // symbolic link that has taken its place; the project folder is followed,
    // since it is the path the person opened.
    Watched watchFolder(const fs::path &folder)
    {
        constexpr std::uint32_t rootMask =
            (projectFolderContentMask & ~std::uint32_t(IN_DONT_FOLLOW)) | projectFolderSelfMask;
        const std::uint32_t mask = folder == root ? rootMask : projectFolderContentMask;
        const std::lock_guard lock(mutex);
        const int watch = inotify_add_watch(descriptor, folder.c_str(), mask);
        if (watch >= 0) {
            folders[watch] = folder;
            if (folder == root)
                rootWatch = watch;
            return Watched::yes;
        }
        if (errno != ENOSPC)
            return Watched::no; // gone, unreadable, or no longer a folder
        if (!limitLogged.exchange(true))
            writeSystemLog(SystemLogLevel::error, "files",
                           "The folder watch limit is reached; changes in the rest of " + root.string() +
                               " are not noticed.");
        return Watched::limitReached;
    }

    // Runs on a worker thread. A top that is not watched is not walked: it
    // may be a link that replaced a new folder before this walk began, and
    // its target may lie outside the project.
    void watchTree(const fs::path &top)
    {
        if (stopped || projectFolderIsSkipped(top) || watchFolder(top) != Watched::yes)
            return;
        std::error_code error;
        fs::recursive_directory_iterator entries(top, fs::directory_options::skip_permission_denied, error);
        for (const fs::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
            if (stopped)
                return;
            std::error_code statusError;
            if (!entries->is_directory(statusError) || entries->is_symlink(statusError))
                continue;
            if (projectFolderIsSkipped(entries->path())) {
                entries.disable_recursion_pending();
                continue;
            }
            const Watched watched = watchFolder(entries->path());
            if (watched == Watched::limitReached)
                return;
            if (watched == Watched::no)
                entries.disable_recursion_pending();
        }
    }

    // Runs on a worker thread. A folder that could not be read when its
    // parent was walked was left unwatched with everything in it; once its
    // mode lets it be read it is walked, and one watched already is left.
    void watchTreeIfUnwatched(const fs::path &folder)
    {
        // A skipped folder (node_modules) changes its link count with every
        // folder a package install makes in it: asked about often, never
        // watched.
        if (projectFolderIsSkipped(folder))
            return;
        {
            const std::lock_guard lock(mutex);
            // Asked for a folder it watches already, inotify gives back the
            // watch it has, found without a look over every watch; the mask
            // it has is kept.
            const int watch = inotify_add_watch(descriptor, folder.c_str(), projectFolderContentMask | IN_MASK_ADD);
            if (const auto found = folders.find(watch); watch >= 0 && found != folders.end() && found->second == folder)
                return;
        }
        watchTree(folder);
    }

    // Runs on a worker thread. The project folder moved away or deleted
    // takes the watches of its tree along, and those of a moved one would
    // tell its changes as the project's; its parent is watched instead until
    // a folder stands at the project's path again, put back, copied back or
    // cloned anew.
    void loseRoot()
    {
        unwatchTree(root);
        rootWatch = -1;
        if (parentWatch < 0) {
            const std::lock_guard lock(mutex);
            parentWatch = inotify_add_watch(descriptor, root.parent_path().c_str(), projectFolderReturnMask);
        }
        // It may have come back before its parent was watched.
        findRoot();
    }

    // Runs on a worker thread.
    void findRoot()
    {
        if (rootWatch >= 0)
            return;
        watchTree(root);
        const std::lock_guard lock(mutex);
        if (rootWatch >= 0 && parentWatch >= 0)
            inotify_rm_watch(descriptor, parentWatch.exchange(-1));
    }

    std::optional<fs::path> folderOf(int watch)
    {
        const std::lock_guard lock(mutex);
        const auto found = folders.find(watch);
        if (found == folders.end())
            return std::nullopt;
        return found->second;
    }

    // Runs on a worker thread. The kernel's watches follow a moved folder
    // wherever it goes, so a folder moved away loses the watches of its whole
    // tree; one moved within the project is watched again by the walk of
    // where it arrived, which comes after this step.
    void unwatchTree(const fs::path &gone)
    {
        const std::string &prefix = gone.native();
        const std::lock_guard lock(mutex);
        for (auto entry = folders.begin(); entry != folders.end();) {
            const std::string &path = entry->second.native();
            const bool within =
                path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
            if (!within) {
                ++entry;
                continue;
            }
            inotify_rm_watch(descriptor, entry->first);
            entry = folders.erase(entry);
        }
    }

    // The walks and removals run one after another in the order the events
    // asked for them: a folder moved away and another moved to its old name
    // must lose and gain their watches in that order.
    enum class StepKind { initialWalk, walk, walkAgain, walkIfUnwatched, unwatch, rootGone, rootBack };
    struct Step {
        StepKind kind;
        fs::path folder;
    };
    std::mutex stepsMutex;
    std::deque<Step> steps;
    bool stepping = false;
    bool walkAgainQueued = false;

    static void queue(const std::shared_ptr<Shared> &shared, StepKind kind, fs::path folder)
    {
        {
            const std::lock_guard lock(shared->stepsMutex);
            if (kind == StepKind::walkAgain) {
                // One walk of the whole tree waiting is enough: it will see
                // the folders of every overflow before it starts.
                if (shared->walkAgainQueued)
                    return;
                shared->walkAgainQueued = true;
            }
            shared->steps.push_back({kind, std::move(folder)});
            if (std::exchange(shared->stepping, true))
                return;
        }
        QThreadPool::globalInstance()->start([shared] { shared->takeSteps(); });
    }

    void takeSteps()
    {
        for (;;) {
            Step step;
            {
                const std::lock_guard lock(stepsMutex);
                if (steps.empty() || stopped) {
                    stepping = false;
                    return;
                }
                step = std::move(steps.front());
                steps.pop_front();
                if (step.kind == StepKind::walkAgain)
                    walkAgainQueued = false;
            }
            switch (step.kind) {
            case StepKind::unwatch:
                unwatchTree(step.folder);
                break;
            case StepKind::walkIfUnwatched:
                watchTreeIfUnwatched(step.folder);
                break;
            case StepKind::rootGone:
                loseRoot();
                break;
            case StepKind::rootBack:
                findRoot();
                break;
            case StepKind::initialWalk:
            case StepKind::walk:
            case StepKind::walkAgain:
                watchTree(step.folder);
                break;
            }
            if (step.kind == StepKind::initialWalk)
                initialWalkFinished = true;
        }
    }

    void forget(int watch)
    {
        const std::lock_guard lock(mutex);
        folders.erase(watch);
    }
};

// Reads the descriptor on the main thread and turns each window of events
// into one queued notification.
class ProjectFileEvents::Reader {
public:
    Reader(std::shared_ptr<Shared> shared, NotificationHub &hub, Clock &clock)
        : m_shared(std::move(shared)), m_hub(&hub), m_clock(clock),
          m_notifier(m_shared->descriptor, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { drain(); });
    }

    ~Reader() { m_notifier.setEnabled(false); }

private:
    void drain()
    {
        bool changed = false;
        bool overflowed = false;
        alignas(inotify_event) std::array<char, 16384> buffer;
        for (;;) {
            const ssize_t length = ::read(m_shared->descriptor, buffer.data(), buffer.size());
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_IGNORED) {
                    m_shared->forget(event->wd);
                    continue;
                }
                // An overflow names no watch (-1), as none is kept.
                if (event->wd >= 0 && event->wd == m_shared->parentWatch) {
                    // Only the project folder's own name among its siblings.
                    if (event->len > 0 && m_shared->root.filename() == event->name) {
                        changed = true;
                        Shared::queue(m_shared, Shared::StepKind::rootBack, m_shared->root);
                    }
                    continue;
                }
                // An overflow lost events, so it counts as a change.
                changed = true;
                overflowed |= (event->mask & IN_Q_OVERFLOW) != 0;
                if (event->wd >= 0 && event->wd == m_shared->rootWatch && (event->mask & projectFolderSelfMask))
                    Shared::queue(m_shared, Shared::StepKind::rootGone, m_shared->root);
                if (!(event->mask & IN_ISDIR) || event->len == 0)
                    continue;
                if (event->mask & IN_MOVED_FROM)
                    queueStepFor(Shared::StepKind::unwatch, event->wd, event->name);
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    queueStepFor(Shared::StepKind::walk, event->wd, event->name);
                if (event->mask & IN_ATTRIB)
                    queueStepFor(Shared::StepKind::walkIfUnwatched, event->wd, event->name);
            }
        }
        // After an overflow the creation of any folder may have been lost,
        // so the whole tree is walked again; folders already watched keep
        // their watch.
        if (overflowed)
            Shared::queue(m_shared, Shared::StepKind::walkAgain, m_shared->root);
        if (changed && !m_window.isActive())
            m_window = m_clock.schedule(projectFilesWindow, [this] { announce(); });
    }

    void queueStepFor(Shared::StepKind kind, int parentWatch, const char *name)
    {
        const std::optional<fs::path> parent = m_shared->folderOf(parentWatch);
        if (!parent)
            return;
        Shared::queue(m_shared, kind, *parent / name);
    }

    void announce()
    {
        m_window = {};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [hub = m_hub, project = m_shared->root] {
                if (hub)
                    hub->postPath(changedNotification, project);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<Shared> m_shared;
    QPointer<NotificationHub> m_hub;
    Clock &m_clock;
    QSocketNotifier m_notifier;
    TimerHandle m_window;
};

ProjectFileEvents::ProjectFileEvents(fs::path project, NotificationHub &hub, Clock &clock)
    : m_project(std::move(project)), m_shared(std::make_shared<Shared>())
{
    m_shared->root = m_project;
    m_shared->descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_shared->descriptor < 0) {
        // A silent watcher: nothing is ever posted.
        m_shared->initialWalkFinished = true;
        return;
    }
    m_reader = std::make_unique<Reader>(m_shared, hub, clock);
    Shared::queue(m_shared, Shared::StepKind::initialWalk, m_project);
}

ProjectFileEvents::~ProjectFileEvents()
{
    // The descriptor closes with the last holder of the shared state, which
    // may be a walk that is still stopping.
    m_shared->stopped = true;
    m_reader.reset();
}

std::size_t ProjectFileEvents::watchedFolderCount() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->folders.size();
}

bool ProjectFileEvents::initialWalkFinished() const
{
    return m_shared->initialWalkFinished;
}

} // namespace quorl
