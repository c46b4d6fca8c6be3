#pragma once

#include "core/processes/cancellation_token.h"
#include "core/time/date.h"
#include "core/workspace_section.h"
#include "platform/theme/status_tone.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Disk helpers shared by the environment code. Sizes are in kilobytes of
// 1,024 bytes; a gigabyte is 1,048,576 of them.
namespace quorl {

class ProjectStore;
class StoreSession;
struct Environment;
struct ProjectQueueSettings;

struct EnvironmentRoom {
    // How many more environments of average size fit above the floor.
    std::int64_t room = 0;
    // The calculation as the person sees it, in rounded gigabytes.
    std::string formula;

    bool operator==(const EnvironmentRoom &) const = default;

    // None for an average below 1 KB.
    static std::optional<EnvironmentRoom> compute(std::int64_t freeKB, std::int64_t floorGB, std::int64_t averageKB);
};

struct EnvironmentsSnapshot {
    // One line of the Environments window: the project checkout or a live
    // numbered environment, its texts made ready to show.
    struct Row {
        QUuid id;
        std::int64_t index = 0;
        std::string inUseBy;
        std::optional<std::string> note;
        std::optional<WorkspaceSection> page;
        std::string ports;
        std::string stack;
        std::string simulator;
        std::string surface;
        std::string up;
        std::string disk;
        std::string status;
        StatusTone tone = StatusTone::plain;
        bool checkout = false;
        std::string path;
        // Why the row's user could not be shown: the environment names a
        // record that is gone. The other rows still load.
        std::optional<std::string> warning;

        bool operator==(const Row &) const = default;
    };

    std::vector<Row> rows;
    std::int64_t count = 0;
    std::int64_t disposableKB = 0;
    std::optional<std::int64_t> averageKB;
    // The names freeKB and proven are the statics below.
    std::optional<std::int64_t> freeSpaceKB;
    std::optional<std::int64_t> floorGB;
    std::optional<EnvironmentRoom> room;
    std::optional<std::string> setup;
    std::optional<std::string> stop;
    std::optional<Date> provenAt;

    bool operator==(const EnvironmentsSnapshot &) const = default;

    static constexpr std::string_view isolationProof = "Isolation proven";
    // What the project manager is asked once the automatic half of an
    // isolation proof held.
    static const std::string proveRequest;

    // The window's read model, read in one pass of the store. `worktrees`
    // are the folders git lists, none when no list could be had; `branch`
    // the checkout's. Only a failing read throws.
    static QCoro::Task<EnvironmentsSnapshot> load(std::shared_ptr<ProjectStore> store, std::filesystem::path project,
                                                  ProjectQueueSettings settings,
                                                  std::optional<std::vector<std::string>> worktrees,
                                                  std::optional<std::string> branch,
                                                  std::optional<std::int64_t> freeKB, Date now);
    // Who holds the environment, for its row; throws the sentence that
    // names the environment when its user record is missing or deleted.
    struct User {
        std::string name;
        std::optional<std::string> note;
        std::optional<WorkspaceSection> page;
    };
    static User user(StoreSession &session, const Environment &environment);
    // The surface of the last show still waiting for a verdict of the
    // item that holds the environment; none for other users.
    static std::optional<QUuid> surfaceInUse(StoreSession &session, const Environment &environment);
    static std::optional<std::string> surfaceName(StoreSession &session, const std::optional<QUuid> &id);
    static std::optional<Date> proven(StoreSession &session);

    // When isolation of the project's environments was last proven: the
    // latest completion of a done finding of that name on the environments
    // page; none when it never was. Throws on a database failure.
    static QCoro::Task<std::optional<Date>> proven(std::shared_ptr<ProjectStore> store);

    // The space an unprivileged process may still use on the volume that
    // holds `path` (statvfs: available blocks × fragment size), which is
    // Linux's nearest figure to a volume's capacity for important usage.
    // None when the volume cannot be asked.
    static std::optional<std::int64_t> freeKB(const std::filesystem::path &path);
};

struct EnvironmentDisk {
    struct Part {
        std::string name;
        std::int64_t kb = 0;
        bool operator==(const Part &) const = default;
    };

    std::int64_t totalKB = 0;
    // Up to four largest sub-folders, then "other" for the rest.
    std::vector<Part> parts;

    bool operator==(const EnvironmentDisk &) const = default;

    // "du -k -d 1" of the folder; none when du gave no total for it.
    static QCoro::Task<std::optional<EnvironmentDisk>> measure(std::filesystem::path folder,
                                                               CancellationToken cancel = {});
    static std::optional<EnvironmentDisk> parse(const std::string &text, const std::string &root);
};

struct DerivedData {
    // Xcode's build caches in the home folder. Nothing builds there on
    // Linux, so the folder does not exist and no cache is ever found; the
    // lookup stays so closing an environment treats every platform alike.
    static std::filesystem::path defaultRoot(const std::filesystem::path &home);
    // The cache folders under `root` whose info.plist names `folder`, or a
    // path inside it, as its WorkspacePath; ascending by name.
    static std::vector<std::filesystem::path> folders(const std::filesystem::path &folder,
                                                      const std::filesystem::path &root);
};

} // namespace quorl
