#include "lifecycle/pages/epics/lifecycle_epics_page.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/lifecycle/work_format.h"
#include "conversations/views/transcript/after_change.h"
#include "core/text/search_fold.h"
#include "lifecycle/engine/queue/epic_queue.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/epics/epics_board.h"
#include "lifecycle/pages/epics/queue_notes.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/work/work_list.h"
#include "lifecycle/views/work/work_peek.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/peeks/popover_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

namespace {

std::string epicsPageFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

QCoro::Task<void> epicsPagePlace(QPointer<AppModel> model, std::vector<QUuid> order,
                                 std::shared_ptr<ProjectStore> store)
{
    std::exception_ptr failure;
    try {
        auto placing = EpicQueue::place(std::move(order), std::move(store));
        co_await std::move(placing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && model)
        model->setIssue(epicsPageFailure(failure));
}

QCoro::Task<void> epicsPageCompose(QPointer<AppModel> model, QPointer<LifecycleEpicsPage> page, std::string title,
                                   std::vector<QUuid> stories)
{
    std::exception_ptr failure;
    std::optional<QUuid> composed;
    try {
        if (!model)
            co_return;
        std::shared_ptr<LifecycleActing> actions = model->actions();
        auto composing = actions->composeEpic(std::move(title), std::move(stories));
        composed = co_await std::move(composing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (model)
            model->setIssue(epicsPageFailure(failure));
        co_return;
    }
    if (page && composed)
        page->openEpic(*composed, EpicSection{EpicSection::Kind::planner, std::nullopt});
}

// A number cell of the history table.
QWidget *epicsHistoryNumber(const std::string &text, const QString &help = {},
                            ThemeColour colour = LifecycleStyle::foreground)
{
    auto *label = new ThemedLabel(QString::fromStdString(text), colour, QuorlTheme::font(12, QFont::Normal, true));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setToolTip(help);
    return label;
}

} // namespace

LifecycleEpicsPage::LifecycleEpicsPage(AppModel &model, Pane pane, QWidget *parent)
    : LifecycleEpicsPage(model, pane, {}, parent)
{
}

LifecycleEpicsPage::LifecycleEpicsPage(AppModel &model, Pane pane, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model),
      m_board(std::make_unique<WorkBoardModel>(model.services().clock, model.services().hub)), m_pane(pane),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("epicsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    m_toolbarRow = &toolbar->row();
    m_newButton = PageBar::action(QStringLiteral("New epic"), QStringLiteral("plus"), [this] { startComposing(); });
    m_newButton->setObjectName(QStringLiteral("newEpic"));
    m_newButton->setToolTip(QStringLiteral("An epic from stories ready to build"));
    m_toolbarRow->addWidget(m_newButton);
    m_toolbarRow->addWidget(PageBar::search(
        QStringLiteral("Search"), {[this] { return m_query; }, [this](QString text) { setQuery(std::move(text)); }},
        searchWidth));
    m_toolbarRow->addStretch(1);
    m_notesIndex = m_toolbarRow->count();
    m_switch = PageBar::segments<Pane>({[this] { return m_pane; }, [this](Pane value) { setPane(value); }},
                                       {{Pane::board, QStringLiteral("Board")}, {Pane::history, QStringLiteral("History")}});
    m_switch->setObjectName(QStringLiteral("epicsPane"));
    m_toolbarRow->addWidget(m_switch);
    m_toolbarRow->addWidget(new ProjectManagerCommand(
        QStringLiteral("Review"), QStringLiteral("Review Epics: does the queue still fit main?"), false));
    column->addWidget(toolbar);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 1);

    m_peek = new WorkPeek(this, true, [this] { closeEpic(); }, m_services.motion);
    connect(&m_board->loading(), &LifecycleLoading::published, this, [this] { published(); });
    connect(&WorkRoute::shared(), &WorkRoute::epicChanged, this, [this] {
        if (isVisible())
            follow();
    });
    refreshAfterChanges(model, *this, [this] {
        if (isVisible())
            keepCurrent();
        watchQueue();
        decidePeek();
    });
    watchQueue();
    rebuildContent();
}

LifecycleEpicsPage::~LifecycleEpicsPage()
{
    m_board->hidden();
}

EpicSection LifecycleEpicsPage::opensAt(const EpicEntry &epic)
{
    if (epic.pickedUpAt)
        return {EpicSection::Kind::coordinator, std::nullopt};
    if (!epic.planHash && epic.plannedHere)
        return {EpicSection::Kind::planner, std::nullopt};
    return {EpicSection::Kind::plan, std::nullopt};
}

bool LifecycleEpicsPage::matches(const EpicEntry &epic) const
{
    return foldedContains(epic.title, m_query);
}

void LifecycleEpicsPage::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuildContent();
}

