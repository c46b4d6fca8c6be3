#pragma once

#include "conversations/views/transcript/transcript_text_view.h"
#include "core/time/date.h"
#include "core/notification_hub.h"
#include "governance/governance_collection.h"
#include "governance/governance_item.h"
#include "lifecycle/pages/governance/governance_view_parts.h"
#include "registry/pattern_sync_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QMenu;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class AppModel;
class Clock;
class FileReveal;
class GovernanceHero;
class GovernanceIssuesDisclosure;
class GovernanceQuickLook;
class GovernanceQuickLookLayer;
class GovernanceReadmeNotice;
class GovernanceUpdates;
class LazyGrid;
class ProjectFileEvents;
class RegistryLibrary;
class RegistrySignInCallout;
class SceneRegistry;
class ThemedLabel;

// The Patterns page or the Principles page of a project window: the
// library's documents as cards (in sub-folder groups for principles), with
// search, the registry sync filter and summary on patterns, the files that
// could not be read, and the actions on them. It lists the library off the
// main thread whenever it is shown, files change in the project, a document
// is saved anywhere, the application comes to the front or the registry
// user changes. Everything it keeps is view state and goes with the page.
class GovernanceView final : public QWidget {
    Q_OBJECT
public:
    using Lister = std::function<QCoro::Task<GovernanceListing>(std::filesystem::path, GovernanceKind)>;

    struct Services {
        NotificationHub &hub;
        Clock &clock;
        RegistryLibrary &registry;
        // Records removals and new documents; also what the README notice
        // follows.
        GovernanceUpdates &updates;
        // Opens the document and import windows; none opens nothing.
        SceneRegistry *scenes = nullptr;
        std::shared_ptr<FileReveal> reveal = {};
        // Lists a library; by default the project's store on a worker.
        Lister list = {};
        // What the links of a document read in the quick look open.
        TranscriptLinkActions links = {};
    };

    static constexpr double searchWidth = 230.4;

    GovernanceView(AppModel &model, std::filesystem::path project, GovernanceKind kind,
                   std::function<void()> openCoverage, Services services, QWidget *parent = nullptr);
    ~GovernanceView() override;

