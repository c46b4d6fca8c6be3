#pragma once

#include "platform/views/project_manager_action.h"
#include "project/project_sheet_model.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace quorl {

class AppModel;
class LifecycleOverviewModel;
struct HousekeepingRow;

// The sheet a project window shows while its project needs setting up:
// Name, Conventions and Set up, in that order. Continuing writes the page's
// part of the profile; from the last page the person closes it for later
// or hands the setup to the project manager.
class ProjectSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 768;

    ProjectSheet(AppModel &model, LifecycleOverviewModel &lifecycle, const std::filesystem::path &project,
                 ProjectManagerAction ask, ProjectSheetModel::Page page, QWidget *parent = nullptr);

    ProjectSheetModel &sheet() const { return *m_sheet; }

    void pressContinue();
    void pressBack();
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
    void rebuild();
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
    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    QHBoxLayout *m_steps = nullptr;
    QScrollArea *m_body = nullptr;
    QHBoxLayout *m_foot = nullptr;
};

} // namespace quorl