void LifecycleEpicsPage::setPane(Pane pane)
{
    if (pane == m_pane)
        return;
    m_pane = pane;
    rebuildContent();
}

void LifecycleEpicsPage::reorder(const QUuid &moved, const std::optional<QUuid> &before)
{
    if (!m_model)
        return;
    std::shared_ptr<ProjectStore> store = m_model->record();
    const WorkSnapshot *snapshot = m_board->snapshot();
    if (!store || !snapshot)
        return;
    // The whole queue, not only what the search shows, so hidden epics
    // keep their places.
    std::vector<QUuid> queue;
    for (const EpicEntry *epic : snapshot->queuedEntries())
        queue.push_back(epic->id);
    std::optional<std::vector<QUuid>> order = EpicQueue::reordered(queue, moved, before);
    if (!order)
        return;
    // The store runs one job at a time and each order is one transaction,
    // so drops in quick succession are written one after the other.
    startDetached(epicsPagePlace(m_model, std::move(*order), std::move(store)));
}

void LifecycleEpicsPage::openEpic(const QUuid &epic, EpicSection section)
{
    m_section = std::move(section);
    m_open = epic;
    decidePeek();
}

void LifecycleEpicsPage::closeEpic()
{
    m_open.reset();
    decidePeek();
}

void LifecycleEpicsPage::decidePeek()
{
    if (!m_model)
        return;
    const WorkSnapshot *snapshot = m_board->snapshot();
    // Only while the record is open and the board has a snapshot.
    if (!m_open || !m_services.epicCard || !m_model->record() || !snapshot) {
        if (m_peek->card())
            m_peek->setCard(nullptr);
        m_card = nullptr;
        m_cardFor.reset();
        return;
    }
    if (m_card && m_cardFor == m_open) {
        // Redrawn only for a new snapshot, not for every change of the session.
        if (m_cardPublication != m_board->loading().valueChanges())
            if (auto *card = dynamic_cast<SnapshotCard *>(m_card.data()))
                card->setSnapshot(m_board->sharedSnapshot());
        m_cardPublication = m_board->loading().valueChanges();
        return;
    }
    EpicPeekRequest request;
    request.store = m_model->record();
    request.snapshot = m_board->sharedSnapshot();
    request.epic = *m_open;
    request.section = m_section;
    request.sectionChanged = [this](const EpicSection &section) { m_section = section; };
    if (canPopOut())
        request.popOut = [this] { popOut(); };
    request.close = [this] { closeEpic(); };
    m_card = m_services.epicCard(*m_model, std::move(request));
    m_cardFor = m_open;
    m_cardPublication = m_board->loading().valueChanges();
    m_peek->setCard(m_card);
}

bool LifecycleEpicsPage::canPopOut() const
{
    return m_services.scenes && m_services.scenes->scene(QStringLiteral("lifecycle-work"));
}

