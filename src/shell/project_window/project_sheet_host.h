#pragma once

#include "project/project_sheet_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <optional>

class QDialog;
class QWidget;

namespace quorl {

class AppModel;
class LifecycleOverviewModel;
class ProjectSheet;

// Presents the project setup sheet over a project window while the session
// asks for it and has a project: one sheet per project folder, so another
// project gets a fresh sheet and model. The sheet's profile is read off the
// main thread first, and the sheet shows once it is read, if the session
// still asks for that project's sheet by then. Closing the dialog any other
// way than Later or Resolve leaves the request standing for the next opening.
class ProjectSheetHost final : public QObject {
    Q_OBJECT

public:
    ProjectSheetHost(AppModel &model, LifecycleOverviewModel &lifecycle, QWidget &window);
    ~ProjectSheetHost() override;

    // The sheet on show; none while there is none.
    ProjectSheet *sheet() const;
    // Whether a sheet's profile is being read for it to show.
    bool reading() const { return m_reading; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void present(const std::filesystem::path &project);
    void dismiss();
    static QCoro::Task<void> readThenShow(QPointer<ProjectSheetHost> host, std::filesystem::path project,
                                          std::uint64_t reading);
    void show(const std::filesystem::path &project, ProjectSheetModel::Read read);

    QPointer<AppModel> m_model;
    QPointer<LifecycleOverviewModel> m_lifecycle;
    QWidget &m_window;
    QPointer<QDialog> m_dialog;
    // The project of the sheet on show or being read for.
    std::optional<std::filesystem::path> m_project;
    bool m_reading = false;
    // Raised by every read begun and every dismissal: a read shows its
    // sheet only while it still holds the value it began with.
    std::uint64_t m_reads = 0;
};

} // namespace quorl
