#include "lifecycle/pages/surfaces/lifecycle_surfaces_page.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "core/processes/freed_in_background.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/pages/surfaces/surface_form.h"
#include "lifecycle/pages/surfaces/surface_line_stack.h"
#include "lifecycle/pages/surfaces/surface_popout.h"
#include "lifecycle/views/cards/lifecycle_tiles.h"
#include "lifecycle/views/cards/release_cards.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/store_enum.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/peeks/peek.h"
#include "widgets/peeks/popover_place.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/first_field.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

const char *const LifecycleSurfacesPage::detailScene = "lifecycle-detail";

bool LoadedSurfaces::operator==(const LoadedSurfaces &other) const
{
    if (snapshot == other.snapshot)
        return true;
    return snapshot && other.snapshot && *snapshot == *other.snapshot;
}

LifecycleSurfacesPage::LifecycleSurfacesPage(AppModel &model, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(services), m_loader(model.services().clock)
{
    setObjectName(QStringLiteral("surfacesPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    m_bar = &toolbar->row();
    m_newButton = PageBar::newButton(QStringLiteral("New surface"), [this] { setCreating(true); });
    m_newButton->setObjectName(QStringLiteral("newSurface"));
    m_bar->addWidget(m_newButton);
    m_searchField = PageBar::search(
        QStringLiteral("Search"), {[this] { return m_search; }, [this](QString text) { setSearch(std::move(text)); }},
        searchWidth);
    m_searchField->setObjectName(QStringLiteral("search"));
    m_bar->addWidget(m_searchField);
    m_bar->addStretch(1);
    m_review = new ProjectManagerCommand(QStringLiteral("Review"),
                                         QStringLiteral("Review Surfaces: does each one install, show and stop?"), false);
    m_review->setObjectName(QStringLiteral("review"));
    m_bar->addWidget(m_review);
    column->addWidget(toolbar);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 1);

    m_peekView = new LifecycleParts::Peek(
        this,
        [this](const QUuid &id) -> QWidget * {
            if (!m_model || !m_model->record())
                return nullptr;
            SurfacePopout::Hooks hooks;
            hooks.open = [this, id] { open(id); };
            hooks.close = [this] { setPeek(std::nullopt); };
            return new SurfacePopout(*m_model, m_model->record(), id, false, std::move(hooks));
        },
        m_services.motion);
    connect(m_peekView, &LifecycleParts::Peek::idChanged, this, [this](const std::optional<QUuid> &id) {
        if (!id)
            m_peek.reset();
    });
    connect(&m_loader, &LifecycleLoading::published, this, [this] { published(); });
    QPointer<AppModel> session(&model);
    m_reload = new ShownReload(
        *this, model, [session] { return session ? session->record() : nullptr; }, model.services().clock,
        model.services().hub, [this] { return reload(); });
    published();
}

namespace {

QCoro::Task<LoadedSurfaces> loadSurfaces(std::shared_ptr<ProjectStore> store, Date now)
{
    auto loading = SurfacesSnapshot::load(std::move(store), now);
    SurfacesSnapshot snapshot = co_await std::move(loading);
    co_return LoadedSurfaces{sharedFreedInBackground(std::move(snapshot))};
}

// Suspends an ask until the page's running read and the one after it end.
struct SurfacesReadLanded {
    std::vector<std::coroutine_handle<>> &waiting;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiting.push_back(handle); }
    void await_resume() {}
};

} // namespace

LifecycleSurfacesPage::~LifecycleSurfacesPage()
{
    // The asks end with the page; they touch nothing of it once resumed.
    for (std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
        waiting.resume();
}

QCoro::Task<void> LifecycleSurfacesPage::reload()
{
    return reloading(this);
}

QCoro::Task<void> LifecycleSurfacesPage::reloading(QPointer<LifecycleSurfacesPage> page)
{
    if (!page->m_model)
        co_return;
    if (page->m_reading) {
        // Every show of the page asks again; reads started side by side
        // would queue on the store's one worker behind each other, each
        // as long as the whole record's surfaces.
        page->m_readAgain = true;
        co_await SurfacesReadLanded{page->m_waiting};
        co_return;
    }
    page->m_reading = true;
    do {
        page->m_readAgain = false;
        auto loading = page->m_loader.load(page->m_model->record(), loadSurfaces);
        co_await std::move(loading);
    } while (page && page->m_readAgain && page->m_model);
    if (!page)
        co_return;
    page->m_reading = false;
    for (std::coroutine_handle<> waiting : std::exchange(page->m_waiting, {}))
        waiting.resume();
}

std::vector<SurfaceTile> LifecycleSurfacesPage::tiles() const
{
    std::vector<SurfaceTile> kept;
    for (const SurfaceTile *tile : keptTiles())
        kept.push_back(*tile);
    return kept;
}

const SurfacesSnapshot *LifecycleSurfacesPage::snapshot() const
{
    return m_loader.value() ? m_loader.value()->snapshot.get() : nullptr;
}

std::vector<const SurfaceTile *> LifecycleSurfacesPage::keptTiles() const
{
    std::vector<const SurfaceTile *> kept;
    if (!snapshot())
        return kept;
    const QString query = trimmedOfSpacesAndTabs(m_search);
    const QLocale locale;
    for (const SurfaceTile &tile : snapshot()->tiles) {
        const QString name = QString::fromStdString(tile.name);
        if (!query.isEmpty() && !locale.toLower(name).contains(locale.toLower(query)))
            continue;
        if (m_kind && *m_kind != QString::fromStdString(std::string(rawValue(tile.kind))))
            continue;
        kept.push_back(&tile);
    }
    return kept;
}

void LifecycleSurfacesPage::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    rebuildContent();
}

void LifecycleSurfacesPage::setKind(std::optional<QString> kind)
{
    if (kind == m_kind)
        return;
    m_kind = std::move(kind);
    rebuildBar();
    rebuildContent();
}

void LifecycleSurfacesPage::published()
{
    // The surfaces come again every 5 s and with every change of the
    // record, and a read that found them as they were publishes too: the
    // kind filter and the tiles drawn anew took the keyboard with them. A
    // read that did change keeps it at its place in each.
    if (!m_drawn.news(m_loader))
        return;
    const QWidget *focused = window()->focusWidget();
    const bool onFilter = m_filter && focused && (focused == m_filter || m_filter->isAncestorOf(focused));
    const Qt::FocusReason filterReason = onFilter ? keptFocusReason(*focused) : Qt::OtherFocusReason;
    QWidget &content = *m_content->parentWidget();
    redrawKeepingFocus(content, [&] {
        rebuildBar();
        rebuildContent();
        if (onFilter)
            focusControl(*m_filter, filterReason);
    });
}

void LifecycleSurfacesPage::rebuildBar()
{
    const SurfacesSnapshot *snapshot = this->snapshot();
    delete m_filter;
    delete m_note;
    QStringList kinds;
    if (snapshot)
        for (const std::string &kind : snapshot->kinds)
            kinds.push_back(QString::fromStdString(kind));
    m_filter = PageBar::filter(
        Binding<std::optional<QString>>{[this] { return m_kind; },
                                        [this](std::optional<QString> kind) { setKind(std::move(kind)); }},
        QStringLiteral("Any kind"), kinds);
    m_filter->setObjectName(QStringLiteral("kindFilter"));
    m_bar->insertWidget(m_bar->indexOf(m_searchField) + 1, m_filter);
    m_note = PageBar::note(QStringLiteral("clock"), snapshot ? QString::fromStdString(snapshot->note) : QString(),
                           QStringLiteral("Time shows spent queued for a surface this week"));
    m_note->setObjectName(QStringLiteral("note"));
    m_bar->insertWidget(m_bar->indexOf(m_review), m_note);
    // An empty record offers only "New surface".
    const bool shown = !snapshot || !snapshot->tiles.empty();
    for (QWidget *item : {m_searchField, m_filter, m_note, m_review})
        item->setVisible(shown);
}

void LifecycleSurfacesPage::rebuildContent()
{
    emptyLayoutLater(*m_content);
    if (const std::optional<std::string> &issue = m_loader.issue()) {
        m_content->addWidget(new LifecycleRecordIssue(QString::fromStdString(*issue)));
        m_content->addStretch(1);
        return;
    }
    const std::shared_ptr<const SurfacesSnapshot> snapshot = m_loader.value() ? m_loader.value()->snapshot : nullptr;
    if (snapshot && snapshot->tiles.empty()) {
        auto *empty = new LifecycleEmptyState(QStringLiteral("macbook.and.iphone"), QStringLiteral("No surfaces"),
                                              QStringLiteral("Ask the project manager to set up surfaces"),
                                              SetupPart::surfaces);
        empty->setObjectName(QStringLiteral("emptyState"));
        m_content->addWidget(empty, 1);
        return;
    }
    std::vector<QWidget *> cells;
    for (const SurfaceTile *tile : keptTiles())
        cells.push_back(cell(snapshot, *tile));
    auto *grid = new LifecycleTileGrid(std::move(cells));
    grid->setObjectName(QStringLiteral("tiles"));
    m_content->addWidget(grid, 1);
}

QWidget *LifecycleSurfacesPage::cell(const std::shared_ptr<const SurfacesSnapshot> &snapshot, const SurfaceTile &tile)
{
    auto *slots = new ThemedLabel(QString::number(tile.inUse) + QLatin1Char('/') + QString::number(tile.slots),
                                  LifecycleStyle::foreground, QuorlTheme::font(12, QFont::DemiBold));
    slots->setObjectName(QStringLiteral("slots"));
    slots->setToolTip(QStringLiteral("Slots in use"));
    auto *head = new TileHead(QString::fromLatin1(surfaceSymbol(tile.kind)), QString::fromStdString(tile.name),
                              QString::fromStdString(std::string(rawValue(tile.kind))), slots);
    head->setObjectName(QStringLiteral("head"));
    head->setCursor(Qt::PointingHandCursor);
    setAssistiveName(*head, QString::fromStdString(tile.name));
    new ClickOpens(*head, [this, id = tile.id] { setPeek(id); });
    // A surface may have thousands of shows queued: its lines are one
    // stack that makes only those in view, left-aligned as the tile's body
    // puts its items, and reads their rows where the snapshot holds them.
    std::vector<QWidget *> lines;
    if (m_model && (!tile.showing.empty() || !tile.queued.empty()))
        lines.push_back(SurfaceLines::stack(*m_model, SurfaceLines::Rows(snapshot, &tile.showing),
                                            SurfaceLines::Rows(snapshot, &tile.queued), px(LifecycleTile::bodySpacing),
                                            true));
    auto *made = new LifecycleTile(false, head, std::move(lines));
    made->setObjectName(QStringLiteral("tile.") + tile.id.toString(QUuid::WithoutBraces));
    return made;
}

void LifecycleSurfacesPage::setPeek(std::optional<QUuid> peek)
{
    m_peek = peek;
    m_peekView->setId(peek);
}

void LifecycleSurfacesPage::open(const QUuid &surface)
{
    if (!m_model || !m_model->project())
        return;
    if (!m_services.scenes || !m_services.scenes->scene(QString::fromLatin1(detailScene)))
        return;
    LifecycleDetailTarget target;
    target.project = m_model->project()->string();
    target.kind = LifecycleDetailTarget::Kind::surface;
    target.id = surface;
    m_services.scenes->open(QString::fromLatin1(detailScene), windowValue(target));
    setPeek(std::nullopt);
}

void LifecycleSurfacesPage::setCreating(bool creating)
{
    if (!creating) {
        if (m_popover) {
            m_popover->hide();
            m_popover->deleteLater();
        }
        m_popover = nullptr;
        m_form = nullptr;
        return;
    }
    setCreating(false);
    auto *popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("newSurfacePopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_model && m_model->record()) {
        m_form = new SurfaceForm(m_model->record(), m_model->shared().browserCatalog(),
                                 [this](std::optional<QUuid> surface) { formDone(surface); });
        column->addWidget(m_form);
    }
    m_popover = popover;
    showPopoverUnder(*popover, *m_newButton, 0);
    // A pop-up takes the keys, but not the focus of a control of its own:
    // what is typed would go nowhere until Tab reached the name.
    focusFirstField(*popover);
}

void LifecycleSurfacesPage::formDone(std::optional<QUuid> surface)
{
    setCreating(false);
    if (surface)
        setPeek(surface);
}

SurfaceForm *LifecycleSurfacesPage::form() const
{
    return m_form;
}

SurfacePopout *LifecycleSurfacesPage::popout() const
{
    return qobject_cast<SurfacePopout *>(m_peekView->popout());
}

void LifecycleSurfacesPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
