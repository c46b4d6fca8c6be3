#include "lifecycle/pages/planning/lifecycle_planning_page.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "core/processes/freed_in_background.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/planner_start.h"
#include "lifecycle/models/planning_items.h"
#include "lifecycle/models/planning_order.h"
#include "lifecycle/pages/planning/item_menu.h"
#include "lifecycle/pages/planning/new_item_popup.h"
#include "lifecycle/pages/planning/planning_table_cells.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/plain_message_box.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/queries/backlog_order.h"
#include "record/types/item.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/binding.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace quorl {
namespace {

constexpr std::string_view planningGroupingWords[] = {"none", "priority", "source", "stage"};

QString planningQuery(const QString &search)
{
    // Line breaks count; only blanks are trimmed.
    return NewItemPopup::trimmedTitle(search);
}

std::string planningFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

// Runs a page's write; its failure becomes the session's issue.
QCoro::Task<void> planningWrite(QPointer<AppModel> model, std::function<QCoro::Task<void>()> write)
{
    std::exception_ptr failure;
    try {
        auto writing = write();
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && model)
        model->setIssue(planningFailure(failure));
}

QString planningDeleteTitle(const std::optional<std::string> &title)
{
    const QString named = title ? QString::fromStdString(*title) : QStringLiteral("this item");
    return QStringLiteral("Delete \u2018") + named + QStringLiteral("\u2019?");
}

QCoro::Task<void> planningApply(std::vector<PlanningPlacement> placements, std::shared_ptr<ProjectStore> store)
{
    auto applying = PlanningOrder::apply(std::move(placements), std::move(store));
    co_await std::move(applying);
}

QCoro::Task<void> planningDelete(QPointer<AppModel> model, QUuid id)
{
    if (!model)
        co_return;
    std::shared_ptr<LifecycleActing> actions = model->actions();
    auto deleting = actions->deleteItem(id);
    co_await std::move(deleting);
}

// The form stays open, with the person's text, until the item is written;
// a failure is said in the form, and "Add item" tries again.
QCoro::Task<void> planningCreate(QPointer<LifecyclePlanningPage> page, QPointer<NewItemPopup> popup,
                                 std::shared_ptr<ProjectStore> store, QString title, QString description,
                                 std::optional<ItemShape> becomes, PrototypeWish prototype)
{
    std::optional<Item> item;
    std::exception_ptr failure;
    try {
        auto creating = PlanningItems::create(title.toStdString(), description.toStdString(), becomes, prototype,
                                              std::move(store));
        item = co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (popup) {
        popup->setWriting(false);
        popup->setError(failure ? std::optional(QString::fromStdString(planningFailure(failure))) : std::nullopt);
        if (!failure)
            popup->hide();
    }
    if (page && item)
        page->open(item->id, std::nullopt);
}

} // namespace

const char *const LifecyclePlanningPage::groupingKey = "lifecyclePlanningGrouping";
const char *const LifecyclePlanningPage::detailScene = "lifecycle-detail";

LifecyclePlanningPage::LifecyclePlanningPage(AppModel &model, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(std::move(services)), m_loader(model.services().clock)
{
    setObjectName(QStringLiteral("planningPage"));
    if (m_services.defaults)
        m_grouping = grouping(m_services.defaults->value(QString::fromLatin1(groupingKey)).toString().toStdString())
                         .value_or(Grouping::none);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    m_toolbarRow = &toolbar->row();
    column->addWidget(toolbar);
    // The toolbar's controls are made before the list, so that Tab reaches
    // them first, as they are read.
    buildToolbar();
    auto *content = new QWidget;
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addWidget(content, 1);

    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Planning"));
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("planningScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearScrollGround(*scroll);
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(int(std::lround(19.2)), int(std::lround(14.4)), int(std::lround(19.2)),
                                   int(std::lround(38.4)));
    listColumn->setSpacing(int(std::lround(9.6)));
    m_caption = new ThemedLabel({}, LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    m_caption->setObjectName(QStringLiteral("planningCaption"));
    listColumn->addWidget(m_caption);
    m_table = new LifecycleTable(planningColumns(), true);
    m_table->setObjectName(QStringLiteral("planningTable"));
    listColumn->addWidget(m_table);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    m_content->addWidget(scroll);

    m_popup = new NewItemPopup([this] { create(); }, this);
    m_popup->hide();
    connect(&m_loader, &LifecycleLoading::published, this, [this] {
        if (!m_drawn.news(m_loader))
            return;
        rebuildScanNote();
        rebuildContent();
    });
    connect(&WorkRoute::shared(), &WorkRoute::itemChanged, this, [this] {
        if (isVisible())
            follow();
    });
    QPointer<AppModel> session(&model);
    m_reload = new ShownReload(
        *this, model, [session] { return session ? session->record() : nullptr; }, model.services().clock,
        model.services().hub, [this] { return reload(); });
    rebuildContent();
}

LifecyclePlanningPage::~LifecyclePlanningPage()
{
    // The reloads call into the loader, which goes before the children do.
    delete m_reload;
    delete m_deleteDialog;
}

std::string_view LifecyclePlanningPage::rawValue(Grouping grouping)
{
    return planningGroupingWords[static_cast<std::size_t>(grouping)];
}

std::optional<LifecyclePlanningPage::Grouping> LifecyclePlanningPage::grouping(std::string_view text)
{
    const auto *found = std::find(std::begin(planningGroupingWords), std::end(planningGroupingWords), text);
    if (found == std::end(planningGroupingWords))
        return std::nullopt;
    return static_cast<Grouping>(found - std::begin(planningGroupingWords));
}

const std::vector<LifecyclePlanningPage::Source> &LifecyclePlanningPage::sources()
{
    static const std::vector<Source> all{{ItemSourceKind::errors, QStringLiteral("Errors")},
                                         {ItemSourceKind::logs, QStringLiteral("Logs")},
                                         {ItemSourceKind::feedback, QStringLiteral("Feedback")},
                                         {ItemSourceKind::person, QStringLiteral("You")},
                                         {ItemSourceKind::story, QStringLiteral("Story")}};
    return all;
}

LifecyclePlanningPage::Place LifecyclePlanningPage::place(Grouping grouping, const PlanningRow &row)
{
    switch (grouping) {
    case Grouping::none:
        break;
    case Grouping::priority:
        return {backlogPlace(row.priority), PlanningBoard::title(row.priority)};
    case Grouping::source: {
        const std::vector<Source> &all = sources();
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const Source &source) { return source.kind == row.sourceKind; });
        return {int(found - all.begin()), found == all.end() ? std::string() : found->label.toStdString()};
    }
    case Grouping::stage: {
        const auto current = std::find_if(row.stage.begin(), row.stage.end(),
                                          [](const PlanningStageSegment &segment) { return segment.isCurrent; });
        if (current != row.stage.end() && current->state != SegmentState::done)
            return {int(current - row.stage.begin()), current->name};
        return {int(row.stage.size()), "Written up"};
    }
    }
    return {0, ""};
}

QString LifecyclePlanningPage::deleteTitle(const std::optional<PlanningRow> &row)
{
    return planningDeleteTitle(row ? std::optional(row->title) : std::nullopt);
}

namespace {

// The record's snapshot with the failed starts of the items' planners, which
// only the running conversations know, taken once the read is back.
QCoro::Task<LoadedPlanning> loadWithStarts(QPointer<AppModel> model, std::shared_ptr<ProjectStore> store, Date now)
{
    auto loading = PlanningSnapshot::load(std::move(store), now);
    PlanningSnapshot snapshot = co_await std::move(loading);
    if (model)
        markStartFailures(snapshot, plannerStartFailures(model));
    co_return LoadedPlanning{sharedFreedInBackground(std::move(snapshot))};
}

} // namespace

bool LoadedPlanning::operator==(const LoadedPlanning &other) const
{
    if (snapshot == other.snapshot)
        return true;
    return snapshot && other.snapshot && *snapshot == *other.snapshot;
}

QCoro::Task<void> LifecyclePlanningPage::reload()
{
    std::shared_ptr<ProjectStore> store = m_model ? m_model->record() : nullptr;
    return m_loader.load(std::move(store), [model = m_model](std::shared_ptr<ProjectStore> from, Date now) {
        return loadWithStarts(model, std::move(from), now);
    });
}

std::vector<PlanningRow> LifecyclePlanningPage::rows() const
{
    const std::optional<LoadedPlanning> &loaded = m_loader.value();
    if (!loaded)
        return {};
    const PlanningSnapshot &snapshot = *loaded->snapshot;
    const QString query = planningQuery(m_search);
    std::optional<ItemSourceKind> kind;
    if (m_source) {
        const std::vector<Source> &all = sources();
        const auto found = std::find_if(all.begin(), all.end(), [&](const Source &s) { return s.label == *m_source; });
        // A label that names no source keeps nothing.
        if (found == all.end())
            return {};
        kind = found->kind;
    }
    std::vector<PlanningRow> kept;
    for (const PlanningRow &row : snapshot.rows) {
        if (!query.isEmpty() && !QString::fromStdString(row.title).contains(query, Qt::CaseInsensitive))
            continue;
        if (kind && row.sourceKind != *kind)
            continue;
        kept.push_back(row);
    }
    if (m_grouping != Grouping::none)
        return TableGroups::ordered(kept, [this](const PlanningRow &row) { return place(m_grouping, row).rank; });
    return kept;
}

std::shared_ptr<const std::vector<PlanningRow>> LifecyclePlanningPage::shownRows() const
{
    const std::optional<LoadedPlanning> &loaded = m_loader.value();
    if (loaded && planningQuery(m_search).isEmpty() && !m_source && m_grouping == Grouping::none)
        return std::shared_ptr<const std::vector<PlanningRow>>(loaded->snapshot, &loaded->snapshot->rows);
    return sharedFreedInBackground(rows());
}

QString LifecyclePlanningPage::caption() const
{
    return captionFor(rows().size());
}

QString LifecyclePlanningPage::captionFor(std::size_t count) const
{
    const std::string_view by = m_grouping == Grouping::none ? "priority" : rawValue(m_grouping);
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(" · by ") + QString::fromLatin1(by.data(), qsizetype(by.size()));
}

void LifecyclePlanningPage::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    rebuildContent();
}

void LifecyclePlanningPage::setSource(std::optional<QString> source)
{
    if (source == m_source)
        return;
    m_source = std::move(source);
    m_sourceFilter->update();
    rebuildContent();
}

void LifecyclePlanningPage::setGrouping(Grouping grouping)
{
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    if (m_services.defaults)
        m_services.defaults->setValue(QString::fromLatin1(groupingKey), QString::fromLatin1(rawValue(grouping).data()));
    m_groupingChoice->update();
    rebuildContent();
}

void LifecyclePlanningPage::follow()
{
    WorkRoute &route = WorkRoute::shared();
    const std::optional<QUuid> item = route.item();
    if (!item)
        return;
    const std::optional<ItemSection> section = route.itemSection();
    route.setItemSection(std::nullopt);
    route.setItem(std::nullopt);
    open(*item, section);
}

void LifecyclePlanningPage::open(const QUuid &id, std::optional<ItemSection> section)
{
    if (!m_model || !m_model->project())
        return;
    if (section)
        ItemSectionRequest::shared().setRequest(ItemSectionRequest::Request{id, *section});
    LifecycleDetailTarget target;
    target.project = m_model->project()->string();
    target.kind = LifecycleDetailTarget::Kind::item;
    target.id = id;
    if (m_services.openDetail) {
        m_services.openDetail(target);
        return;
    }
    const QString scene = QString::fromLatin1(detailScene);
    if (m_services.scenes && m_services.scenes->scene(scene))
        m_services.scenes->open(scene, windowValue(target));
}

ItemMenu LifecyclePlanningPage::menu(const PlanningRow &row)
{
    QPointer<LifecyclePlanningPage> page(this);
    return ItemMenu{row.priority,
                    [page, id = row.id] {
                        if (page)
                            page->open(id, std::nullopt);
                    },
                    [page, id = row.id](ItemPriority priority) {
                        if (page)
                            page->move(id, priority);
                    },
                    [page, row] {
                        if (page)
                            page->askToDelete(row);
                    }};
}

void LifecyclePlanningPage::move(const QUuid &id, ItemPriority priority)
{
    if (!m_model || !m_model->record() || !m_loader.value())
        return;
    const std::vector<PlanningRow> &all = m_loader.value()->snapshot->rows;
    const auto found = std::find_if(all.begin(), all.end(), [&](const PlanningRow &row) { return row.id == id; });
    if (found != all.end() && found->priority == priority)
        return;
    std::vector<PlanningPlacement> placements = PlanningOrder::move(id, priority, std::nullopt, all);
    if (placements.empty())
        return;
    std::shared_ptr<ProjectStore> store = m_model->record();
    startDetached(planningWrite(m_model, [placements = std::move(placements), store] {
        return planningApply(placements, store);
    }));
}

QMessageBox *LifecyclePlanningPage::deleteConfirmation(const std::optional<PlanningRow> &row, QWidget *parent)
{
    return deleteConfirmation(row ? std::optional(row->title) : std::nullopt, parent);
}

QMessageBox *LifecyclePlanningPage::deleteConfirmation(const std::optional<std::string> &title, QWidget *parent)
{
    auto *box = new PlainMessageBox(parent);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    box->setIcon(QMessageBox::Warning);
    const QString question = planningDeleteTitle(title);
    box->setWindowTitle(question);
    box->setText(question);
    box->setInformativeText(QStringLiteral("It leaves Planning, and its prototypes are cleared away."));
    box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole)
        ->setObjectName(QStringLiteral("confirmDelete"));
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    return box;
}

