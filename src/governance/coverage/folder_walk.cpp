#include "governance/coverage/folder_walk.h"

#include "governance/coverage/folder_entries.h"
#include "governance/coverage/link_free_open.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace quorl {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t walkingThreads = 4;

// The folders still to read, shared by the threads that read them. The walk
// ends when none is left and no thread is reading one, or at a failure.
class FolderWalk {
public:
    FolderWalk(const fs::path &root, std::span<const char *const> skips, std::size_t limit)
        : m_root(root.string()), m_skips(skips), m_limit(limit)
    {
        m_pending.emplace_back();
    }

    FolderWalkResult run()
    {
        // The folders below are opened from the top's own descriptor, so
        // their paths stay inside it whatever happens to the path above.
        m_top = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_top < 0)
            throw std::system_error(errno, std::generic_category(), m_root);
        const std::unique_ptr<int, void (*)(int *)> closingTop(&m_top, [](int *top) { ::close(*top); });
        std::vector<std::vector<std::string>> found(walkingThreads);
        {
            std::vector<std::jthread> threads;
            for (std::size_t thread = 1; thread < walkingThreads; ++thread)
                threads.emplace_back([this, &found, thread] { work(found[thread]); });
            work(found.front());
        }
        if (m_failure)
            std::rethrow_exception(m_failure);
        FolderWalkResult result;
        result.overLimit = m_count.load() > m_limit;
        std::size_t total = 0;
        for (const auto &files : found)
            total += files.size();
        result.files.reserve(total);
        for (auto &files : found)
            result.files.insert(result.files.end(), std::make_move_iterator(files.begin()),
                                std::make_move_iterator(files.end()));
        return result;
    }

private:
    void work(std::vector<std::string> &files)
    {
        std::vector<std::string> folders;
        for (;;) {
            std::string folder;
            {
                std::unique_lock lock(m_mutex);
                m_change.wait(lock, [this] { return !m_pending.empty() || m_reading == 0 || m_stopped; });
                if (m_stopped || m_pending.empty()) {
                    m_change.notify_all();
                    return;
                }
                folder = std::move(m_pending.back());
                m_pending.pop_back();
                ++m_reading;
            }
            folders.clear();
            bool stop = false;
            try {
                stop = !read(folder, files, folders);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                if (!m_failure)
                    m_failure = std::current_exception();
                stop = true;
            }
            {
                std::lock_guard lock(m_mutex);
                --m_reading;
                m_stopped = m_stopped || stop;
                for (std::string &inner : folders)
                    m_pending.push_back(std::move(inner));
            }
            m_change.notify_all();
        }
    }

    // Lists one folder's files and the folders to read next; false once
    // the limit is passed.
    bool read(const std::string &relative, std::vector<std::string> &files, std::vector<std::string> &folders)
    {
        const std::string path = relative.empty() ? m_root : m_root + "/" + relative;
        // A folder listed here may be replaced by a link (to "/", to a
        // folder above, to itself) before it is read: a link on the way is
        // refused, and the folder, a link now, is ignored like any link.
        constexpr int reading = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        const int descriptor =
            relative.empty() ? ::openat(m_top, ".", reading) : openThroughNoLink(m_top, relative.c_str(), reading);
        if (descriptor < 0) {
            // So is one another program removed, or put a file in place of,
            // since it was listed: it is no folder of the project any more.
            const bool gone = !relative.empty() && (errno == ENOENT || errno == ENOTDIR);
            // One nested past the path limit cannot be opened by its path,
            // nor could its files be measured: git passes over it too.
            if (errno == EACCES || errno == ELOOP || errno == ENAMETOOLONG || gone)
                return true;
            throw std::system_error(errno, std::generic_category(), path);
        }
        DIR *directory = ::fdopendir(descriptor);
        if (!directory) {
            const int failure = errno;
            ::close(descriptor);
            throw std::system_error(failure, std::generic_category(), path);
        }
        const std::unique_ptr<DIR, int (*)(DIR *)> closing(directory, ::closedir);
        bool underLimit = true;
        const int failure = visitFolderEntries(directory, [&](std::string_view name, FolderEntryKind kind) {
            if (kind != FolderEntryKind::folder && kind != FolderEntryKind::file)
                return true;
            std::string inside = relative.empty() ? std::string(name) : relative + "/" + std::string(name);
            if (kind == FolderEntryKind::folder) {
                if (std::none_of(m_skips.begin(), m_skips.end(), [name](const char *skip) { return name == skip; }))
                    folders.push_back(std::move(inside));
                return true;
            }
            underLimit = m_count.fetch_add(1) < m_limit;
            if (underLimit)
                files.push_back(std::move(inside));
            return underLimit;
        });
        if (failure != 0)
            throw std::system_error(failure, std::generic_category(), path);
        return underLimit;
    }

    const std::string m_root;
    const std::span<const char *const> m_skips;
    const std::size_t m_limit;
    int m_top = -1;
    std::atomic<std::size_t> m_count{0};
    std::mutex m_mutex;
    std::condition_variable m_change;
    std::vector<std::string> m_pending;
    std::size_t m_reading = 0;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

} // namespace

FolderWalkResult walkFolder(const fs::path &folder, std::span<const char *const> skips, std::size_t limit)
{
    return FolderWalk(folder, skips, limit).run();
}

} // namespace quorl
