#include "lifecycle/engine/decision/input_detail.h"

#include "lifecycle/engine/lifecycle_engine.h"
#include "record/project_store.h"
#include "record/setup/environment.h"
#include "record/types/item.h"
#include "record/types/show.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <exception>

namespace quorl {

namespace {

// The commit comes from an agent: only a plain hexadecimal id may reach
// git's command line, never an option or a second line.
bool sinceShowCommitIsPlain(const std::string &commit)
{
    return commit.size() >= 7 && commit.size() <= 64
        && std::all_of(commit.begin(), commit.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

QCoro::Task<std::optional<std::string>> InputDetail::sinceShowOf(Show show, Item story, std::shared_ptr<ProjectStore> store,
                                                               GitRun git)
{
    if (!story.environmentID || !sinceShowCommitIsPlain(show.commitSHA))
        co_return std::nullopt;
    // The folder is looked at on the store's thread, off the main one.
    auto reading = store->perform([id = *story.environmentID](StoreSession &session) -> std::optional<std::string> {
        const auto environment = session.fetch<Environment>(id);
        std::error_code failed;
        if (!environment || !std::filesystem::is_directory(environment->path, failed))
            return std::nullopt;
        return environment->path;
    });
    std::optional<std::string> folder;
    try {
        folder = co_await std::move(reading);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!folder)
        co_return std::nullopt;
    if (!git)
        git = &LifecycleEngine::git;
    std::string output;
    try {
        auto counting = git(std::filesystem::path(*folder),
                            {"rev-list", "--count", "--end-of-options", show.commitSHA + "..HEAD"});
        output = co_await std::move(counting);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    bool whole = false;
    const qlonglong count = QString::fromStdString(output).trimmed().toLongLong(&whole, 10);
    if (!whole || count < 1)
        co_return std::nullopt;
    co_return "Since the show: " + std::to_string(count) + (count == 1 ? " commit." : " commits.");
}

} // namespace quorl
