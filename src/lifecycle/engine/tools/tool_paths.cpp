#include "lifecycle/engine/tools/tool_paths.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

namespace {

fs::path joinedToolPath(const fs::path &base, const std::string &text)
{
    const fs::path given(text);
    return given.is_absolute() ? given : base / given;
}

fs::path withoutTrailingSlash(const fs::path &path)
{
    std::string text = path.string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

// Every link on the path that exists followed, and its "." and ".." steps
// taken as the file system takes them; empty when it cannot be followed.
fs::path followedToolPath(const fs::path &path)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? fs::path() : withoutTrailingSlash(resolved);
}

bool liesIn(const fs::path &target, const fs::path &area, AreaHolds holds)
{
    if (target.empty() || area.empty())
        return false;
    if (target == area)
        return holds == AreaHolds::itselfOrInside;
    const std::string prefix = area == "/" ? std::string("/") : area.string() + "/";
    return target.string().starts_with(prefix);
}

} // namespace

fs::path requireToolPathWithin(const fs::path &base, const std::string &text, const std::vector<fs::path> &areas,
                               AreaHolds holds, const std::function<std::string(const fs::path &)> &refusal)
{
    std::vector<fs::path> resolvedAreas;
    for (const fs::path &area : areas)
        resolvedAreas.push_back(followedToolPath(area));
    const auto inAnArea = [&](const fs::path &target) {
        return std::any_of(resolvedAreas.begin(), resolvedAreas.end(),
                           [&](const fs::path &area) { return liesIn(target, area, holds); });
    };
    // Some tools keep the path as written, which the file system follows
    // link by link, "..", after a link, climbing from where the link leads;
    // others keep it with its ".." folded by name first. Both must stay.
    const fs::path written = joinedToolPath(base, text);
    const fs::path folded = withoutTrailingSlash(written.lexically_normal());
    const fs::path target = followedToolPath(written);
    if (!inAnArea(target))
        throw QuorlError(refusal(target.empty() ? folded : target));
    const fs::path foldedTarget = followedToolPath(folded);
    if (!inAnArea(foldedTarget))
        throw QuorlError(refusal(foldedTarget.empty() ? folded : foldedTarget));
    return target;
}

QCoro::Task<fs::path> toolPathWithin(fs::path base, std::string text, std::vector<fs::path> areas, AreaHolds holds,
                                     std::function<std::string(const fs::path &)> refusal)
{
    auto target = std::make_shared<fs::path>();
    auto checking = runInBackground([target, base = std::move(base), text = std::move(text), areas = std::move(areas),
                                     holds, refusal = std::move(refusal)] {
        *target = requireToolPathWithin(base, text, areas, holds, refusal);
    });
    co_await std::move(checking);
    co_return *target;
}

QCoro::Task<std::vector<fs::path>> projectWorkFolders(EngineRecord store, fs::path project)
{
    auto reading = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    const std::vector<Environment> live = co_await std::move(reading);
    std::vector<fs::path> folders{std::move(project)};
    for (const Environment &environment : live)
        folders.emplace_back(environment.path);
    co_return folders;
}

} // namespace quorl