    GovernanceKind kind() const { return m_kind; }
    const std::filesystem::path &project() const { return m_project; }
    const std::optional<GovernanceListing> &listing() const { return m_listing; }
    const std::optional<GovernanceItem> &selected() const { return m_selected; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    const std::optional<PatternSyncState> &syncFilter() const { return m_syncFilter; }
    const QString &query() const { return m_query; }
    // How many listings the page has started.
    int listings() const { return m_listings; }

    // The search as typed: white space alone counts as a filter.
    bool hasFilter() const;
    // A patterns library that exists and holds nothing yet.
    bool starting() const;
    // A listing runs, or none has landed or failed yet.
    bool unread() const;
    bool awaitingListing() const;
    // The listed items narrowed to the sync filter, with the search.
    GovernanceCollection collection() const;
    PatternSyncState syncState(const GovernanceItem &item) const;

    void setQuery(const QString &query);
    void setSyncFilter(std::optional<PatternSyncState> filter);
    // The document shown in the quick look; none closes it.
    void select(std::optional<GovernanceItem> item);
    // A click on a card: with Ctrl its window, otherwise its quick look.
    void cardClicked(const GovernanceItem &item, Qt::KeyboardModifiers modifiers);

    // Closes the quick look and opens the item's document window.
    void popOut(const GovernanceItem &item);
    // Selects the document `offset` cards away from the selected one; none
    // at either end, without a selection or when it is not shown.
    std::function<void()> adjacent(int offset) const;
    // Moves the item's file to the Trash and brings the page up to date; a
    // failure shows on the page.
    void remove(const GovernanceItem &item);
    // Asks before removing: "Move to Trash" removes, anything else keeps.
    QMessageBox *confirmRemoval(const GovernanceItem &item);
    void showNewSheet();
    void openImport();
    void showAudit();
    void reveal(const GovernanceItem &item);
    // What the New sheet's creation does next: the document's window and
    // the first turn of its authoring conversation.
    void created(const GovernanceItem &item, const std::string &brief);
    // The context menu of a card, in its order.
    void fillCardMenu(QMenu &menu, const GovernanceItem &item);

    // The cards made so far, those in and near the view, in the order
    // they stand.
    std::vector<QWidget *> cards() const;
    QWidget *content() const { return m_column; }
    QWidget *toolbarRow() const { return m_toolbar; }
    QLabel &footerName() const { return *m_footerName; }
    GovernanceIssuesDisclosure &issues() const { return *m_issues; }
    // The layer of the quick look while a document is selected, else none.
    GovernanceQuickLookLayer *quickLookLayer() const;
    GovernanceQuickLook *quickLook() const;
Q_SIGNALS:
    // After each redraw of the content.
    void redrawn();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildToolbar();
    void buildSearch();
    // `matching`: how many documents the search and the filter let through.
    void redrawToolbar(std::size_t matching);
    void redraw();
    void redrawCards(bool grouped, std::vector<GovernanceCollection::Group> groups);
    void redrawQuickLook();
    void watch();
    // Reads the library again and, for patterns when asked, the registry
    // copies of its linked documents. Asked for while another one runs, it
    // runs once that one has ended.
    void startRefresh(bool checkRegistry);
    // The waits hold only values and reach the page through `self` once
    // each ends, so a page closed meanwhile is never touched.
    static QCoro::Task<void> refresh(QPointer<GovernanceView> self, Lister list, std::filesystem::path project,
                                     GovernanceKind kind, bool checkRegistry);
    // Takes in a listing or its failure; the registry's check of the linked
    // documents where one follows.
    std::optional<QCoro::Task<void>> listed(std::optional<GovernanceListing> listing,
                                            std::optional<std::string> failure, bool checkRegistry);
    void loaded();
    void registryUserChanged();
    QWidget *makeCard(const GovernanceItem &item);
    QWidget *emptyState();

    QPointer<AppModel> m_model;
    std::filesystem::path m_project;
    GovernanceKind m_kind;
    std::function<void()> m_openCoverage;
    Services m_services;

    std::optional<PatternSyncState> m_syncFilter;
    std::unique_ptr<ProjectFileEvents> m_observation;
    std::optional<GovernanceListing> m_listing;
    std::optional<GovernanceItem> m_selected;
    QString m_query;
    std::optional<std::string> m_error;
    bool m_loading = false;
    // A refresh asked for while one ran, with its registry check: the
    // running listing may have read the folder before the change that
    // asked for it, as in a burst of files longer than the watcher's quiet
    // window. However many were asked for, one reads what they changed.
    std::optional<bool> m_refreshAfter;
    int m_listings = 0;
    int m_listingGeneration = 0;
    // What the cards were last made for.
    std::string m_contentKey;
    std::optional<std::string> m_registryUser;

    QWidget *m_toolbar = nullptr;
    QHBoxLayout *m_searchSlot = nullptr;
    QHBoxLayout *m_noteSlot = nullptr;
    QWidget *m_refreshButton = nullptr;
    QWidget *m_filter = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QVBoxLayout *m_changing = nullptr;
    RegistrySignInCallout *m_callout = nullptr;
    GovernanceReadmeNotice *m_readme = nullptr;
    ThemedLabel *m_errorLine = nullptr;
    std::vector<QPointer<LazyGrid>> m_grids;
    GovernanceIssuesDisclosure *m_issues = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_footerName = nullptr;
    QPointer<GovernanceQuickLookLayer> m_layer;
    // What the shown quick look was made for: its file and whether it
    // could step back and forth.
    std::string m_lookPath;
    bool m_lookPrevious = false;
    bool m_lookNext = false;
    GovernanceHero *m_hero = nullptr;
    // What the sync summary was last made for.
    struct SummaryShown {
        GovernanceSyncSummary summary;
        std::optional<PatternSyncState> filter;
        std::optional<Date> lastChecked;
        bool operator==(const SummaryShown &) const = default;
    };
    std::optional<SummaryShown> m_summaryShown;
    QWidget *m_heroHolder = nullptr;
    QWidget *m_summaryHolder = nullptr;
    std::vector<NotificationHub::Subscription> m_subscriptions;
};

} // namespace quorl
