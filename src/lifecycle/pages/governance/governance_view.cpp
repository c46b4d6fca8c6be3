#include "lifecycle/pages/governance/governance_view.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/files/project_file.h"
#include "core/processes/background_work.h"
#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "governance/governance_notifications.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_hero.h"
#include "governance/views/governance_quick_look.h"
#include "lifecycle/pages/governance/governance_quick_look_layer.h"
#include "lifecycle/pages/governance/governance_readme_notice.h"
#include "lifecycle/pages/governance/governance_view_parts.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "platform/watching/project_file_events.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/views/pattern_starter_cards.h"
#include "registry/views/registry_sign_in_callout.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/lazy_grid.h"
#include "widgets/layout/scroll_bar_at_once.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

namespace quorl {

namespace fs = std::filesystem;

namespace {

QCoro::Task<GovernanceListing> governanceViewListing(fs::path project, GovernanceKind kind)
{
    auto listing = std::make_shared<GovernanceListing>();
    auto listed = runInBackground([project, kind, listing] {
        // A library not made yet lists empty, and so would one gone with the
        // project folder, moved or deleted under the window: the page would
        // say the project has no patterns and offer to write the first.
        std::error_code missing;
        if (!fs::is_directory(project, missing))
            throw QuorlError(projectFolderGone(project));
        *listing = GovernanceStore(project, kind).list();
    });
    co_await std::move(listed);
    co_return std::move(*listing);
}

std::optional<std::string> governanceViewUser(const RegistryLibrary &registry)
{
    const auto &user = registry.account().user();
    return user ? std::optional<std::string>(user->userId) : std::nullopt;
}

// The registry checks only the documents linked to it: copied whole for it,
// a library of thousands cost its page a pause on every refresh.
std::vector<GovernanceItem> linkedToTheRegistry(const std::optional<GovernanceListing> &listing)
{
    std::vector<GovernanceItem> linked;
    if (listing)
        std::ranges::copy_if(listing->items, std::back_inserter(linked),
                             [](const GovernanceItem &item) { return item.isLinkedToRegistry(); });
    return linked;
}

} // namespace

GovernanceView::GovernanceView(AppModel &model, fs::path project, GovernanceKind kind,
                               std::function<void()> openCoverage, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_project(std::move(project)), m_kind(kind),
      m_openCoverage(std::move(openCoverage)), m_services(std::move(services))
{
    setObjectName(kind == GovernanceKind::patterns ? QStringLiteral("patternsPage") : QStringLiteral("principlesPage"));
    if (!m_services.list)
        m_services.list = governanceViewListing;
    m_registryUser = governanceViewUser(m_services.registry);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar(this);
    m_toolbar = toolbar;
    column->addWidget(toolbar);
    buildToolbar();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("libraryScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showScrollBarAtOnce(*m_scroll);
    passTabThrough(*m_scroll, QStringLiteral("Library"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("libraryContent"));
    m_column->setAutoFillBackground(false);
    m_sections = new QVBoxLayout(m_column);
    m_sections->setContentsMargins(24, 24, 24, 24);
    m_sections->setSpacing(24);

    m_heroHolder = new QWidget(m_column);
    auto *heroLayout = new QVBoxLayout(m_heroHolder);
    heroLayout->setContentsMargins(0, 0, 0, 0);
    m_sections->addWidget(m_heroHolder);
    if (kind == GovernanceKind::patterns) {
        m_summaryHolder = new QWidget(m_column);
        auto *summaryLayout = new QVBoxLayout(m_summaryHolder);
        summaryLayout->setContentsMargins(0, 0, 0, 0);
        m_sections->addWidget(m_summaryHolder);
    }
    m_readme = new GovernanceReadmeNotice(m_project, m_services.updates, m_column);
    m_sections->addWidget(m_readme);
    m_errorLine = new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(13), m_column);
    m_errorLine->setObjectName(QStringLiteral("libraryError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sections->addWidget(m_errorLine);
    m_changing = new QVBoxLayout;
    m_changing->setContentsMargins(0, 0, 0, 0);
    m_changing->setSpacing(24);
    m_sections->addLayout(m_changing);
    m_issues = new GovernanceIssuesDisclosure(m_column);
    m_sections->addWidget(m_issues);
    m_sections->addStretch(1);
    m_scroll->setWidget(m_column);
    column->addWidget(m_scroll, 1);

    auto *footer = new QWidget(this);
    m_footer = footer;
    footer->setObjectName(QStringLiteral("libraryFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 10, 10, 10);
    footerRow->addWidget(new ThemedLabel(QStringLiteral("Click to read · Ctrl-click to edit in a window"),
                                         SystemColours::secondary, QuorlTheme::font(12), footer));
    footerRow->addStretch(1);
    m_footerName = new ThemedLabel(QString(), SystemColours::secondary, QuorlTheme::font(12), footer);
    m_footerName->setObjectName(QStringLiteral("libraryFolder"));
    footerRow->addWidget(m_footerName);
    column->addWidget(footer);

    const fs::path watched = m_project;
    m_subscriptions.push_back(m_services.hub.subscribeToPath(std::string(ProjectFileEvents::changedNotification),
                                                             [this, watched](const fs::path &object) {
                                                                 if (object == watched)
                                                                     startRefresh(false);
                                                             }));
    m_subscriptions.push_back(
        m_services.hub.subscribe(governanceSavedNotification, [this](QObject *) { startRefresh(true); }));
    m_subscriptions.push_back(m_services.hub.subscribe(governanceMovedNotification, [this](QObject *sender) {
        auto *updates = qobject_cast<GovernanceUpdates *>(sender);
        if (!updates || !updates->mutation() || !m_selected || updates->mutation()->oldURL != m_selected->url)
            return;
        select(updates->mutation()->replacement);
    }));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            startRefresh(true);
    });
    connect(&m_services.registry, &RegistryLibrary::changed, this, [this] {
        if (m_kind == GovernanceKind::patterns)
            redraw();
    });
    connect(&m_services.registry.account(), &RegistryAccount::changed, this, &GovernanceView::registryUserChanged);
    redraw();
}

GovernanceView::~GovernanceView() = default;

void GovernanceView::buildToolbar()
{
    QHBoxLayout &row = static_cast<LifecycleToolbar *>(m_toolbar)->row();
    QWidget *creating = PageBar::newButton(QStringLiteral("New ") + GovernanceViewText::singular(m_kind),
                                           [this] { showNewSheet(); });
    creating->setObjectName(QStringLiteral("newDocument"));
    row.addWidget(creating);
    m_searchSlot = new QHBoxLayout;
    m_searchSlot->setContentsMargins(0, 0, 0, 0);
    row.addLayout(m_searchSlot);
    buildSearch();
    if (m_kind == GovernanceKind::patterns) {
        m_filter = PageBar::filter<PatternSyncState>(
            {[this] { return m_syncFilter; }, [this](std::optional<PatternSyncState> state) { setSyncFilter(state); }},
            QStringLiteral("Any status"), GovernanceViewText::syncFilterOptions());
        m_filter->setObjectName(QStringLiteral("syncFilter"));
        row.addWidget(m_filter);
    }
    row.addStretch(1);
    m_noteSlot = new QHBoxLayout;
    m_noteSlot->setContentsMargins(0, 0, 0, 0);
    row.addLayout(m_noteSlot);
    if (m_kind == GovernanceKind::patterns) {
        QWidget *import = PageBar::action(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down"),
                                          [this] { openImport(); });
        import->setObjectName(QStringLiteral("importPatterns"));
        row.addWidget(import);
    }
    m_refreshButton = PageBar::icon(QStringLiteral("arrow.clockwise"),
                                    QStringLiteral("Refresh ") + GovernanceViewText::plural(m_kind), std::nullopt,
                                    [this] { startRefresh(true); });
    m_refreshButton->setObjectName(QStringLiteral("refreshLibrary"));
    row.addWidget(m_refreshButton);
    auto *review = new ProjectManagerCommand(QStringLiteral("Review"), GovernanceViewText::reviewRequest(m_kind), false);
    review->setObjectName(QStringLiteral("reviewLibrary"));
    row.addWidget(review);
}

void GovernanceView::buildSearch()
{
    emptyLayoutLater(*m_searchSlot);
    QWidget *search = PageBar::search(
        QStringLiteral("Search"), {[this] { return m_query; }, [this](QString text) { setQuery(text); }}, searchWidth);
    search->setObjectName(QStringLiteral("librarySearch"));
    m_searchSlot->addWidget(search);
}

bool GovernanceView::hasFilter() const
{
    return !m_query.isEmpty() || m_syncFilter.has_value();
}

bool GovernanceView::awaitingListing() const
{
    // Shown, the page reads its folder at once: until the first listing
    // lands it is loading, and it is drawn so from its first turn rather
    // than made idle and then made again as loading when it shows.
    return m_loading || (!m_listing && !m_error);
}

bool GovernanceView::unread() const
{
    // A library never read is not an empty one: under its error the page
    // neither says it has none nor offers to write the first.
    return m_error && !m_listing;
}

bool GovernanceView::starting() const
{
    return m_kind == GovernanceKind::patterns && m_listing && m_listing->items.empty();
}

PatternSyncState GovernanceView::syncState(const GovernanceItem &item) const
{
    return m_services.registry.state(item);
}

GovernanceCollection GovernanceView::collection() const
{
    GovernanceCollection result{{}, m_kind, m_query.toStdString()};
    if (!m_listing)
        return result;
    result.items.reserve(m_listing->items.size());
    for (const GovernanceItem &item : m_listing->items)
        if (!m_syncFilter || syncState(item) == *m_syncFilter)
            result.items.push_back(item);
    return result;
}

void GovernanceView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    redraw();
}

void GovernanceView::setSyncFilter(std::optional<PatternSyncState> filter)
{
    m_syncFilter = filter;
    redraw();
}

void GovernanceView::select(std::optional<GovernanceItem> item)
{
    m_selected = std::move(item);
    redrawQuickLook();
}

GovernanceQuickLookLayer *GovernanceView::quickLookLayer() const
{
    return m_layer;
}

GovernanceQuickLook *GovernanceView::quickLook() const
{
    return m_layer ? qobject_cast<GovernanceQuickLook *>(m_layer->content()) : nullptr;
}

void GovernanceView::redrawQuickLook()
{
    const bool open = m_selected.has_value();
    // Nothing on the page starts while the quick look lies over it. The
    // page is enabled again before a quick look goes and put out only once
    // the next has taken the keyboard, so that the focus goes back to the
    // card it was opened from, which a disabled page would have lost.
    const auto enablePage = [this](bool enabled) {
        m_toolbar->setEnabled(enabled);
        m_scroll->setEnabled(enabled);
        m_footer->setEnabled(enabled);
    };
    const bool previous = open && adjacent(-1);
    const bool next = open && adjacent(1);
    const std::string path = open ? m_selected->url.string() : std::string();
    if (open && m_layer && path == m_lookPath && previous == m_lookPrevious && next == m_lookNext)
        return;
    enablePage(true);
    // The old one may be what asked for this, from one of its own buttons.
    if (m_layer) {
        m_layer->dismiss();
        m_layer = nullptr;
    }
    m_lookPath = path;
    m_lookPrevious = previous;
    m_lookNext = next;
    if (!open)
        return;
    QPointer<GovernanceView> self(this);
    auto stepping = [self](int offset) -> std::function<void()> {
        return [self, offset] {
            if (!self)
                return;
            if (const std::function<void()> step = self->adjacent(offset))
                step();
        };
    };
    auto close = [self] {
        if (self)
            self->select(std::nullopt);
    };
    GovernanceQuickLook::Actions actions{close,
                                         [self] {
                                             if (self && self->m_selected)
                                                 self->popOut(*self->m_selected);
                                         },
                                         previous ? stepping(-1) : std::function<void()>(),
                                         next ? stepping(1) : std::function<void()>()};
    auto *look = new GovernanceQuickLook(
        m_project, *m_selected, std::move(actions),
        {m_services.hub, m_services.clock, m_services.registry, m_services.links, &m_services.updates});
    look->setObjectName(QStringLiteral("quickLook"));
    m_layer = new GovernanceQuickLookLayer(look, close, this);
    enablePage(false);
}

void GovernanceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    watch();
    startRefresh(true);
}

void GovernanceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_observation.reset();
}

void GovernanceView::watch()
{
    if (m_model)
        m_observation = std::make_unique<ProjectFileEvents>(m_project, m_services.hub, m_services.clock);
}

void GovernanceView::startRefresh(bool checkRegistry)
{
    if (m_loading) {
        m_refreshAfter = m_refreshAfter.value_or(false) || checkRegistry;
        return;
    }
    m_loading = true;
    m_error.reset();
    ++m_listings;
    redraw();
    startDetached(refresh(this, m_services.list, m_project, m_kind, checkRegistry),
                  m_model ? m_model->sharedLog() : nullptr);
}

QCoro::Task<void> GovernanceView::refresh(QPointer<GovernanceView> self, Lister list, fs::path project,
                                          GovernanceKind kind, bool checkRegistry)
{
    std::optional<GovernanceListing> listing;
    std::optional<std::string> failure;
    try {
        auto listed = list(project, kind);
        listing = co_await std::move(listed);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    std::optional<QCoro::Task<void>> checking = self->listed(std::move(listing), std::move(failure), checkRegistry);
    if (!checking)
        co_return;
    co_await std::move(*checking);
    if (self)
        self->loaded();
}

std::optional<QCoro::Task<void>> GovernanceView::listed(std::optional<GovernanceListing> listing,
                                                        std::optional<std::string> failure, bool checkRegistry)
{
    if (failure) {
        m_error = std::move(failure);
        loaded();
        return std::nullopt;
    }
    m_listing = std::move(listing);
    ++m_listingGeneration;
    if (m_selected) {
        const std::string path = m_selected->url.string();
        for (const GovernanceItem &item : m_listing->items)
            if (item.url.string() == path) {
                m_selected = item;
                break;
            }
    }
    if (m_kind != GovernanceKind::patterns || !checkRegistry) {
        loaded();
        return std::nullopt;
    }
    redraw();
    return m_services.registry.refresh(linkedToTheRegistry(m_listing), CancellationToken());
}

void GovernanceView::loaded()
{
    m_loading = false;
    if (const std::optional<bool> checkRegistry = std::exchange(m_refreshAfter, std::nullopt)) {
        startRefresh(*checkRegistry);
        return;
    }
    redraw();
}

void GovernanceView::registryUserChanged()
{
    std::optional<std::string> user = governanceViewUser(m_services.registry);
    if (user == m_registryUser)
        return;
    m_registryUser = std::move(user);
    startDetached(m_services.registry.refresh(linkedToTheRegistry(m_listing), CancellationToken()),
                  m_model ? m_model->sharedLog() : nullptr);
}

void GovernanceView::redrawToolbar(std::size_t matching)
{
    emptyLayout(*m_noteSlot);
    if (hasFilter()) {
        QWidget *note = PageBar::note(QStringLiteral("line.3.horizontal.decrease"),
                                      GovernanceViewText::matchNote(matching), QString());
        note->setObjectName(QStringLiteral("matchNote"));
        m_noteSlot->addWidget(note);
    }
    m_refreshButton->setEnabled(!m_loading);
    if (m_filter)
        m_filter->update();
}

void GovernanceView::redraw()
{
    // The groups are made once a redraw, of the one copy of the listed
    // documents that the collection gives up to them, and the toolbar's
    // count, the key and the cards all read them.
    GovernanceCollection shown = collection();
    const bool grouped = shown.grouped();
    std::vector<GovernanceCollection::Group> groups = std::move(shown).groups();
    std::size_t matching = 0;
    for (const GovernanceCollection::Group &group : groups)
        matching += group.items.size();
    redrawToolbar(matching);
    const int count = m_listing ? int(m_listing->items.size()) : 0;
    // The hero is made once and takes a new count in place, and the sync
    // summary is made again only when what it shows changes: a page redraws
    // at the start and the end of every refresh and on every change of the
    // registry's copies, and a part made again is shown, laid out and
    // painted again whole, in the same step as the first cards.
    if (!m_hero) {
        std::function<void()> audit;
        if (m_kind == GovernanceKind::patterns)
            audit = [this] { showAudit(); };
        m_hero = new GovernanceHero(m_kind, count, m_openCoverage, std::move(audit), m_heroHolder);
        m_heroHolder->layout()->addWidget(m_hero);
    } else {
        m_hero->setCount(count);
    }

    // The sign-in callout shows above a library that holds documents, and
    // is made the first time one lands: made with the page, it took a good
    // part of the page's first turn, drawn for none of it.
    if (m_kind == GovernanceKind::patterns && count > 0 && !m_callout) {
        m_callout = new RegistrySignInCallout(m_services.registry.account(), m_column);
        m_sections->insertWidget(m_sections->indexOf(m_heroHolder) + 1, m_callout);
        placeInTabOrderBefore(*m_summaryHolder, *m_callout);
    }
    if (m_callout)
        m_callout->setVisible(count > 0);
    if (m_summaryHolder) {
        std::vector<PatternSyncState> states;
        if (m_listing)
            for (const GovernanceItem &item : m_listing->items)
                states.push_back(syncState(item));
        SummaryShown shown{GovernanceSyncSummary::of(states), m_syncFilter, m_services.registry.lastChecked()};
        if (shown != m_summaryShown) {
            // A chip's own click redraws the row.
            emptyLayoutLater(*m_summaryHolder->layout());
            auto *summary = new GovernanceSyncRow(
                shown.summary, shown.filter, shown.lastChecked,
                [this](PatternSyncState state) {
                    setSyncFilter(m_syncFilter == state ? std::nullopt : std::optional<PatternSyncState>(state));
                },
                m_summaryHolder);
            m_summaryHolder->layout()->addWidget(summary);
            m_summaryHolder->setVisible(!summary->empty());
            m_summaryShown = std::move(shown);
        }
    }
    m_errorLine->setText(m_error ? QString::fromStdString(*m_error) : QString());
    m_errorLine->setVisible(m_error.has_value());

    const bool none = std::ranges::all_of(groups, [](const auto &group) { return group.items.empty(); });
    // The cards are made again only when what they show changes, so a
    // refresh that finds the same files keeps the page where it was.
    std::string key = std::to_string(m_listingGeneration) + (starting() ? "|starting" : "|")
        + (none ? (awaitingListing() ? "loading" : unread() ? "unread" : "idle") : "")
        + (hasFilter() ? "|filter|" : "|");
    for (const GovernanceCollection::Group &group : groups)
        for (const GovernanceItem &item : group.items)
            key += item.url.string() + '\n';
    if (key != m_contentKey) {
        m_contentKey = std::move(key);
        redrawCards(grouped, std::move(groups));
    }
    m_issues->setIssues(m_listing ? m_listing->issues : std::vector<std::string>());
    m_footerName->setText(m_listing ? QString::fromStdString(m_listing->directory.filename().string()) : QString());
    m_footerName->setToolTip(m_listing ? QString::fromStdString(m_listing->directory.string()) : QString());
    redrawQuickLook();
    Q_EMIT redrawn();
}

void GovernanceView::redrawCards(bool grouped, std::vector<GovernanceCollection::Group> groups)
{
    emptyLayoutLater(*m_changing);
    m_grids.clear();
    if (starting()) {
        auto *starter = new PatternStarterCards(
            m_services.registry.account(), [this] { showNewSheet(); }, [this] { openImport(); }, m_column);
        m_changing->addWidget(starter);
    } else if (!unread() && std::ranges::all_of(groups, [](const auto &group) { return group.items.empty(); })) {
        m_changing->addWidget(emptyState());
    }
    for (GovernanceCollection::Group &group : groups) {
        if (group.items.empty())
            continue;
        auto *section = new QWidget(m_column);
        section->setObjectName(QStringLiteral("libraryGroup"));
        auto *parts = new QVBoxLayout(section);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(12);
        if (grouped)
            parts->addWidget(governanceGroupHeader(QString::fromStdString(group.name), group.items.size(), section));
        LazyGrid *grid = governanceCardGrid(
            std::move(group.items), [this](const GovernanceItem &item) { return makeCard(item); }, section);
        m_grids.emplace_back(grid);
        parts->addWidget(grid);
        m_changing->addWidget(section);
    }
    // What was just added shows on the loop's next turn, and the column and
    // its scroll bar follow over the turns after, each drawn: shown and laid
    // out now, the page is drawn once, as it settles. A page not yet shown
    // shows them with itself, laid out once at its own size; shown now,
    // each would be laid out at once at a size it is never drawn at.
    if (!m_column->isVisible())
        return;
    for (int index = 0; index < m_changing->count(); ++index)
        if (QWidget *added = m_changing->itemAt(index)->widget())
            added->show();
    layOutNow(*m_scroll);
}

QWidget *GovernanceView::emptyState()
{
    const bool filtering = hasFilter();
    return new GovernanceEmptyState(
        m_kind == GovernanceKind::patterns ? QStringLiteral("doc.text.magnifyingglass") : QStringLiteral("book.closed"),
        GovernanceViewText::emptyTitle(m_kind, awaitingListing(), filtering),
        GovernanceViewText::emptyDescription(m_kind, filtering), GovernanceViewText::emptyButton(m_kind, filtering),
        [this, filtering] {
            if (!filtering) {
                showNewSheet();
                return;
            }
            m_query.clear();
            m_syncFilter.reset();
            // The field shows the query it was made with.
            buildSearch();
            redraw();
        },
        m_column);
}

std::vector<QWidget *> GovernanceView::cards() const
{
    std::vector<QWidget *> found;
    for (const QPointer<LazyGrid> &grid : m_grids)
        if (grid) {
            const std::vector<QWidget *> made = grid->madeInOrder();
            found.insert(found.end(), made.begin(), made.end());
        }
    return found;
}

void GovernanceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl
