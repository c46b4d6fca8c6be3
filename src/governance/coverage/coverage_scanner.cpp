#include "governance/coverage/coverage_scanner.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "core/time/clock.h"
#include "governance/coverage/folder_walk.h"
#include "governance/coverage/resolved_folders.h"
#include "governance/governance_item.h"
#include "governance/governance_library.h"
#include "workspace/workspace_git.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <span>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace fs = std::filesystem;

namespace {

std::string coverageLimitSentence(std::size_t limit)
{
    return "This project has more than " + std::to_string(limit) + " files; coverage stops here.";
}

void coverageAppend(std::vector<std::string> &list, std::string path, std::size_t limit)
{
    if (list.size() >= limit)
        throw QuorlError(coverageLimitSentence(limit));
    list.push_back(std::move(path));
}

bool coverageHasParentComponent(const std::string &path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

fs::path CoverageScanner::resolvedFolder(const fs::path &folder)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        resolved = fs::absolute(folder, error);
    resolved = resolved.lexically_normal();
    // A trailing "/." standardises to a trailing separator; the key has none.
    std::string text = resolved.string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return fs::path(text);
}

std::optional<std::vector<std::string>> CoverageScanner::gitListing(const fs::path &folder, std::size_t limit)
{
    const WorkspaceGit::Result result = WorkspaceGit::runKeepingBytes(
        folder, {"ls-files", "-z", "--cached", "--others", "--exclude-standard"}, true, gitTimeout);
    if (result.status != 0)
        return std::nullopt;
    std::vector<std::string> list;
    std::set<std::string> seen;
    std::size_t start = 0;
    const std::string &output = result.output;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\0', start), output.size());
        std::string path = output.substr(start, end - start);
        start = end + 1;
        if (path.empty() || path == ".quorl" || path.starts_with(".quorl/") || coverageHasParentComponent(path))
            continue;
        if (!seen.insert(path).second)
            continue;
        coverageAppend(list, std::move(path), limit);
    }
    return list;
}

std::vector<std::string> CoverageScanner::walk(const fs::path &folder, std::size_t limit)
{
    FolderWalkResult walked;
    try {
        walked = walkFolder(folder, walkSkips, limit);
    } catch (const std::system_error &) {
        throw QuorlError("The project folder could not be read.");
    }
    if (walked.overLimit)
        throw QuorlError(coverageLimitSentence(limit));
    std::sort(walked.files.begin(), walked.files.end());
    return std::move(walked.files);
}

std::optional<std::int64_t> CoverageScanner::lineCount(const fs::path &file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), file.string());
    std::int64_t newlines = 0;
    std::int64_t total = 0;
    char last = '\n';
    char buffer[65'536];
    for (;;) {
        const std::int64_t wanted = std::min<std::int64_t>(sizeof buffer, largestCounted - total);
        if (wanted <= 0)
            break;
        const ssize_t count = ::read(descriptor, buffer, std::size_t(wanted));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int failure = errno;
            ::close(descriptor);
            throw std::system_error(failure, std::generic_category(), file.string());
        }
        if (count == 0)
            break;
        if (total < std::int64_t(binaryWindow)) {
            const std::size_t window = std::min<std::size_t>(std::size_t(count), binaryWindow - std::size_t(total));
            if (std::memchr(buffer, '\0', window)) {
                ::close(descriptor);
                return std::nullopt;
            }
        }
        for (const char *at = buffer, *end = buffer + count;
             (at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at)))); ++at)
            ++newlines;
        last = buffer[count - 1];
        total += count;
    }
    ::close(descriptor);
    if (total == 0)
        return 0;
    return newlines + (last == '\n' ? 0 : 1);
}

