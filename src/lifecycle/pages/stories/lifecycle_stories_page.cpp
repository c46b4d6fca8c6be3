#include "lifecycle/pages/stories/lifecycle_stories_page.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/lifecycle/lifecycle_time.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/stories/stories_nothing_yet.h"
#include "lifecycle/views/bars/priority_bars.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/work/work_list.h"
#include "lifecycle/views/work/work_peek.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "widgets/cards/status_pill.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/elided_label.h"
#include "workspace_kit/binding.h"
#include "workspace_kit/page_bar.h"

#include <QHash>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

const QString storiesWorkScene = QStringLiteral("lifecycle-work");

// The priority bars, which draw at their left, as wide as the column's
// cells so every row's bars line up.
QWidget *storiesPriorityCell(ItemPriority priority)
{
    auto *bars = new PriorityBars(priority);
    bars->setFixedSize(int(std::ceil(62.4)), 11);
    return bars;
}

QWidget *storiesStageCell(const StoryEntry &story)
{
    if (story.column == StoryColumn::unallocated)
        return story.held ? new StatusPill(QStringLiteral("Held"), StatusTone::you, false)
                          : new StatusPill(QStringLiteral("Ready"), StatusTone::plain, false);
    return new StageBar(story.segments, StageBarForm::short_, false, story.parts(), story.notStarted());
}

QWidget *storiesWaitingCell(const StoryEntry &story)
{
    if (!story.chip)
        return new TableSecondary(QString(), std::nullopt);
    const std::optional<QString> surface
        = story.chip->surface ? std::optional<QString>(QString::fromStdString(*story.chip->surface)) : std::nullopt;
    return new InputChip(story.chip->kind, surface, true, std::nullopt, false, std::nullopt);
}

QWidget *storiesText(const std::string &text)
{
    return new TableSecondary(QString::fromStdString(text), std::nullopt);
}

// A list's rows, in place in the snapshot that holds them.
struct StoriesShown {
    std::shared_ptr<const WorkSnapshot> snapshot;
    std::vector<const StoryEntry *> rows;

    const StoryEntry &at(int row) const { return *rows[std::size_t(row)]; }
};

} // namespace

LifecycleStoriesPage::LifecycleStoriesPage(AppModel &model, Pane pane, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(std::move(services)),
      m_board(std::make_unique<WorkBoardModel>(model.services().clock, model.services().hub)), m_pane(pane)
{
    setObjectName(QStringLiteral("storiesPage"));
    if (m_services.defaults)
        m_grouping = grouping(m_services.defaults->value(QString::fromLatin1(groupingKey)).toString().toStdString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    m_toolbarRow = &toolbar->row();
    m_toolbarRow->addWidget(PageBar::search(
        QStringLiteral("Search"), {[this] { return m_query; }, [this](QString text) { setQuery(std::move(text)); }},
        searchWidth));
    m_groupingChoice = PageBar::choice(
        Binding<Grouping>{[this] { return m_grouping; }, [this](Grouping value) { setGrouping(value); }},
        PageBar::Options<Grouping>{{Grouping::none, QStringLiteral("No grouping")},
                                   {Grouping::priority, QStringLiteral("Group by priority")},
                                   {Grouping::status, QStringLiteral("Group by status")}});
    m_groupingChoice->setObjectName(QStringLiteral("storiesGrouping"));
    m_toolbarRow->addWidget(m_groupingChoice);
    m_toolbarRow->addStretch(1);
    m_noteIndex = m_toolbarRow->count();
    m_switch = PageBar::segments<Pane>({[this] { return m_pane; }, [this](Pane value) { setPane(value); }},
                                       {{Pane::ready, QStringLiteral("Ready")}, {Pane::history, QStringLiteral("History")}});
    m_switch->setObjectName(QStringLiteral("storiesPane"));
    m_toolbarRow->addWidget(m_switch);
    m_toolbarRow->addWidget(
        new ProjectManagerCommand(QStringLiteral("Review"), QString::fromLatin1(reviewRequest), false));
    column->addWidget(toolbar);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 1);

    m_narrowPeek = new WorkPeek(this, false, [this] { setOpen(std::nullopt); }, m_services.motion);
    m_widePeek = new WorkPeek(this, true, [this] { setOpen(std::nullopt); }, m_services.motion);
    connect(&m_board->loading(), &LifecycleLoading::published, this, [this] {
        if (!m_drawn.news(m_board->loading()))
            return;
        published();
    });
    connect(&WorkRoute::shared(), &WorkRoute::storyChanged, this, [this] {
        if (isVisible())
            follow();
    });
    refreshAfterChanges(model, *this, [this] {
        if (isVisible())
            keepCurrent();
        decidePeek();
    });
    m_groupingChoice->setVisible(m_pane == Pane::ready);
    rebuildContent();
}

LifecycleStoriesPage::~LifecycleStoriesPage()
{
    m_board->hidden();
}

void LifecycleStoriesPage::setPane(Pane pane)
{
    if (pane == m_pane)
        return;
    m_pane = pane;
    m_groupingChoice->setVisible(m_pane == Pane::ready);
    m_switch->update();
    rebuildContent();
}

void LifecycleStoriesPage::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuildContent();
}