void LifecyclePlanningPage::askToDelete(const PlanningRow &row)
{
    m_deleting = row;
    delete m_deleteDialog;
    QMessageBox *box = deleteConfirmation(m_deleting, this);
    m_deleteDialog = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    auto *confirm = box->findChild<QPushButton *>(QStringLiteral("confirmDelete"));
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *clicked) {
        if (clicked == confirm && m_deleting)
            remove(m_deleting->id);
        m_deleting.reset();
    });
    connect(box, &QDialog::rejected, this, [this] { m_deleting.reset(); });
    box->open();
}

QMessageBox *LifecyclePlanningPage::deleteDialog() const
{
    return m_deleteDialog;
}

void LifecyclePlanningPage::remove(const QUuid &id)
{
    m_deleting.reset();
    QPointer<AppModel> model = m_model;
    startDetached(planningWrite(model, [model, id] { return planningDelete(model, id); }));
}

void LifecyclePlanningPage::startNewItem()
{
    m_popup->clear();
    m_popup->showUnder(m_newButton ? *m_newButton : *this);
}

void LifecyclePlanningPage::create()
{
    if (!m_model || !m_model->record())
        return;
    if (NewItemPopup::trimmedTitle(m_popup->title()).isEmpty())
        return;
    const QString title = m_popup->title();
    const QString description = m_popup->description();
    const std::optional<ItemShape> becomes = m_popup->becomes();
    const PrototypeWish prototype = m_popup->prototype();
    m_popup->setWriting(true);
    startDetached(planningCreate(this, m_popup, m_model->record(), title, description, becomes, prototype));
}

void LifecyclePlanningPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void LifecyclePlanningPage::buildToolbar()
{
    m_newButton = PageBar::newButton(QStringLiteral("New item"), [this] { startNewItem(); });
    m_newButton->setObjectName(QStringLiteral("newItem"));
    m_toolbarRow->addWidget(m_newButton);
    m_toolbarRow->addWidget(PageBar::search(
        QStringLiteral("Search"), {[this] { return m_search; }, [this](QString text) { setSearch(text); }},
        searchWidth));
    QStringList labels;
    for (const Source &source : sources())
        labels.push_back(source.label);
    m_sourceFilter = PageBar::filter(
        Binding<std::optional<QString>>{[this] { return m_source; },
                                        [this](std::optional<QString> value) { setSource(std::move(value)); }},
        QStringLiteral("Any source"), labels);
    m_toolbarRow->addWidget(m_sourceFilter);
    m_groupingChoice = PageBar::choice(
        Binding<Grouping>{[this] { return m_grouping; }, [this](Grouping value) { setGrouping(value); }},
        PageBar::Options<Grouping>{{Grouping::none, QStringLiteral("No grouping")},
                                   {Grouping::priority, QStringLiteral("Group by priority")},
                                   {Grouping::source, QStringLiteral("Group by source")},
                                   {Grouping::stage, QStringLiteral("Group by stage")}});
    m_toolbarRow->addWidget(m_groupingChoice);
    m_toolbarRow->addStretch(1);
    m_scanNoteIndex = m_toolbarRow->count();
    rebuildScanNote();
    m_toolbarRow->addWidget(new ProjectManagerCommand(
        QStringLiteral("Review"), QStringLiteral("Review Planning: did the scans run, and is anything a duplicate?"),
        false));
}

