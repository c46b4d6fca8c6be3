#include "app/agents/connection_start.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace quorl {
namespace fs = std::filesystem;
namespace {

constexpr const char *loadPrefix = "Recent projects could not be loaded: ";
constexpr const char *savePrefix = "Recent projects could not be saved: ";

std::vector<std::string> pathsOf(const std::vector<RecentProject> &entries)
{
    std::vector<std::string> paths;
    for (const auto &entry : entries)
        paths.push_back(entry.path);
    return paths;
}

} // namespace

void AppModel::loadRecentProjects(const fs::path &directory, const std::optional<fs::path> &electronConfig)
{
    m_shared->recentProjectStore = std::make_unique<RecentProjectStore>(directory);
    const RecentProjectStore &store = *m_shared->recentProjectStore;
    std::vector<std::string> open;
    if (m_project)
        open.push_back(m_project->string());
    for (const auto &session : m_shared->sessions())
        if (session->project())
            open.push_back(session->project()->string());
    bool seeded = false;
    // Which file the failure, if any, was in and what was being done with it:
    // a first launch has no list to be fixed or removed.
    enum class Step { readingList, readingEarlier, writingList } step = Step::readingList;
    try {
        std::vector<std::string> paths;
        if (auto stored = store.read()) {
            paths = std::move(stored->paths);
            if (stored->earlierForm) {
                step = Step::writingList;
                store.write(paths);
            }
        } else {
            std::vector<std::string> seed = open;
            std::error_code error;
            if (electronConfig && fs::is_regular_file(*electronConfig, error)) {
                step = Step::readingEarlier;
                const auto earlier = RecentProjectStore::electronPaths(*electronConfig);
                seed.insert(seed.end(), earlier.begin(), earlier.end());
            }
            std::vector<const Conversation *> records;
            for (const auto &runtime : m_shared->conversations())
                records.push_back(&runtime->record());
            std::stable_sort(records.begin(), records.end(), [](const Conversation *lhs, const Conversation *rhs) {
                return lhs->recency() > rhs->recency();
            });
            for (const Conversation *record : records)
                seed.push_back(record->project);
            paths = RecentProjectStore::orderedPaths(seed);
            step = Step::writingList;
            store.write(paths);
            seeded = true;
        }
        m_shared->setRecentProjects(recentProjectEntries(paths));
        // A named empty value: GCC 12 takes the moved nullopt temporary for
        // a string that may be read uninitialised.
        const std::optional<std::string> none;
        m_shared->setRecentProjectsIssue(none);
    } catch (...) {
        fs::path failed = RecentProjectStore::fileName;
        std::string problem = "The recent projects list " + store.url().string()
                              + " could not be read, so it is kept as it is and not updated; fix or remove it and "
                                "restart Quorl. Cause: ";
        if (step == Step::readingEarlier) {
            failed = *electronConfig;
            problem = "The earlier Quorl's list of recent projects " + electronConfig->string()
                      + " could not be read, so none of its projects were brought over; Quorl tries again at the "
                        "next start. Cause: ";
        } else if (step == Step::writingList) {
            problem = "The recent projects list " + store.url().string()
                      + " could not be written, so no recent projects are kept; Quorl tries again at the next "
                        "start. Cause: ";
        }
        m_shared->setRecentProjectsIssue(loadPrefix + failedFile(failed));
        reportStartUpProblem(problem + errorDescription(std::current_exception()));
        // The open projects still show their own names and colours, which
        // only the list's entries carry.
        m_shared->setRecentProjects(recentProjectEntries(open));
        return;
    }
    // The projects opened during start-up came before the store was known;
    // the seed holds them already, a stored list still has to learn them.
    if (!seeded)
        for (auto path = open.rbegin(); path != open.rend(); ++path)
            rememberProject(*path);
}

void AppModel::rememberProject(const fs::path &project)
{
    if (!m_shared->recentProjectStore)
        return;
    const RecentProjectStore store = *m_shared->recentProjectStore;
    const std::string path = project.string();
    AppShared *shared = m_shared.get();
    m_shared->recentProjectWork.add([store, path, shared]() -> RecentProjectsQueue::Job {
        return [store, path, published = pathsOf(shared->recentProjects())] {
            RecentProjectsQueue::Outcome outcome;
            try {
                // The file, not the published entries, is the list: a list
                // file that cannot be read is never written over.
                const auto stored = store.read();
                std::vector<std::string> paths{path};
                if (stored)
                    paths.insert(paths.end(), stored->paths.begin(), stored->paths.end());
                paths = RecentProjectStore::orderedPaths(paths);
                store.write(paths);
                outcome.entries = recentProjectEntries(paths);
                outcome.clearsIssue = true;
            } catch (...) {
                outcome.issue = savePrefix + failedFile(RecentProjectStore::fileName);
                // The list is left as it is; the project opened still gets
                // an entry for its name and colour.
                std::vector<std::string> shown{path};
                shown.insert(shown.end(), published.begin(), published.end());
                outcome.entries = recentProjectEntries(RecentProjectStore::orderedPaths(shown));
            }
            return outcome;
        };
    });
}

void AppModel::refreshRecentProjects()
{
    AppShared *shared = m_shared.get();
    m_shared->recentProjectWork.add([shared]() -> RecentProjectsQueue::Job {
        // The paths are taken when the refresh's turn comes, so it rebuilds
        // what an earlier remember published.
        return [paths = pathsOf(shared->recentProjects())] {
            RecentProjectsQueue::Outcome outcome;
            outcome.entries = recentProjectEntries(paths);
            return outcome;
        };
    });
}

QCoro::Task<void> AppModel::recentProjectsSettled()
{
    auto settled = std::make_shared<ConnectionStart>();
    m_shared->recentProjectWork.whenIdle([settled] { settled->finish(nullptr); });
    if (!settled->finished())
        co_await qCoro(settled.get(), &ConnectionStart::done);
}

ProjectPalette AppModel::projectPalette(const std::optional<std::string> &path) const
{
    if (!path)
        return {};
    for (const RecentProject &entry : m_shared->recentProjects())
        if (entry.path == *path)
            return ProjectPalette(entry.colorHex);
    return {};
}

ProjectPalette AppModel::projectPalette() const
{
    return projectPalette(m_project ? std::optional(m_project->string()) : std::nullopt);
}

} // namespace quorl
