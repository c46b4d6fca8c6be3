#pragma once

#include <QObject>
#include <QPointer>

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
// project gets a fresh sheet and model. Closing the dialog any other way
// than Later or Resolve leaves the request standing for the next opening.
class ProjectSheetHost final : public QObject {
    Q_OBJECT

public:
    ProjectSheetHost(AppModel &model, LifecycleOverviewModel &lifecycle, QWidget &window);
    ~ProjectSheetHost() override;

    // The sheet on show; none while there is none.
    ProjectSheet *sheet() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void present(const std::filesystem::path &project);
    void dismiss();

    QPointer<AppModel> m_model;
    QPointer<LifecycleOverviewModel> m_lifecycle;
    QWidget &m_window;
    QPointer<QDialog> m_dialog;
    std::optional<std::filesystem::path> m_project;
};

} // namespace quorl