void LifecycleEpicsPage::popOut()
{
    if (!canPopOut() || !m_model || !m_open)
        return;
    WorkPopoutTarget target;
    target.project = m_model->project() ? m_model->project()->string() : std::string();
    target.epic = m_open;
    target.section = m_section;
    m_services.scenes->open(QStringLiteral("lifecycle-work"), windowValue(target));
    closeEpic();
}

void LifecycleEpicsPage::follow()
{
    WorkRoute &route = WorkRoute::shared();
    const std::optional<EpicRoute> taken = route.epic();
    if (!taken)
        return;
    route.setEpic(std::nullopt);
    openEpic(taken->id, taken->section);
}

void LifecycleEpicsPage::startComposing()
{
    if (m_composer) {
        m_composer->close();
        m_composer->deleteLater();
    }
    m_composer = new QFrame(this, Qt::Popup);
    m_composer->setObjectName(QStringLiteral("epicComposer"));
    m_composer->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(m_composer);
    layout->setContentsMargins(0, 0, 0, 0);
    if (std::shared_ptr<const WorkSnapshot> snapshot = m_board->sharedSnapshot()) {
        QPointer<QFrame> composer = m_composer;
        layout->addWidget(new EpicStoryPicker(
            std::nullopt, std::move(snapshot),
            [this](const std::string &title, const std::vector<QUuid> &stories) { compose(title, stories); },
            [composer] {
                if (composer)
                    composer->close();
            }));
    }
    showPopoverUnder(*m_composer, *m_newButton, 4);
}

void LifecycleEpicsPage::compose(const std::string &title, const std::vector<QUuid> &stories)
{
    if (m_composer)
        m_composer->close();
    startDetached(epicsPageCompose(m_model, this, title, stories));
}

void LifecycleEpicsPage::keepCurrent()
{
    // Shown again over the record it keeps current, the board goes on as it was.
    if (m_model)
        m_board->shown(m_model->record(), m_model->project());
}

void LifecycleEpicsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepCurrent();
    follow();
}

void LifecycleEpicsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_board->hidden();
}

void LifecycleEpicsPage::published()
{
    if (!m_drawn.news(m_board->loading()))
        return;
    rebuildNotes();
    rebuildContent();
    decidePeek();
}

void LifecycleEpicsPage::watchQueue()
{
    auto *queue = m_model ? dynamic_cast<LifecycleQueue *>(m_model->queue()) : nullptr;
    if (queue == m_watchedQueue && (queue || !m_queueWatch))
        return;
    delete m_queueWatch;
    m_watchedQueue = queue;
    if (queue) {
        m_queueWatch = new QObject(this);
        refreshAfterChanges(*queue, *m_queueWatch, [this] { rebuildNotes(); });
    }
    rebuildNotes();
}

void LifecycleEpicsPage::rebuildNotes()
{
    for (QWidget *note : m_notes)
        delete note;
    m_notes.clear();
    const WorkSnapshot *snapshot = m_board->snapshot();
    int at = m_notesIndex;
    const auto add = [&](QWidget *widget) {
        if (!widget)
            return;
        m_toolbarRow->insertWidget(at++, widget);
        m_notes.push_back(widget);
    };
    if (m_watchedQueue) {
        add(QueueNotes::noteWidget(QueueNotes::queue(QueueReading::of(*m_watchedQueue), snapshot)));
        add(QueueNotes::pauseButton(*m_watchedQueue));
    } else {
        add(QueueNotes::noteWidget(QueueNotes::next(snapshot)));
    }
}

