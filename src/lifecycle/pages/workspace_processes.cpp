#include "lifecycle/pages/workspace_processes.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "lifecycle/engine/snapshot/services_board.h"
#include "lifecycle/pages/services_section.h"
#include "lifecycle/pages/start_service_sheet.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/desktop/document_opener.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/plain_message_box.h"
#include "record/project_store.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_pane.h"
#include "workspace_kit/page_bar.h"
#include "workspace_kit/shown_refresh_loop.h"
#include "workspace_kit/workspace_activity_observer.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <set>

namespace quorl {

namespace {

const char *const servicesChanged = "quorl.servicesChanged";
const char *const reviewRequest = "Review Services: is anything running that should have stopped, and does every "
                                  "service an agent runs show here with its port?";

// One line of the terminal list: the terminal symbol, its title and a dot,
// green while it runs, on the header colour while it is the one shown.
class TerminalLine final : public QPushButton {
public:
    TerminalLine(const TerminalSession &terminal, bool selected, QWidget *parent)
        : QPushButton(parent), m_running(terminal.running()), m_selected(selected)
    {
        setObjectName(QStringLiteral("terminal:") + QString::fromStdString(terminal.title()));
        // Its labels only show: a screen reader hears the terminal's title.
        setAssistiveName(*this, QString::fromStdString(terminal.title()));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(6);
        auto *symbol = new SymbolView(QStringLiteral("terminal"), 13, LifecycleStyle::foreground, this);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *title = new ThemedLabel(QString::fromStdString(terminal.title()), LifecycleStyle::foreground,
                                      QuorlTheme::font(13), this);
        // Level with the title's first line, however many lines it takes.
        symbol->setFixedHeight(title->fontMetrics().lineSpacing());
        row->addWidget(symbol, 0, Qt::AlignTop);
        title->setWordWrap(true);
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title, 1);
        row->addSpacing(10);
        setMinimumHeight(title->fontMetrics().lineSpacing() + 16);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QuorlTheme::header.in(palette()));
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_running ? LifecycleStyle::success.in(palette())
                                   : LifecycleStyle::mutedForeground.in(palette()));
        painter.drawEllipse(QRectF(width() - 8 - 6, height() / 2.0 - 3, 6, 6));
    }

private:
    bool m_running;
    bool m_selected;
};

QLabel *muted(const QString &text, double size, QWidget *parent)
{
    return new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(size), parent);
}

} // namespace

