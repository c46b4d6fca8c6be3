#pragma once

#include "app/setup_refresh_chain.h"
#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "platform/views/project_manager_action.h"
#include "project/project_sheet_model.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace quorl {

class AppModel;
class LifecycleOverviewModel;
class ProjectStore;

// The sheet a project window shows while its project needs setting up:
// Name, Conventions and Set up, in that order. It starts from the profile
// as a read made before it gave it. Continuing writes the page's part of
// the profile off the main thread and moves on once it is written; Back
// and Continue take their turns one after another in the order pressed.
// From the last page the person closes it for later or hands the setup to
// the project manager.
class ProjectSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 768;

    ProjectSheet(AppModel &model, LifecycleOverviewModel &lifecycle, const std::filesystem::path &project,
                 ProjectSheetModel::Read read, ProjectManagerAction ask, ProjectSheetModel::Page page,
                 QWidget *parent = nullptr);

    ProjectSheetModel &sheet() const { return *m_sheet; }

    void pressContinue();
    void pressBack();
    // Whether a press is still taking its turn: a page's write on its way,
    // or a press waiting behind one.
    bool busy() const { return m_presses.isActive(); }
    void later();
    // No row: the first setup row, else the whole setup from the start.
    void resolve(const std::optional<HousekeepingRow> &row);
    void dismiss(const HousekeepingRow &row);

Q_SIGNALS:
    // Later or Resolve closed the sheet.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> continued(QPointer<ProjectSheet> sheet, QPointer<AppModel> model);
    void rebuild();
    // Draws the set up page again for rows that differ from the ones drawn,
    // keeping the keyboard at its place.
    void presentSetupRead();
    void reloadOverview();
    void closeToHome();
    QWidget *namePage();
    QWidget *conventionsPage();
    QWidget *setupPage();

    QPointer<AppModel> m_model;
    QPointer<LifecycleOverviewModel> m_lifecycle;
    ProjectSheetModel *m_sheet;
    ProjectManagerAction m_ask;
    ProjectSheetModel::Page m_shownPage;
    // Back and Continue, one after another in the order pressed.
    SetupRefreshChain m_presses;
    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    QHBoxLayout *m_steps = nullptr;
    QScrollArea *m_body = nullptr;
    QHBoxLayout *m_foot = nullptr;
    // The record the overview was last read from.
    std::weak_ptr<ProjectStore> m_overviewRecord;
    // The set up page's rows as last drawn.
    std::vector<HousekeepingRow> m_setupRows;
};

} // namespace quorl
