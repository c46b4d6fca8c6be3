#pragma once

#include "core/notification_hub.h"
#include "core/time/clock.h"
#include "core/time/date.h"
#include "widgets/layout/queued_call.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace quorl {

class AppModel;
class DocumentOpener;
class ServicesBoard;
class ServicesSection;
class ShownRefreshLoop;
class StartServiceSheet;
class TerminalPane;
class TerminalSession;
class WorkspaceActivityObserver;
struct ServiceRow;

// The Services page of a project window: the services board's rows with
// their Stop and "Open log", the person's own starts, and the project's
// terminals. While on screen it refreshes its board at once, then 2 s after
// each refresh ends, and on every "quorl.servicesChanged".
class WorkspaceProcesses final : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration refreshPeriod = std::chrono::seconds(2);

    WorkspaceProcesses(AppModel &model, DocumentOpener &documents, QWidget *parent = nullptr);
    ~WorkspaceProcesses() override;

    ServicesBoard &board() const { return *m_board; }
    // The terminals listed: the project's own, then the person's services'.
    std::vector<std::shared_ptr<TerminalSession>> terminals() const;
    const QUuid &selectedTerminal() const { return m_terminalID; }
    void selectTerminal(const QUuid &id);

    // The sheet while it is shown.
    StartServiceSheet *startSheet() const;
    void startYourOwn();
    void newTerminal();
    void openLog(const ServiceRow &row);
    // Where a service's log may be opened from: the project folder, its
    // live environments' worktrees and the logs folder beside the record.
    std::vector<std::filesystem::path> logFolders() const;
    WorkspaceActivityObserver &activity() const { return *m_activity; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> refreshOnce(QPointer<WorkspaceProcesses> self);
    void redraw();
    void redrawTerminals();
    void showNewLines();

    AppModel &m_model;
    DocumentOpener &m_documents;
    std::unique_ptr<ServicesBoard> m_board;
    WorkspaceActivityObserver *m_activity;
    ServicesSection *m_services = nullptr;
    QWidget *m_terminalList = nullptr;
    QWidget *m_terminalDetail = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    QVBoxLayout *m_detailColumn = nullptr;
    QPointer<StartServiceSheet> m_sheet;
    QPointer<TerminalPane> m_pane;
    QUuid m_terminalID;
    Date m_now;
    bool m_onScreen = false;
    // Models announce a change before they make it.
    QueuedCall m_redrawSoon{*this, [this] { redraw(); }};
    std::unique_ptr<ShownRefreshLoop> m_refreshLoop;
    NotificationHub::Subscription m_servicesChanged;
    std::vector<QMetaObject::Connection> m_terminalWatch;
};

} // namespace quorl