void LifecycleStoriesPage::setGrouping(Grouping grouping)
{
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    if (m_services.defaults)
        m_services.defaults->setValue(QString::fromLatin1(groupingKey), QString::fromLatin1(rawValue(grouping).data()));
    m_groupingChoice->update();
    rebuildContent();
}

void LifecycleStoriesPage::show(const StoryEntry &story)
{
    if (story.chip && story.chip->kind == InputKind::housekeeping && story.chip->input) {
        setOpen(WorkOpen{WorkOpen::Kind::input, *story.chip->input, {}});
        return;
    }
    setOpen(WorkOpen{WorkOpen::Kind::story, story.id, {}});
}

void LifecycleStoriesPage::setOpen(std::optional<WorkOpen> open)
{
    m_open = std::move(open);
    decidePeek();
}

void LifecycleStoriesPage::follow()
{
    WorkRoute &route = WorkRoute::shared();
    const std::optional<QUuid> story = route.story();
    if (!story)
        return;
    route.setStory(std::nullopt);
    setOpen(WorkOpen{WorkOpen::Kind::story, *story, {}});
}

void LifecycleStoriesPage::openPlanning()
{
    // A refused switch says why itself.
    if (m_model)
        m_model->navigate(WorkspaceSection::planning);
}

void LifecycleStoriesPage::dropCard()
{
    if (m_narrowPeek->card())
        m_narrowPeek->setCard(nullptr);
    if (m_widePeek->card())
        m_widePeek->setCard(nullptr);
    m_card = nullptr;
    m_cardFor.reset();
}

void LifecycleStoriesPage::decidePeek()
{
    if (!m_model)
        return;
    const WorkSnapshot *snapshot = m_board->snapshot();
    // Only while the record is open and the board has a snapshot.
    if (!m_open || !m_model->record() || !snapshot) {
        dropCard();
        return;
    }
    const StoryEntry *story = nullptr;
    if (m_open->kind == WorkOpen::Kind::story) {
        const auto found = std::find_if(snapshot->stories.begin(), snapshot->stories.end(),
                                        [this](const StoryEntry &entry) { return entry.id == m_open->id; });
        // A story that left the snapshot takes its peek along; `open` stays.
        if (found == snapshot->stories.end()) {
            dropCard();
            return;
        }
        story = &*found;
    }
    if (m_card && m_cardFor == m_open) {
        // Redrawn only for a new snapshot, not for every change of the session.
        if (m_cardPublication != m_board->loading().valueChanges()) {
            if (auto *card = dynamic_cast<StorySnapshotCard *>(m_card.data()); card && story)
                card->setSnapshot(m_board->sharedSnapshot(), *story);
            else if (auto *epic = dynamic_cast<SnapshotCard *>(m_card.data()))
                epic->setSnapshot(m_board->sharedSnapshot());
        }
        m_cardPublication = m_board->loading().valueChanges();
        return;
    }
    dropCard();
    QWidget *card = makeCard(m_board->sharedSnapshot());
    if (!card)
        return;
    m_card = card;
    m_cardFor = m_open;
    m_cardPublication = m_board->loading().valueChanges();
    (m_open->kind == WorkOpen::Kind::epic ? m_widePeek : m_narrowPeek)->setCard(card);
}

QWidget *LifecycleStoriesPage::makeCard(const std::shared_ptr<const WorkSnapshot> &snapshot)
{
    const auto close = [this] { setOpen(std::nullopt); };
    switch (m_open->kind) {
    case WorkOpen::Kind::story: {
        if (!m_services.storyCard)
            return nullptr;
        const auto found = std::find_if(snapshot->stories.begin(), snapshot->stories.end(),
            [this](const StoryEntry &entry) { return entry.id == m_open->id; });
        StoryPeekRequest request{m_model->record(), snapshot, *found, {}, {}, close};
        if (canPopOut())
            request.popOut = [this, id = found->id] { popOutStory(id); };
        if (const std::optional<QUuid> epic = found->epicID)
            request.openEpic = [this, epic = *epic, id = found->id] {
                m_section = EpicSection::storySection(id);
                setOpen(WorkOpen{WorkOpen::Kind::epic, epic, m_section});
            };
        return m_services.storyCard(*m_model, std::move(request));
    }
    case WorkOpen::Kind::input:
        if (!m_services.inputCard)
            return nullptr;
        return m_services.inputCard(*m_model, m_model->record(), m_open->id, close);
    case WorkOpen::Kind::epic: {
        if (!m_services.epicCard)
            return nullptr;
        // The page's section decides, not the one the request carried.
        EpicPeekRequest request;
        request.store = m_model->record();
        request.snapshot = snapshot;
        request.epic = m_open->id;
        request.section = m_section;
        request.sectionChanged = [this](const EpicSection &section) { m_section = section; };
        if (canPopOut())
            request.popOut = [this, id = m_open->id] { popOutEpic(id); };
        request.close = close;
        return m_services.epicCard(*m_model, std::move(request));
    }
    }
    return nullptr;
}

