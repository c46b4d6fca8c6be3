#include "shell/project_window/project_sheet_host.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "platform/views/project_manager_action.h"
#include "shell/project_window/project_sheet.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quorl {

ProjectSheetHost::ProjectSheetHost(AppModel &model, LifecycleOverviewModel &lifecycle, QWidget &window)
    : QObject(&window), m_model(&model), m_lifecycle(&lifecycle), m_window(window)
{
    refreshAfterChanges(model, *this, [this] { follow(); });
    // A sheet waits for its window to be on screen.
    window.installEventFilter(this);
    follow();
}

bool ProjectSheetHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &ProjectSheetHost::follow, Qt::QueuedConnection);
    // Escape is the sheet's way out: Later where the page offers it; on the
    // other pages the dialog closes, which ends the request as any closing
    // of the sheet does. The event's type is looked at first: the dialog's
    // destruction sends it events when it is no longer a QDialog, and
    // reading the pointer to it then casts to a type it no longer has.
    if (event->type() == QEvent::KeyPress && watched == m_dialog
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        if (ProjectSheet *shown = sheet(); shown && shown->sheet().page() == ProjectSheetModel::Page::setup) {
            shown->later();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

ProjectSheetHost::~ProjectSheetHost()
{
    if (m_dialog)
        delete m_dialog.data();
}

ProjectSheet *ProjectSheetHost::sheet() const
{
    return m_dialog ? m_dialog->findChild<ProjectSheet *>() : nullptr;
}

void ProjectSheetHost::follow()
{
    if (!m_model || !m_lifecycle)
        return;
    const std::optional<std::filesystem::path> &project = m_model->project();
    if (!m_model->pendingProjectSheet() || !project) {
        dismiss();
        return;
    }
    if ((m_dialog || m_reading) && m_project == *project)
        return;
    if (!m_window.isVisible())
        return;
    dismiss();
    present(*project);
}

void ProjectSheetHost::present(const std::filesystem::path &project)
{
    m_project = project;
    m_reading = true;
    startDetached(readThenShow(this, project, ++m_reads), m_model->sharedLog());
}

QCoro::Task<void> ProjectSheetHost::readThenShow(QPointer<ProjectSheetHost> host, std::filesystem::path project,
                                                 std::uint64_t reading)
{
    auto read = std::make_shared<ProjectSheetModel::Read>();
    auto reads = runInBackground([project, read] { *read = ProjectSheetModel::read(project); });
    co_await std::move(reads);
    // A read the session has moved past since (another project, the sheet
    // no longer asked for) shows nothing.
    if (!host || host->m_reads != reading)
        co_return;
    host->m_reading = false;
    host->show(project, std::move(*read));
}

void ProjectSheetHost::show(const std::filesystem::path &project, ProjectSheetModel::Read read)
{
    if (!m_model || !m_lifecycle || !m_model->pendingProjectSheet() || m_model->project() != project
        || !m_window.isVisible()) {
        // The next change of the session, or the window's showing, asks again.
        m_project.reset();
        return;
    }
    auto *dialog = new QDialog(&m_window);
    dialog->setObjectName(QStringLiteral("projectSheetDialog"));
    dialog->setWindowTitle(QStringLiteral("Project setup"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto *sheet = new ProjectSheet(*m_model, *m_lifecycle, project, std::move(read), askProjectManager(&m_window),
                                   ProjectSheetModel::Page::name, dialog);
    sheet->setMinimumHeight(520);
    column->addWidget(sheet);
    connect(sheet, &ProjectSheet::closed, dialog, &QDialog::accept);
    // Closed from the desktop (Escape, its close button), the sheet is
    // done with: a request left standing would open it again at the
    // session's next change, while the person works on something else.
    // A sheet the host itself dismisses is no longer its dialog by then.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_dialog != dialog)
            return;
        m_dialog = nullptr;
        m_project.reset();
        if (m_model)
            m_model->setPendingProjectSheet(false);
    });
    m_dialog = dialog;
    dialog->installEventFilter(this);
    dialog->open();
}

void ProjectSheetHost::dismiss()
{
    m_project.reset();
    m_reading = false;
    ++m_reads;
    if (QDialog *dialog = m_dialog.data()) {
        m_dialog = nullptr;
        dialog->close();
    }
}

} // namespace quorl