namespace {

// Measuring is mostly waiting on the file system, so a long list is read by
// a few threads at once, each over one run of it.
constexpr std::size_t measuringThreads = 4;
constexpr std::size_t filesPerThread = 2'048;

CoverageScanner::Measured measureRun(const fs::path &folder, std::span<const std::string> paths)
{
    CoverageScanner::Measured measured;
    measured.files.reserve(paths.size());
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
        const std::string real = *parent + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (!real.starts_with(prefix))
            continue;
        CoverageFile measuredFile;
        measuredFile.path = path;
        measuredFile.bytes = std::max<std::int64_t>(own.st_size, 0);
        if (measuredFile.bytes > CoverageScanner::largestCounted) {
            ++measured.unread;
        } else if (measuredFile.bytes > 0) {
            std::optional<std::int64_t> lines;
            try {
                lines = CoverageScanner::lineCount(real);
            } catch (...) {
            }
            if (lines)
                measuredFile.lines = *lines;
            else
                ++measured.unread;
        }
        measured.files.push_back(std::move(measuredFile));
    }
    return measured;
}

} // namespace

CoverageScanner::Measured CoverageScanner::measure(const fs::path &folder, const std::vector<std::string> &paths)
{
    const std::size_t threads = std::clamp<std::size_t>(paths.size() / filesPerThread, 1, measuringThreads);
    const std::size_t runLength = (paths.size() + threads - 1) / threads;
    std::vector<Measured> runs(threads);
    const auto measureOne = [&](std::size_t run) {
        const std::size_t from = std::min(paths.size(), run * runLength);
        runs[run] = measureRun(folder, std::span(paths).subspan(from, std::min(runLength, paths.size() - from)));
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t run = 1; run < threads; ++run)
            helpers.emplace_back(measureOne, run);
        measureOne(0);
    }
    Measured measured = std::move(runs.front());
    for (std::size_t run = 1; run < threads; ++run) {
        measured.files.insert(measured.files.end(), std::make_move_iterator(runs[run].files.begin()),
                              std::make_move_iterator(runs[run].files.end()));
        measured.unread += runs[run].unread;
    }
    return measured;
}

QCoro::Task<CoverageScan> CoverageScanner::scan(std::shared_ptr<GovernanceLibrary> library, const Clock &clock,
                                                fs::path project, std::vector<GovernanceItem> items)
{
    const fs::path folder = resolvedFolder(project);

    struct Listing {
        std::vector<std::string> paths;
        bool usedGit = false;
    };
    auto listing = std::make_shared<Listing>();
    // Git may take up to its time limit: a thread of its own keeps the
    // shared pool free meanwhile.
    auto listed = runOnThreadOfItsOwn([folder, listing] {
        if (auto paths = gitListing(folder)) {
            listing->paths = std::move(*paths);
            listing->usedGit = true;
        } else {
            listing->paths = walk(folder);
        }
    });
    co_await std::move(listed);

    auto measured = std::make_shared<Measured>();
    auto measuring = runInBackground([folder, listing, measured] { *measured = measure(folder, listing->paths); });
    co_await std::move(measuring);

    // The files keep their names' bytes, which find them on disk; the
    // matcher reads JSON text, and answers by index, so a name that is no
    // UTF-8 goes to it as text and still counts.
    std::vector<std::string> paths;
    paths.reserve(measured->files.size());
    for (const CoverageFile &file : measured->files)
        paths.push_back(replacingInvalidUTF8(file.path));
    std::vector<std::vector<std::string>> groups;
    groups.reserve(items.size());
    for (const GovernanceItem &item : items)
        groups.push_back(item.globs);
    if (!library)
        throw QuorlError("The matcher of patterns and principles is not available.");
    auto classifying = library->classify(std::move(paths), std::move(groups));
    const std::vector<std::vector<std::int64_t>> matches = co_await std::move(classifying);

    const std::size_t paired = std::min(items.size(), matches.size());
    for (std::size_t group = 0; group < paired; ++group) {
        const GovernanceItem &item = items[group];
        for (std::int64_t index : matches[group]) {
            if (index < 0 || std::size_t(index) >= measured->files.size())
                continue;
            CoverageFile &file = measured->files[std::size_t(index)];
            (item.kind == GovernanceKind::principles ? file.principles : file.patterns).push_back(item.url.string());
        }
    }

    CoverageScan result;
    result.project = folder;
    result.files = std::move(measured->files);
    result.scannedAt = clock.now();
    result.usedGit = listing->usedGit;
    result.unread = measured->unread;
    result.catalog = CoverageScan::catalogKey(items);
    co_return result;
}

} // namespace quorl