bool LifecycleStoriesPage::canPopOut() const
{
    return m_services.scenes && m_services.scenes->scene(storiesWorkScene);
}

void LifecycleStoriesPage::popOutStory(const QUuid &story)
{
    if (!canPopOut() || !m_model)
        return;
    WorkPopoutTarget target;
    target.project = m_model->project() ? m_model->project()->string() : std::string();
    target.story = story;
    m_services.scenes->open(storiesWorkScene, windowValue(target));
    setOpen(std::nullopt);
}

void LifecycleStoriesPage::popOutEpic(const QUuid &epic)
{
    if (!canPopOut() || !m_model)
        return;
    WorkPopoutTarget target;
    target.project = m_model->project() ? m_model->project()->string() : std::string();
    target.epic = epic;
    target.section = m_section;
    m_services.scenes->open(storiesWorkScene, windowValue(target));
    setOpen(std::nullopt);
}

void LifecycleStoriesPage::keepCurrent()
{
    // Shown again over the record it keeps current, the board goes on as it was.
    if (m_model)
        m_board->shown(m_model->record(), m_model->project());
}

void LifecycleStoriesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepCurrent();
    follow();
}

void LifecycleStoriesPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_board->hidden();
}

void LifecycleStoriesPage::published()
{
    rebuildNote();
    rebuildContent();
    decidePeek();
}

void LifecycleStoriesPage::rebuildNote()
{
    delete m_note;
    m_note = nullptr;
    const WorkSnapshot *snapshot = m_board->snapshot();
    if (!snapshot)
        return;
    const std::optional<std::string> note = snapshot->tonightNote();
    if (!note)
        return;
    std::string help = "Tonight's batch: ";
    bool first = true;
    for (const StoryEntry *story : snapshot->tonightEntries()) {
        help += (first ? "" : "; ") + story->title;
        first = false;
    }
    m_note = PageBar::note(QStringLiteral("moon"), QString::fromStdString(*note), QString::fromStdString(help));
    m_note->setObjectName(QStringLiteral("storiesTonight"));
    m_toolbarRow->insertWidget(m_noteIndex, m_note);
}

void LifecycleStoriesPage::rebuildContent()
{
    const WorkSnapshot *listed = m_board->issue() || !m_model || m_pane != Pane::ready ? nullptr : m_board->snapshot();
    // Taken once per snapshot: a search only filters them.
    if (listed && m_outsideOf != m_board->loading().valueChanges()) {
        // The entries are read where the snapshot keeps them: copying every
        // story of no epic took as long as making the rows that show.
        std::shared_ptr<const WorkSnapshot> held = m_board->sharedSnapshot();
        std::vector<const StoryEntry *> next = held->outsideEpicEntries();
        QHash<QUuid, const StoryEntry *> before;
        before.reserve(qsizetype(m_outside.size()));
        for (const StoryEntry *story : m_outside)
            before.insert(story->id, story);
        // A story that shows as it did keeps its rows.
        QHash<QUuid, std::int64_t> since;
        since.reserve(qsizetype(next.size()));
        for (const StoryEntry *story : next) {
            const StoryEntry *was = before.value(story->id);
            const bool same = was && (was == story || *was == *story);
            since.insert(story->id, same ? m_shownSince.value(story->id) : m_board->loading().valueChanges());
        }
        m_outside = std::move(next);
        m_outsideSnapshot = std::move(held);
        m_outsideFolded.clear();
        m_shownSince = std::move(since);
        m_outsideOf = m_board->loading().valueChanges();
    }
    const bool noneOutside = !listed || m_outside.empty();
    if (listed && m_readyList && m_readyTable && !(m_query.isEmpty() && noneOutside)) {
        fillReady(*listed);
        return;
    }
    emptyLayoutLater(*m_content);
    m_readyList = nullptr;
    m_readyTable = nullptr;
    if (const std::optional<std::string> &issue = m_board->issue()) {
        m_content->addWidget(new LifecycleRecordIssue(QString::fromStdString(*issue)));
        return;
    }
    const WorkSnapshot *snapshot = m_board->snapshot();
    if (!snapshot || !m_model) {
        // Only the bar shows until the first load lands.
        m_content->addStretch(1);
        return;
    }
    if (m_pane == Pane::history) {
        m_content->addWidget(historyList(*snapshot));
        return;
    }
    if (m_query.isEmpty() && noneOutside) {
        m_content->addWidget(new StoriesNothingYet([this] { openPlanning(); }));
        return;
    }
    m_content->addWidget(readyList(*snapshot));
}

