#include "governance/coverage/coverage_scanner.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "core/time/clock.h"
#include "governance/coverage/file_measuring.h"
#include "governance/coverage/folder_walk.h"
#include "governance/coverage/git_file_listing.h"
#include "governance/coverage/link_free_open.h"
#include "governance/governance_item.h"
#include "governance/governance_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>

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

bool coverageHasParentComponent(std::string_view path)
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

// Counting is no access the person made: without O_NOATIME every file
// edited since it was last read has its inode written back, which took
// about a third of a large project's reading. Only the file's owner may
// ask for that; anyone else reads it as before.
int coverageOpenForCounting(const fs::path &file)
{
    const auto open = [&file](int flags) { return openThroughNoLink(AT_FDCWD, file.c_str(), flags); };
    int descriptor = open(O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOATIME);
    if (descriptor < 0 && errno == EPERM)
        descriptor = open(O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), file.string());
    return descriptor;
}

// The lines of the file open at `descriptor`, which it closes.
std::optional<std::int64_t> coverageLinesOf(int descriptor, const fs::path &file)
{
    std::int64_t newlines = 0;
    std::int64_t total = 0;
    char last = '\n';
    char buffer[65'536];
    for (;;) {
        const std::int64_t wanted = std::min<std::int64_t>(sizeof buffer, CoverageScanner::largestCounted - total);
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
        if (total < std::int64_t(CoverageScanner::binaryWindow)) {
            const std::size_t window =
                std::min<std::size_t>(std::size_t(count), CoverageScanner::binaryWindow - std::size_t(total));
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
        // A regular file reads short only at its end, which spares most
        // files the read that would find it.
        if (count < wanted)
            break;
    }
    ::close(descriptor);
    if (total == 0)
        return 0;
    return newlines + (last == '\n' ? 0 : 1);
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
    const std::optional<GitFileListing> listing = listGitFiles(folder, gitTimeout);
    if (!listing)
        return std::nullopt;
    std::vector<std::string> list;
    std::unordered_set<std::string_view> seen;
    seen.reserve(listing->paths.size());
    for (const std::string_view path : listing->paths) {
        if (path == ".quorl" || path.starts_with(".quorl/") || coverageHasParentComponent(path))
            continue;
        if (!seen.insert(path).second)
            continue;
        coverageAppend(list, std::string(path), limit);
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
    const int descriptor = coverageOpenForCounting(file);
    // A FIFO opens at once without blocking and would be read as a file; a
    // file grown past the largest counted would have only its start counted.
    struct stat own {};
    if (::fstat(descriptor, &own) != 0 || !S_ISREG(own.st_mode) || own.st_size > largestCounted) {
        ::close(descriptor);
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                file.string() + " changed since it was inspected");
    }
    return coverageLinesOf(descriptor, file);
}

CoverageScanner::Measured CoverageScanner::measure(const fs::path &folder, const std::vector<std::string> &paths)
{
    InspectedFiles inspected = inspectFiles(folder, paths);
    countLines(inspected);
    return std::move(inspected.measured);
}

QCoro::Task<CoverageScan> CoverageScanner::scan(std::shared_ptr<GovernanceLibrary> library, const Clock &clock,
                                                fs::path project, std::vector<GovernanceItem> items)
{
    const fs::path folder = resolvedFolder(project);

    // The matcher is asked at once and given the scan's files once they are
    // inspected: its runtime takes about as long to start as a large
    // project takes to list.
    std::promise<std::vector<std::string>> names;
    std::optional<QCoro::Task<std::vector<std::vector<std::int64_t>>>> classifying;
    if (library) {
        std::vector<std::vector<std::string>> groups;
        groups.reserve(items.size());
        for (const GovernanceItem &item : items)
            groups.push_back(item.globs);
        classifying.emplace(library->classifyOnceGiven(names.get_future(), std::move(groups)));
    }

    struct Listing {
        std::vector<std::string> paths;
        bool usedGit = false;
    };
    auto listing = std::make_shared<Listing>();
    // Every step runs on a thread of its own at utility priority: git may
    // take up to its time limit, which would hold up the shared pool, and
    // the steps keep every core busy with threads and children of their
    // own, which would otherwise keep the window waiting for a core.
    auto listed = runAtUtilityPriority([folder, listing] {
        if (auto paths = gitListing(folder)) {
            listing->paths = std::move(*paths);
            listing->usedGit = true;
        } else {
            listing->paths = walk(folder);
        }
    });
    co_await std::move(listed);

    auto inspected = std::make_shared<InspectedFiles>();
    auto texts = std::make_shared<std::vector<std::string>>();
    auto inspecting = runAtUtilityPriority([folder, listing, inspected, texts] {
        *inspected = inspectFiles(folder, listing->paths);
        // The files keep their names' bytes, which find them on disk; the
        // matcher reads JSON text, and answers by index, so a name that is
        // no UTF-8 goes to it as text and still counts.
        texts->reserve(inspected->measured.files.size());
        for (const CoverageFile &file : inspected->measured.files)
            texts->push_back(replacingInvalidUTF8(file.path));
    });
    co_await std::move(inspecting);

    if (!classifying)
        throw QuorlError("The matcher of patterns and principles is not available.");
    // The matcher reads the paths alone, so it classifies the files while
    // their lines are counted.
    names.set_value(std::move(*texts));
    auto counting = runAtUtilityPriority([inspected] { countLines(*inspected); });
    co_await std::move(counting);
    std::vector<std::vector<std::int64_t>> answered = co_await std::move(*classifying);
    auto matches = std::make_shared<std::vector<std::vector<std::int64_t>>>(std::move(answered));

    // Fifty thousand files take tens of thousands of item names between
    // them, and the listing's own copies of their paths are as many again:
    // both are worked through off the main thread, which only takes the
    // finished scan.
    auto result = std::make_shared<CoverageScan>();
    auto pairing = runAtUtilityPriority([result, matches, inspected, listing, items = std::move(items)] {
        std::vector<CoverageFile> &files = inspected->measured.files;
        const std::size_t paired = std::min(items.size(), matches->size());
        for (std::size_t group = 0; group < paired; ++group) {
            const GovernanceItem &item = items[group];
            const std::string url = item.url.string();
            for (std::int64_t index : (*matches)[group]) {
                if (index < 0 || std::size_t(index) >= files.size())
                    continue;
                CoverageFile &file = files[std::size_t(index)];
                (item.kind == GovernanceKind::principles ? file.principles : file.patterns).push_back(url);
            }
        }
        result->files = std::move(files);
        result->usedGit = listing->usedGit;
        result->unread = inspected->measured.unread;
        result->catalog = CoverageScan::catalogKey(items);
        result->counted = CoverageScan::count(result->files);
        std::vector<std::string>().swap(listing->paths);
        std::vector<std::string>().swap(inspected->readFrom);
        matches->clear();
    });
    co_await std::move(pairing);
    result->project = folder;
    result->scannedAt = clock.now();
    co_return std::move(*result);
}

} // namespace quorl