void LifecyclePlanningPage::rebuildScanNote()
{
    delete m_scanNote;
    const PlanningSnapshot *snapshot = m_loader.value() ? m_loader.value()->snapshot.get() : nullptr;
    m_scanNote = PageBar::note(QStringLiteral("clock"),
                               snapshot ? QString::fromStdString(snapshot->scanNote) : QString(),
                               snapshot ? QString::fromStdString(snapshot->scanHelp) : QString());
    m_scanNote->setObjectName(QStringLiteral("scanNote"));
    m_toolbarRow->insertWidget(m_scanNoteIndex, m_scanNote);
}

void LifecyclePlanningPage::rebuildContent()
{
    const std::optional<std::string> &issue = m_loader.issue();
    delete m_issue;
    if (issue) {
        m_scroll->hide();
        m_issue = new LifecycleRecordIssue(QString::fromStdString(*issue));
        m_content->addWidget(m_issue);
        return;
    }
    m_scroll->show();
    // Twenty thousand items take longer to copy or free than a frame
    // lasts: the table shows the snapshot's rows where it can, and the rows
    // shown before go on a pool thread once it lets go of them.
    const std::shared_ptr<const std::vector<PlanningRow>> shown = shownRows();
    m_caption->setText(captionFor(shown->size()));
    // Keyed by all a row shows, so a reload that changed nothing makes no
    // row anew: the record is read again every few seconds; and told the
    // rows shown before, so that only the changed rows are measured.
    LifecycleTable::Rows table = planningTableRows(shown, std::exchange(m_shown, shown));
    QPointer<LifecyclePlanningPage> page(this);
    table.select = [page, shown](int row) {
        if (page)
            page->open((*shown)[std::size_t(row)].id, std::nullopt);
    };
    table.menu = [page, shown](int row, QMenu &menu) {
        if (page)
            page->menu((*shown)[std::size_t(row)]).fill(menu);
    };
    if (m_grouping != Grouping::none)
        table.group = [shown, grouping = m_grouping](int row) {
            return QString::fromStdString(place(grouping, (*shown)[std::size_t(row)]).title);
        };
    m_table->setRows(std::move(table));
}

void LifecyclePlanningPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