QWidget *LifecycleStoriesPage::readyList(const WorkSnapshot &snapshot)
{
    const auto leading = Qt::AlignLeft | Qt::AlignVCenter;
    auto *table = new LifecycleTable({{QStringLiteral("Priority"), leading, false},
                                      {QStringLiteral("Story"), leading, true},
                                      {QStringLiteral("Parts"), leading, false},
                                      {QStringLiteral("Stage"), leading, false},
                                      {QStringLiteral("Waiting on"), leading, false},
                                      {QStringLiteral("Age"), Qt::AlignRight | Qt::AlignVCenter, false}},
                                     true);
    table->setObjectName(QStringLiteral("storiesReady"));
    m_readyTable = table;
    m_readyList = new WorkList(QString(), table);
    fillReady(snapshot);
    return m_readyList;
}

void LifecycleStoriesPage::fillReady(const WorkSnapshot &snapshot)
{
    // The rows point into the snapshot they hold, which outlives the page's
    // next publication for as long as the table shows them.
    auto shown = std::make_shared<const StoriesShown>(
        StoriesShown{m_outsideSnapshot, readyRows(m_outside, m_outsideFolded, m_query, m_grouping)});
    LifecycleTable::Rows tableRows;
    tableRows.count = static_cast<int>(shown->rows.size());
    tableRows.id = [shown](int row) { return shown->at(row).id.toString(); };
    tableRows.cells = [shown, now = snapshot.now](int row) {
        const StoryEntry &story = shown->at(row);
        return std::vector<QWidget *>{
            storiesPriorityCell(story.priority),
            new TableTitle(QString::fromStdString(story.title), std::nullopt, QFont::Medium),
            storiesText(parts(story)),
            storiesStageCell(story),
            storiesWaitingCell(story),
            storiesText(LifecycleTime::age(story.createdAt, now)),
        };
    };
    tableRows.select = [this, shown](int row) { show(shown->at(row)); };
    tableRows.name = [shown](int row) { return QString::fromStdString(shown->at(row).title); };
    // A story's row shows the same while the story and its age do, so a
    // search or a new snapshot shows again the rows it made before.
    tableRows.key = [shown, since = m_shownSince, now = snapshot.now](int row) {
        const StoryEntry &story = shown->at(row);
        return story.id.toString() + QString::number(since.value(story.id))
             + QString::fromStdString(LifecycleTime::age(story.createdAt, now));
    };
    if (m_grouping != Grouping::none)
        tableRows.group = [shown, grouping = m_grouping](int row) {
            return QString::fromStdString(place(grouping, shown->at(row)).title);
        };
    m_readyTable->setRows(std::move(tableRows));
    m_readyList->caption()->setText(QString::fromStdString(readyCaption(shown->rows)));
}

QWidget *LifecycleStoriesPage::historyList(const WorkSnapshot &snapshot)
{
    // The rows point into the snapshot they hold, as the ready list's do.
    auto shown = std::make_shared<const StoriesShown>(
        StoriesShown{m_board->sharedSnapshot(), historyRows(snapshot, m_query)});
    auto *table = new LifecycleTable({{QStringLiteral("Story"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                      {QStringLiteral("Epic"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                      {QStringLiteral("Reached main"), Qt::AlignRight | Qt::AlignVCenter, false}},
                                     true);
    table->setObjectName(QStringLiteral("storiesHistory"));
    LifecycleTable::Rows tableRows;
    tableRows.count = static_cast<int>(shown->rows.size());
    tableRows.id = [shown](int row) { return shown->at(row).id.toString(); };
    tableRows.cells = [shown, now = snapshot.now](int row) {
        const StoryEntry &story = shown->at(row);
        return std::vector<QWidget *>{
            new TableTitle(QString::fromStdString(story.title), std::nullopt, QFont::Medium),
            storiesText(epicTitle(*shown->snapshot, story)),
            storiesText(reachedMain(story, now)),
        };
    };
    tableRows.select = [this, shown](int row) { show(shown->at(row)); };
    tableRows.name = [shown](int row) { return QString::fromStdString(shown->at(row).title); };
    table->setRows(std::move(tableRows));
    return new WorkList(QString::fromStdString(historyCaption(shown->rows.size(), !m_query.isEmpty())), table);
}

void LifecycleStoriesPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
