#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// A project folder the person worked in, as every window shows it: the
// name and colour its settings file gives and whether the folder is there.
struct RecentProject {
    std::string path;
    std::string name;
    std::optional<std::string> colorHex;
    bool available = false;

    RecentProject() = default;
    // Looks at the folder and reads its settings file, so it blocks: build
    // entries away from the main thread. Never fails; a settings file that
    // is missing, too large or malformed gives the folder's name and no
    // colour.
    explicit RecentProject(std::string path);

    // "#" and six hexadecimal digits for "#" and exactly 3 or 6 of them (the
    // short form widened by doubling each digit, letters in their case);
    // none for anything else, nothing trimmed first.
    static std::optional<std::string> color(const std::optional<std::string> &text);

    bool operator==(const RecentProject &) const = default;
};

// The entry of each path, in order; blocking like the entry itself.
std::vector<RecentProject> recentProjectEntries(const std::vector<std::string> &paths);

// An absolute path with "." and ".." components and a trailing slash
// removed, symbolic links left as they are.
std::string standardizedPath(const std::string &path);

// The recent-projects list, "recent-projects.json" in the state directory:
// {"version": 1, "paths": [...]}, most recent first. Blocking file work.
class RecentProjectStore {
public:
    static constexpr const char *fileName = "recent-projects.json";
    static constexpr std::size_t limit = 10;

    explicit RecentProjectStore(const std::filesystem::path &directory) : m_url(directory / fileName) {}

    const std::filesystem::path &url() const { return m_url; }
    bool exists() const;

    struct Stored {
        std::vector<std::string> paths;
        // The file still has the application's own earlier form, a
        // "projects" list, which is read once and then written anew.
        bool earlierForm = false;
    };
    // None when there is no file; throws when it cannot be read, is not the
    // expected JSON or has another version.
    std::optional<Stored> read() const;
    // Normalises the paths once more and writes the list compactly and
    // atomically, making the folder when it is missing.
    void write(const std::vector<std::string> &paths) const;

    // Texts that are absolute paths without NUL, standardised, each once in
    // its first place, at most `limit` of them.
    static std::vector<std::string> orderedPaths(const std::vector<std::string> &texts);
    // The `recentProjects` list of the earlier application's configuration
    // file, normalised; empty when the member is absent. Throws when the
    // file cannot be read or is not the expected JSON.
    static std::vector<std::string> electronPaths(const std::filesystem::path &config);

private:
    std::filesystem::path m_url;
};

// Remembering and refreshing read and write files away from the main
// thread, one job after another in the order asked, so a later remember
// always reads what an earlier one wrote. Each job is prepared on the main
// thread when its turn comes (a refresh takes the paths published by then),
// runs on a pool thread on values only, and its outcome is published back on
// the main thread. A queue that goes away drops the outcomes still coming.
class RecentProjectsQueue {
public:
    struct Outcome {
        std::optional<std::vector<RecentProject>> entries;
        std::optional<std::string> issue;
        // A save that worked ends the last failure; a refresh leaves it.
        bool clearsIssue = false;
    };
    using Job = std::function<Outcome()>;
    using Prepare = std::function<Job()>;

    explicit RecentProjectsQueue(std::function<void(Outcome)> publish);
    ~RecentProjectsQueue();
    RecentProjectsQueue(const RecentProjectsQueue &) = delete;
    RecentProjectsQueue &operator=(const RecentProjectsQueue &) = delete;

    void add(Prepare prepare);
    // Calls `done` once every job added so far has published; at once when
    // none is waiting or running.
    void whenIdle(std::function<void()> done);

private:
    struct State;
    static void next(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};

} // namespace quorl