void LifecycleEpicsPage::rebuildContent()
{
    const WorkSnapshot *snapshot = m_board->snapshot();
    // A board on screen takes a new snapshot or search in place, keeping
    // its cards, scroll positions and focus.
    if (m_epicsBoard && m_pane == Pane::board && snapshot && m_model && !m_board->issue()) {
        m_epicsBoard->present(m_board->sharedSnapshot());
        return;
    }
    emptyLayoutLater(*m_content);
    m_epicsBoard = nullptr;
    if (const std::optional<std::string> &issue = m_board->issue()) {
        m_content->addWidget(new LifecycleRecordIssue(QString::fromStdString(*issue)));
        return;
    }
    if (!snapshot || !m_model) {
        // Only the bar shows until the first load lands.
        m_content->addStretch(1);
        return;
    }
    if (m_pane == Pane::history) {
        m_content->addWidget(history(*snapshot));
        return;
    }
    EpicsBoard::Actions actions;
    actions.matches = [this](const EpicEntry &epic) { return matches(epic); };
    actions.open = [this](const EpicEntry &epic) { openEpic(epic.id, opensAt(epic)); };
    actions.reorder = [this](const QUuid &moved, const std::optional<QUuid> &before) { reorder(moved, before); };
    // On screen, the board comes a column a turn rather than holding the
    // window for the whole of it; off screen, a few cards a turn while the
    // person is on another page, and whole once the page is shown.
    m_epicsBoard = new EpicsBoard(*m_model, nullptr, m_board->sharedSnapshot(), std::move(actions), nullptr,
                                  isVisible() ? EpicsBoard::Making::columnByColumn : EpicsBoard::Making::outOfSight);
    m_content->addWidget(m_epicsBoard);
}

QWidget *LifecycleEpicsPage::history(const WorkSnapshot &snapshot)
{
    std::vector<EpicEntry> rows;
    for (EpicEntry &epic : snapshot.epicsIn(EpicColumn::history))
        if (matches(epic))
            rows.push_back(std::move(epic));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    auto *table = new LifecycleTable({{QStringLiteral("Epic"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                      {QStringLiteral("Ready"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                      {QStringLiteral("Stories"), right, false},
                                      {QStringLiteral("Agent time"), right, false},
                                      {QStringLiteral("Tokens"), right, false},
                                      {QStringLiteral("Waiting on you"), right, false}},
                                     true);
    table->setObjectName(QStringLiteral("epicsHistory"));
    LifecycleTable::Rows tableRows;
    tableRows.count = static_cast<int>(rows.size());
    tableRows.id = [rows](int row) { return rows[std::size_t(row)].id.toString(); };
    tableRows.cells = [rows](int row) {
        const EpicEntry &epic = rows[std::size_t(row)];
        QWidget *tokens
            = epic.tokens < 1
                  ? epicsHistoryNumber("\u2014", QStringLiteral("No turn of this epic's conversations was counted"),
                                       LifecycleStyle::mutedForeground)
                  : epicsHistoryNumber(
                        WorkFormat::tokenCount(epic.tokens),
                        QStringLiteral("Agent time and tokens are summed from the epic's stories and its own "
                                       "conversations. Tokens count what the provider handled: sent, generated, read "
                                       "from and written to the prompt cache. Quorl keeps no cost figure: a "
                                       "subscription makes one meaningless."));
        return std::vector<QWidget *>{
            new TableTitle(QString::fromStdString(epic.title), std::nullopt, QFont::Medium),
            new TableSecondary(epic.readyAt ? QString::fromStdString(WorkFormat::date(*epic.readyAt)) : QString(),
                               std::nullopt),
            epicsHistoryNumber(std::to_string(epic.stories.size())),
            epicsHistoryNumber(WorkFormat::duration(epic.agentSeconds)),
            tokens,
            epicsHistoryNumber(WorkFormat::duration(epic.waitingSeconds)),
        };
    };
    tableRows.select = [this, rows](int row) {
        openEpic(rows[std::size_t(row)].id, EpicSection{EpicSection::Kind::retro, std::nullopt});
    };
    tableRows.name = [rows](int row) { return QString::fromStdString(rows[std::size_t(row)].title); };
    table->setRows(std::move(tableRows));
    const std::string caption = WorkFormat::count(static_cast<std::int64_t>(rows.size()), "epic") + " done";
    return new WorkList(QString::fromStdString(caption), table);
}

void LifecycleEpicsPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
