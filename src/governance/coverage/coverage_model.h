#pragma once

#include "app/model/observable_model.h"
#include "governance/coverage/coverage_scan.h"
#include "governance/governance_item.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class Clock;
class GovernanceLibrary;

// The latest scan of each project folder, in memory only, keyed by the
// folder's path with links resolved and standardised. Main thread only.
// Rescans do not cancel each other: the last one started wins and the
// results of earlier ones are dropped when they arrive.
class CoverageModel final : public ObservableModel {
    Q_OBJECT

public:
    CoverageModel(std::shared_ptr<GovernanceLibrary> library, const Clock &clock, QObject *parent = nullptr);

    // The application model's own, made on first use as its child so it
    // lives as long as the model does.
    static CoverageModel &of(AppModel &model);

    // Shared so views keep the scan they draw while a new one is stored.
    const std::map<std::string, std::shared_ptr<const CoverageScan>> &scans() const { return m_scans; }
    const std::optional<std::string> &scanning() const { return m_scanning; }
    const std::optional<std::string> &issue() const { return m_issue; }
    int generation() const { return m_generation; }

    // Scans when there is no scan of the project, or one made for other
    // items. No project does nothing. Never throws.
    QCoro::Task<void> ensure(std::optional<std::filesystem::path> project, std::vector<GovernanceItem> items);
    // Always scans anew; failures land in `issue`. Never throws.
    QCoro::Task<void> rescan(std::filesystem::path project, std::vector<GovernanceItem> items);
    // The folder's files changed under the application's own hand (its
    // knowledge files were written): a folder scanned or being scanned is
    // scanned again with the items of its latest scan; any other waits for
    // its first ensure.
    void filesChanged(const std::filesystem::path &project);

    std::shared_ptr<const CoverageScan> scan(const std::optional<std::filesystem::path> &project) const;
    bool isScanning(const std::optional<std::filesystem::path> &project) const;

    static std::string projectKey(const std::filesystem::path &project);
    // From this many files on, a scan no one holds any longer is freed off
    // the main thread.
    static constexpr std::size_t offThreadRelease = 5'000;
    // The scan as the model keeps it.
    static std::shared_ptr<const CoverageScan> shared(CoverageScan scan);

private:
    static QCoro::Task<void> ensuring(QPointer<CoverageModel> self, std::optional<std::filesystem::path> project,
                                      std::vector<GovernanceItem> items);
    static QCoro::Task<void> rescanning(QPointer<CoverageModel> self, std::filesystem::path project,
                                        std::vector<GovernanceItem> items);

    std::shared_ptr<GovernanceLibrary> m_library;
    const Clock &m_clock;
    std::map<std::string, std::shared_ptr<const CoverageScan>> m_scans;
    // The items each folder's latest scan was started with.
    std::map<std::string, std::vector<GovernanceItem>> m_scannedItems;
    std::optional<std::string> m_scanning;
    std::optional<std::string> m_issue;
    int m_generation = 0;
};

} // namespace quorl
