#pragma once

#include "governance/governance_item.h"
#include "registry/pattern_sync_state.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace quorl {

class LazyGrid;
class RegistryLibrary;

// The words and counts of the library page that depend only on its values.
namespace GovernanceViewText {
// "New pattern", "Create first principle": the word for one document.
QString singular(GovernanceKind kind);
// "patterns" or "principles".
QString plural(GovernanceKind kind);
// "1 match", otherwise "<n> matches".
QString matchNote(std::size_t count);
// "<n> files could not be read": the noun stays plural for one file too.
QString unreadableTitle(std::size_t count);
// The request the toolbar's Review hands to the project manager.
QString reviewRequest(GovernanceKind kind);
QString emptyTitle(GovernanceKind kind, bool loading, bool hasFilter);
QString emptyDescription(GovernanceKind kind, bool hasFilter);
QString emptyButton(GovernanceKind kind, bool hasFilter);
// The removal confirmation's title and message for the item.
QString removalTitle(const GovernanceItem &item);
QString removalMessage(const GovernanceItem &item);
// The options of the toolbar's sync filter, in their order.
std::vector<std::pair<PatternSyncState, QString>> syncFilterOptions();
// The quick look's frame on a page of the size.
QSize quickLookSize(QSize page);
} // namespace GovernanceViewText

// What the sync summary shows for the sync states of every listed item:
// the chips in their fixed order (conflicts first), or the all-clear when
// every item is up to date; neither for an empty library or one that was
// not fully checked.
struct GovernanceSyncSummary {
    std::vector<std::pair<PatternSyncState, long long>> chips;
    bool upToDate = false;

    bool operator==(const GovernanceSyncSummary &) const = default;
    static GovernanceSyncSummary of(const std::vector<PatternSyncState> &states);
};

// The sync summary row of the Patterns page: one chip per kept state, each
// narrowing the page to its state (or widening it again), and the time of
// the registry's last check; or the all-clear line. Takes no room when
// there is nothing to say.
class GovernanceSyncRow final : public QWidget {
    Q_OBJECT
public:
    GovernanceSyncRow(const GovernanceSyncSummary &summary, std::optional<PatternSyncState> filter,
                      std::optional<Date> lastChecked, std::function<void(PatternSyncState)> toggle,
                      QWidget *parent = nullptr);

    // Neither chips nor the all-clear: the row takes no room.
    bool empty() const { return m_empty; }

private:
    bool m_empty = false;
};

// The page's empty state across its width: the library's symbol, what is
// (not) there, one sentence and one button.
class GovernanceEmptyState final : public QWidget {
    Q_OBJECT
public:
    GovernanceEmptyState(const QString &symbol, const QString &title, const QString &description,
                         const QString &button, std::function<void()> action, QWidget *parent = nullptr);
};

// A group's heading on a grouped page: the folder (or "Project root") and
// how many documents it holds.
QWidget *governanceGroupHeader(const QString &name, std::size_t count, QWidget *parent = nullptr);

// The unreadable files of a listing: a title that opens and closes the
// list of reasons, closed at first.
class GovernanceIssuesDisclosure final : public QWidget {
    Q_OBJECT
public:
    explicit GovernanceIssuesDisclosure(QWidget *parent = nullptr);
    void setIssues(const std::vector<std::string> &issues);
    QLabel &title() const { return *m_title; }
    QLabel &details() const { return *m_details; }
    void setOpen(bool open);
    bool isOpen() const;

private:
    QWidget *m_toggle;
    QLabel *m_title;
    QLabel *m_details;
};

// The cards of one group: a grid in adaptive columns, as many of at least
// 272 as the width takes, 14 apart, each row as high as its tallest card.
// The distances are the papers': a card draws its shadow around its paper,
// which the grid lays over the gaps. Only the cards in or near the view of
// the page are made, so a library of thousands opens in the time of a
// screen of it.
LazyGrid *governanceCardGrid(std::vector<GovernanceItem> items,
                             std::function<QWidget *(const GovernanceItem &item)> makeCard, QWidget *parent = nullptr);

} // namespace quorl
