#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace quorl {

class Clock;
class NotificationHub;

// Watches one project folder and its whole tree, and posts
// "QuorlNative.projectFilesChanged" with the project folder as its path
// object for each batch of changes: changes that fall within one 0.35 s
// window give one notification, posted on a later turn of the main loop.
// Moving or deleting the project folder itself is reported too.
//
// Folders named ".git" or "node_modules" are not watched: the listeners
// reload pattern and principle files, which never live there, and these
// folders can hold most of a project's folders (inotify watches one folder
// at a time, and the user's watch limit is shared by every program).
//
// Watching starts at creation, on a worker thread so a large tree does not
// hold up the window; folders created later are added as they appear, a
// folder moved out of the project is no longer watched, one that could not
// be read is watched once its mode lets it be, and the whole tree is walked
// again when the event queue overflowed. A project folder moved away or
// deleted is watched again from the moment a folder stands at its path.
// Symbolic links below the project folder are never followed. A reached
// watch limit is logged once and the watcher keeps the folders it has.
// Destroying the watcher stops it; a notification already queued is still
// posted, since it carries only the folder's path.
class ProjectFileEvents {
public:
    static constexpr std::string_view changedNotification = "QuorlNative.projectFilesChanged";

    ProjectFileEvents(std::filesystem::path project, NotificationHub &hub, Clock &clock);
    ~ProjectFileEvents();
    ProjectFileEvents(const ProjectFileEvents &) = delete;
    ProjectFileEvents &operator=(const ProjectFileEvents &) = delete;

    const std::filesystem::path &project() const { return m_project; }
    // The number of folders watched so far; the initial walk may still run.
    std::size_t watchedFolderCount() const;
    // True once the folders present at creation are all watched (or the
    // walk stopped at the watch limit).
    bool initialWalkFinished() const;

private:
    struct Shared;
    class Reader;

    std::filesystem::path m_project;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Reader> m_reader;
};

} // namespace quorl