WorkspaceProcesses::WorkspaceProcesses(AppModel &model, DocumentOpener &documents, QWidget *parent)
    : QWidget(parent), m_model(model), m_documents(documents), m_board(std::make_unique<ServicesBoard>()),
      m_activity(new WorkspaceActivityObserver(this)), m_now(model.services().clock.now()),
      m_refreshLoop(std::make_unique<ShownRefreshLoop>(model.services().clock, refreshPeriod,
                                                       [this](std::function<bool()>) {
                                                           // The uptimes move on with each round.
                                                           m_now = m_model.services().clock.now();
                                                           redraw();
                                                           return refreshOnce(QPointer<WorkspaceProcesses>(this));
                                                       }))
{
    setObjectName(QStringLiteral("processes"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolbar = new LifecycleToolbar(this);
    QHBoxLayout *bar = &toolbar->row();
    bar->addWidget(PageBar::action(QStringLiteral("Start your own…"), QStringLiteral("play"), [this] { startYourOwn(); },
                                   toolbar));
    bar->addWidget(PageBar::action(QStringLiteral("New terminal"), QStringLiteral("terminal"), [this] { newTerminal(); },
                                   toolbar));
    bar->addStretch(1);
    auto *review = new ProjectManagerCommand(QStringLiteral("Review"), QString::fromUtf8(reviewRequest), false, toolbar);
    review->setObjectName(QStringLiteral("review"));
    bar->addWidget(review);
    column->addWidget(toolbar);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    ServicesSection::Actions actions;
    actions.stop = [this](const ServiceRow &row) { startDetached(m_board->stop(row, m_model)); };
    actions.openLog = [this](const ServiceRow &row) { openLog(row); };
    actions.logOffered = [this](const ServiceRow &row) {
        return m_model.record() && row.logPath && !serviceLogRefusal(*row.logPath, logFolders());
    };
    m_services = new ServicesSection(std::move(actions));
    auto *scroll = new QScrollArea(split);
    passTabThrough(*scroll, QStringLiteral("Services"));
    scroll->setWidget(m_services);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(160);
    split->addWidget(scroll);

    auto *terminals = new QSplitter(Qt::Horizontal, split);
    terminals->setChildrenCollapsible(false);
    terminals->setMinimumHeight(120);
    auto *listScroll = new QScrollArea(terminals);
    passTabThrough(*listScroll, QStringLiteral("Terminals"));
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setMinimumWidth(200);
    listScroll->setMaximumWidth(320);
    m_terminalList = new QWidget;
    m_terminalList->setObjectName(QStringLiteral("terminalList"));
    m_listColumn = new QVBoxLayout(m_terminalList);
    m_listColumn->setContentsMargins(14, 14, 14, 14);
    m_listColumn->setSpacing(6);
    listScroll->setWidget(m_terminalList);
    terminals->addWidget(listScroll);
    m_terminalDetail = new QWidget(terminals);
    m_terminalDetail->setObjectName(QStringLiteral("terminalDetail"));
    m_detailColumn = new QVBoxLayout(m_terminalDetail);
    m_detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailColumn->setSpacing(0);
    terminals->addWidget(m_terminalDetail);
    terminals->setStretchFactor(1, 1);
    terminals->setSizes({240, 600});
    split->addWidget(terminals);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Shared three to two from the start: the table's own height would
    // otherwise leave the terminals their minimum, a few lines of output.
    split->setSizes({3, 2});
    column->addWidget(split, 1);

    connect(m_board.get(), &ObservableModel::willChange, this, [this] { m_redrawSoon.request(); });
    connect(&m_model, &ObservableModel::willChange, this, [this] { m_redrawSoon.request(); });
    connect(m_activity, &ObservableModel::willChange, this, [this] { m_redrawSoon.request(); });
    redraw();
}

std::vector<std::filesystem::path> WorkspaceProcesses::logFolders() const
{
    std::vector<std::filesystem::path> folders;
    if (m_model.project())
        folders.push_back(*m_model.project());
    for (const std::string &folder : m_board->environmentFolders())
        folders.emplace_back(folder);
    if (m_model.record())
        folders.push_back(m_model.record()->url().parent_path() / "logs");
    return folders;
}

WorkspaceProcesses::~WorkspaceProcesses()
{
    m_servicesChanged.cancel();
}

std::vector<std::shared_ptr<TerminalSession>> WorkspaceProcesses::terminals() const
{
    std::vector<std::shared_ptr<TerminalSession>> listed;
    std::set<QUuid> seen;
    for (auto list : {m_model.workspaceTerminals(), m_board->ownTerminals()})
        for (const auto &terminal : list)
            if (terminal && seen.insert(terminal->id()).second)
                listed.push_back(terminal);
    return listed;
}

void WorkspaceProcesses::selectTerminal(const QUuid &id)
{
    m_terminalID = id;
    redrawTerminals();
}

void WorkspaceProcesses::startYourOwn()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    QPointer<ServicesBoard> board(m_board.get());
    QPointer<AppModel> model(&m_model);
    m_sheet = new StartServiceSheet(
        m_model.project(),
        [board, model](StartServiceForm &form) -> QCoro::Task<bool> {
            if (!board || !model)
                return []() -> QCoro::Task<bool> { co_return false; }();
            return form.start(*board, *model);
        },
        this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->open();
}

void WorkspaceProcesses::newTerminal()
{
    m_model.startTerminal();
    m_terminalID = m_model.terminal() ? m_model.terminal()->id() : QUuid();
    // The terminal shows here, not in the window's own panel.
    m_model.setShowTerminal(false);
    redrawTerminals();
    // The new shell takes the keyboard, so nothing typed next is lost.
    if (m_pane)
        m_pane->setFocus(Qt::OtherFocusReason);
}

void WorkspaceProcesses::openLog(const ServiceRow &row)
{
    if (!row.logPath)
        return;
    std::optional<std::string> refusal;
    if (!m_model.record())
        refusal = "This project's record is not open.";
    else
        refusal = serviceLogRefusal(*row.logPath, logFolders());
    if (refusal) {
        PlainMessageBox box(QMessageBox::Warning, QStringLiteral("Quorl could not open the log"),
                            QString::fromStdString(*refusal), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    m_documents.openLog(QUrl::fromLocalFile(QString::fromStdString(*row.logPath)));
}

StartServiceSheet *WorkspaceProcesses::startSheet() const
{
    return m_sheet;
}

void WorkspaceProcesses::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_onScreen)
        return;
    m_onScreen = true;
    m_activity->observe(m_model);
    m_servicesChanged = m_model.services().hub.subscribe(servicesChanged, [this](QObject *) {
        // Its own refresh: the loop's timing stays as it is.
        startDetached(refreshOnce(QPointer<WorkspaceProcesses>(this)));
    });
    m_refreshLoop->start();
}

void WorkspaceProcesses::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
    m_refreshLoop->stop();
    m_servicesChanged.cancel();
}

QCoro::Task<void> WorkspaceProcesses::refreshOnce(QPointer<WorkspaceProcesses> self)
{
    if (!self)
        co_return;
    auto refreshed = self->m_board->refresh(self->m_model);
    co_await std::move(refreshed);
}

void WorkspaceProcesses::redraw()
{
    // A terminal or conversation that came or went since is watched from
    // now on; on screen only, as the refresh loop's first step observes.
    if (m_onScreen)
        m_activity->follow(m_model);
    m_services->show(m_board->rows(), m_board->error(), m_now, m_model.projectPalette().background);
    redrawTerminals();
}

void WorkspaceProcesses::redrawTerminals()
{
    for (const auto &connection : m_terminalWatch)
        disconnect(connection);
    m_terminalWatch.clear();
    emptyLayout(*m_listColumn);
    // The pane stays while its terminal stays selected: a new pane would
    // replay the whole of the terminal's output.
    while (QLayoutItem *item = m_detailColumn->takeAt(0)) {
        if (item->widget() != m_pane)
            delete item->widget();
        delete item;
    }

    auto *heading = new ThemedLabel(QStringLiteral("TERMINALS"), LifecycleStyle::mutedForeground,
                                    QuorlTheme::font(12, QFont::DemiBold), m_terminalList);
    m_listColumn->addWidget(heading);
    const std::vector<std::shared_ptr<TerminalSession>> listed = terminals();
    std::shared_ptr<TerminalSession> selected;
    for (const auto &terminal : listed) {
        const bool isSelected = !m_terminalID.isNull() && terminal->id() == m_terminalID;
        if (isSelected && !selected)
            selected = terminal;
        auto *line = new TerminalLine(*terminal, isSelected, m_terminalList);
        const QUuid id = terminal->id();
        connect(line, &QPushButton::clicked, this, [this, id] { selectTerminal(id); });
        m_listColumn->addWidget(line);
        m_terminalWatch.push_back(
            connect(terminal.get(), &TerminalSession::changed, this, [this] { m_redrawSoon.request(); }));
    }
    if (listed.empty()) {
        QLabel *none = muted(QStringLiteral("No open terminals"), 13, m_terminalList);
        none->setObjectName(QStringLiteral("noTerminals"));
        m_listColumn->addWidget(none);
    }
    m_listColumn->addStretch(1);

    showNewLines();
    if (m_pane && (!selected || m_pane->session() != selected))
        delete m_pane;
    if (!selected) {
        QLabel *placeholder = muted(QStringLiteral("Select a terminal to see it here."), 13, m_terminalDetail);
        placeholder->setObjectName(QStringLiteral("terminalPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        m_detailColumn->addWidget(placeholder, 1);
        showNewLines();
        return;
    }
    auto *toolbar = new LifecycleToolbar(m_terminalDetail);
    toolbar->setObjectName(QStringLiteral("terminalToolbar"));
    QHBoxLayout *bar = &toolbar->row();
    bar->addWidget(new ThemedLabel(QString::fromStdString(selected->title()), LifecycleStyle::foreground,
                                   QuorlTheme::font(12, QFont::Medium), toolbar));
    bar->addStretch(1);
    const std::weak_ptr<TerminalSession> chosen = selected;
    bar->addWidget(PageBar::action(QStringLiteral("Open in Window"), QStringLiteral("arrow.up.right.square"),
                                   [this, chosen] {
                                       if (const auto terminal = chosen.lock()) {
                                           m_model.setTerminal(terminal);
                                           m_model.popOutTerminal();
                                       }
                                   },
                                   toolbar));
    QWidget *stop = PageBar::action(QStringLiteral("Stop"), QStringLiteral("stop"),
                                    [chosen] {
                                        if (const auto terminal = chosen.lock())
                                            terminal->stop();
                                    },
                                    toolbar);
    stop->setObjectName(QStringLiteral("stopTerminal"));
    stop->setEnabled(selected->running());
    bar->addWidget(stop);
    m_detailColumn->addWidget(toolbar);
    if (!m_pane)
        m_pane = new TerminalPane(selected, m_terminalDetail);
    m_detailColumn->addWidget(m_pane, 1);
    showNewLines();
}

void WorkspaceProcesses::showNewLines()
{
    // A layout shows what it is given one event-loop turn later, after the
    // emptied list has been painted: shown now, the 2-second redraw does
    // not flicker.
    if (!isVisible())
        return;
    for (QLayout *layout : {static_cast<QLayout *>(m_listColumn), static_cast<QLayout *>(m_detailColumn)})
        for (int index = 0; index < layout->count(); ++index)
            if (QWidget *widget = layout->itemAt(index)->widget())
                widget->setVisible(true);
}

} // namespace quorl
