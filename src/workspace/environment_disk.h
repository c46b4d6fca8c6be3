#pragma once

#include "core/cancellation_token.h"
#include "core/date.h"

#include <QCoro/QCoroTask>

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

struct EnvironmentsSnapshot {
    static constexpr std::string_view isolationProof = "Isolation proven";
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

struct EnvironmentRoom {
    // How many more environments of average size fit above the floor.
    std::int64_t room = 0;
    // The calculation as the person sees it, in rounded gigabytes.
    std::string formula;

    bool operator==(const EnvironmentRoom &) const = default;

    // None for an average below 1 KB.
    static std::optional<EnvironmentRoom> compute(std::int64_t freeKB, std::int64_t floorGB, std::int64_t averageKB);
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
