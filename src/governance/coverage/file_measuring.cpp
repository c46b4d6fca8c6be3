#include "governance/coverage/file_measuring.h"

#include "governance/coverage/resolved_folders.h"

#include <algorithm>
#include <functional>
#include <span>
#include <thread>

#include <sys/stat.h>

namespace quorl {
namespace fs = std::filesystem;

namespace {

// Measuring is mostly the file system's work for each file, so a long list
// is measured by a few threads at once, each over one run of it.
constexpr std::size_t measuringThreads = 8;
constexpr std::size_t filesPerThread = 2'048;

std::size_t measuringRuns(std::size_t count)
{
    const std::size_t cores = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    return std::clamp<std::size_t>(count / filesPerThread, 1, std::min(measuringThreads, cores));
}

// Calls `measureRun` with each run's index, first and end position, all
// at once.
void inRuns(std::size_t count, std::size_t runs,
            const std::function<void(std::size_t run, std::size_t from, std::size_t to)> &measureRun)
{
    const std::size_t runLength = (count + runs - 1) / runs;
    const auto one = [&](std::size_t run) {
        const std::size_t from = std::min(count, run * runLength);
        measureRun(run, from, std::min(count, from + runLength));
    };
    std::vector<std::jthread> helpers;
    for (std::size_t run = 1; run < runs; ++run)
        helpers.emplace_back(one, run);
    one(0);
}

InspectedFiles inspectRun(const fs::path &folder, std::span<const std::string> paths)
{
    InspectedFiles inspected;
    inspected.measured.files.reserve(paths.size());
    inspected.readFrom.reserve(paths.size());
    const std::string prefix = folder.string().ends_with('/') ? folder.string() : folder.string() + "/";
    // A folder on the way may have been replaced by a link to elsewhere.
    // The files of one folder share its resolution, made once.
    ResolvedFolders folders(folder);
    for (const std::string &path : paths) {
        const fs::path file = folder / path;
        struct stat own {};
        if (::lstat(file.c_str(), &own) != 0 || !S_ISREG(own.st_mode))
            continue;
        const std::size_t slash = path.rfind('/');
        const std::optional<std::string> &parent =
            folders.real(slash == std::string::npos ? std::string() : path.substr(0, slash));
        if (!parent)
            continue;
        std::string real = *parent + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (!real.starts_with(prefix))
            continue;
        CoverageFile measuredFile;
        measuredFile.path = path;
        measuredFile.bytes = std::max<std::int64_t>(own.st_size, 0);
        if (measuredFile.bytes > CoverageScanner::largestCounted)
            ++inspected.measured.unread;
        inspected.readFrom.push_back(measuredFile.bytes > 0 && measuredFile.bytes <= CoverageScanner::largestCounted
                                         ? std::move(real)
                                         : std::string());
        inspected.measured.files.push_back(std::move(measuredFile));
    }
    return inspected;
}

} // namespace

InspectedFiles inspectFiles(const fs::path &folder, const std::vector<std::string> &paths)
{
    std::vector<InspectedFiles> runs(measuringRuns(paths.size()));
    inRuns(paths.size(), runs.size(), [&](std::size_t run, std::size_t from, std::size_t to) {
        runs[run] = inspectRun(folder, std::span(paths).subspan(from, to - from));
    });
    InspectedFiles inspected = std::move(runs.front());
    for (std::size_t run = 1; run < runs.size(); ++run) {
        CoverageScanner::Measured &measured = runs[run].measured;
        inspected.measured.files.insert(inspected.measured.files.end(), std::make_move_iterator(measured.files.begin()),
                                        std::make_move_iterator(measured.files.end()));
        inspected.readFrom.insert(inspected.readFrom.end(), std::make_move_iterator(runs[run].readFrom.begin()),
                                  std::make_move_iterator(runs[run].readFrom.end()));
        inspected.measured.unread += measured.unread;
    }
    return inspected;
}

void countLines(InspectedFiles &inspected)
{
    std::vector<CoverageFile> &files = inspected.measured.files;
    std::vector<std::int64_t> unread(measuringRuns(files.size()), 0);
    inRuns(files.size(), unread.size(), [&](std::size_t run, std::size_t from, std::size_t to) {
        for (std::size_t file = from; file < to; ++file) {
            if (inspected.readFrom[file].empty())
                continue;
            std::optional<std::int64_t> lines;
            try {
                lines = CoverageScanner::lineCount(inspected.readFrom[file]);
            } catch (...) {
            }
            if (lines)
                files[file].lines = *lines;
            else
                ++unread[run];
        }
    });
    for (const std::int64_t count : unread)
        inspected.measured.unread += count;
}

} // namespace quorl
