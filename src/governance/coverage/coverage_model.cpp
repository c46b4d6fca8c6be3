#include "governance/coverage/coverage_model.h"

#include "app/model/app_model.h"
#include "app/detached_task.h"
#include "app/model/app_services.h"
#include "core/processes/freed_in_background.h"
#include "core/quorl_error.h"
#include "governance/coverage/coverage_scanner.h"
#include "governance/governance_item.h"

#include <functional>

namespace quorl {

CoverageModel::CoverageModel(std::shared_ptr<GovernanceLibrary> library, const Clock &clock, QObject *parent)
    : ObservableModel(parent), m_library(std::move(library)), m_clock(clock)
{
}

CoverageModel &CoverageModel::of(AppModel &model)
{
    if (auto *existing = model.findChild<CoverageModel *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto *made = new CoverageModel(model.services().governance, model.services().clock, &model);
    // Opening a project writes CLAUDE.md, the skills and the commands after
    // the first scan may have listed the folder.
    QObject::connect(&model, &AppModel::projectKnowledgeWritten, made,
                     [made](const std::filesystem::path &project) { made->filesChanged(project); });
    return *made;
}

void CoverageModel::filesChanged(const std::filesystem::path &project)
{
    const auto scanned = m_scannedItems.find(projectKey(project));
    if (scanned == m_scannedItems.end())
        return;
    startDetached(rescan(project, scanned->second));
}

std::shared_ptr<const CoverageScan> CoverageModel::shared(CoverageScan scan)
{
    // The last share of a scan goes wherever the last view that drew it
    // lets go, mostly on the main thread while it draws the next scan;
    // the files of a big project take longer than a frame to free.
    if (scan.files.size() >= offThreadRelease)
        return sharedFreedInBackground(std::move(scan));
    return std::make_shared<const CoverageScan>(std::move(scan));
}

std::string CoverageModel::projectKey(const std::filesystem::path &project)
{
    return CoverageScanner::resolvedFolder(project).string();
}

std::shared_ptr<const CoverageScan> CoverageModel::scan(const std::optional<std::filesystem::path> &project) const
{
    if (!project)
        return nullptr;
    const auto found = m_scans.find(projectKey(*project));
    return found == m_scans.end() ? nullptr : found->second;
}

bool CoverageModel::isScanning(const std::optional<std::filesystem::path> &project) const
{
    return project && m_scanning && *m_scanning == projectKey(*project);
}

QCoro::Task<void> CoverageModel::ensure(std::optional<std::filesystem::path> project,
                                        std::vector<GovernanceItem> items)
{
    return ensuring(this, std::move(project), std::move(items));
}

QCoro::Task<void> CoverageModel::rescan(std::filesystem::path project, std::vector<GovernanceItem> items)
{
    return rescanning(this, std::move(project), std::move(items));
}

QCoro::Task<void> CoverageModel::ensuring(QPointer<CoverageModel> self, std::optional<std::filesystem::path> project,
                                          std::vector<GovernanceItem> items)
{
    if (!project)
        co_return;
    const std::shared_ptr<const CoverageScan> stored = self->scan(project);
    if (stored && stored->catalog == CoverageScan::catalogKey(items))
        co_return;
    auto rescanned = rescanning(self, *project, std::move(items));
    co_await std::move(rescanned);
}

QCoro::Task<void> CoverageModel::rescanning(QPointer<CoverageModel> self, std::filesystem::path project,
                                            std::vector<GovernanceItem> items)
{
    const std::string key = projectKey(project);
    const int ticket = ++self->m_generation;
    self->m_scannedItems.insert_or_assign(key, items);
    self->assign(self->m_scanning, std::optional<std::string>(key));
    if (self->m_issue)
        self->assign(self->m_issue, std::optional<std::string>());

    std::optional<CoverageScan> result;
    std::string failure;
    try {
        auto scanning = CoverageScanner::scan(self->m_library, self->m_clock, std::move(project), std::move(items));
        result = co_await std::move(scanning);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self || self->m_generation != ticket)
        co_return;
    if (result) {
        Q_EMIT self->willChange();
        self->m_scans.insert_or_assign(key, shared(std::move(*result)));
    } else {
        self->assign(self->m_issue, std::optional<std::string>(failure));
    }
    if (self->m_scanning == key)
        self->assign(self->m_scanning, std::optional<std::string>());
}

} // namespace quorl
