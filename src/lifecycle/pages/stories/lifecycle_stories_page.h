#pragma once

#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/epic_peek_card.h"
#include "lifecycle/models/story_peek_card.h"
#include "lifecycle/models/work_popout_target.h"

#include <QHash>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QHBoxLayout;
class QSettings;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SceneRegistry;
class SystemMotion;
class LifecycleTable;
class WorkList;
class WorkPeek;

// What a peek of the Stories page shows: an epic at a section, a story or
// the decision on one input.
struct WorkOpen {
    enum class Kind { epic, story, input };
    Kind kind;
    QUuid id;
    // Read only for an epic.
    EpicSection section;

    bool operator==(const WorkOpen &) const = default;
};

// The Stories section of a project window: the stories of no epic that are
// ready to build or taken up on their own, and those that reached main. A
// row opens a peek (the story, or the decision a housekeeping chip waits
// on); from a story the person goes on to its epic, and either pops out
// into its own work window. The page itself writes nothing.
class LifecycleStoriesPage final : public QWidget {
    Q_OBJECT
public:
    enum class Pane { ready, history };
    enum class Grouping { none, priority, status };
    struct Place {
        int rank;
        std::string title;
        bool operator==(const Place &) const = default;
    };

    static constexpr double searchWidth = 230.4;
    static const char *const groupingKey;
    static const char *const reviewRequest;
    static constexpr std::int64_t historyWindowSeconds = 2592000;

    struct Services {
        // Pops a peek out into its own work window; null, or a registry
        // without the work windows, leaves the pop-out out.
        SceneRegistry *scenes = nullptr;
        SystemMotion *motion = nullptr;
        // Keeps the grouping; without one it lasts as long as the page.
        QSettings *defaults = nullptr;
        // The peeks' cards; one that is missing opens no peek of its kind.
        EpicCardMaker epicCard = {};
        StoryCardMaker storyCard = {};
        InputCardMaker inputCard = {};
    };

    LifecycleStoriesPage(AppModel &model, Pane pane, Services services, QWidget *parent = nullptr);
    ~LifecycleStoriesPage() override;

    static std::string_view rawValue(Grouping grouping);
    // A missing or unknown stored text is no grouping.
    static Grouping grouping(std::string_view text);
    static Place place(Grouping grouping, const StoryEntry &story);
    // "—", "1 part", "3 parts · 2 visual".
    static std::string parts(const StoryEntry &story);
    // The ready rows: of a snapshot's stories of no epic, read in place,
    // those whose title holds the query, in their groups' order. `folded`
    // keeps their titles folded for the search, one a story, worked out at
    // the first search that needs them, so each later letter typed folds
    // none again; it is emptied whenever `outside` changes.
    static std::vector<const StoryEntry *> readyRows(const std::vector<const StoryEntry *> &outside,
                                                     std::vector<QString> &folded, const QString &query,
                                                     Grouping grouping);
    // "Ready to build · 2 stories · 1 in progress on their own".
    static std::string readyCaption(const std::vector<const StoryEntry *> &rows);
    // The last 30 days of stories on main, or all that match a search, in
    // place in the snapshot.
    static std::vector<const StoryEntry *> historyRows(const WorkSnapshot &snapshot, const QString &query);
    static std::string historyCaption(std::size_t rows, bool searching);
    // "main" for a story of no epic, or of one the snapshot lacks.
    static std::string epicTitle(const WorkSnapshot &snapshot, const StoryEntry &story);
    // "today 14:05", "7 Mar", or nothing before the story reached main.
    static std::string reachedMain(const StoryEntry &story, Date now,
                                   const QTimeZone &zone = QTimeZone::systemTimeZone());

    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    Grouping currentGrouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);

    const std::optional<WorkOpen> &open() const { return m_open; }
    const EpicSection &section() const { return m_section; }
    using QWidget::show;
    // A row's click: a housekeeping chip's input, else the story.
    void show(const StoryEntry &story);
    void setOpen(std::optional<WorkOpen> open);
    // Takes the work route's story, once.
    void follow();
    void openPlanning();

    WorkBoardModel &board() const { return *m_board; }
    // Null unless a peek shows.
    QWidget *peekCard() const { return m_card; }
    WorkPeek &narrowPeek() const { return *m_narrowPeek; }
    WorkPeek &widePeek() const { return *m_widePeek; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keepCurrent();
    void published();
    void rebuildContent();
    void rebuildNote();
    void decidePeek();
    void dropCard();
    QWidget *makeCard(const std::shared_ptr<const WorkSnapshot> &snapshot);
    bool canPopOut() const;
    void popOutStory(const QUuid &story);
    void popOutEpic(const QUuid &epic);
    QWidget *readyList(const WorkSnapshot &snapshot);
    // The ready list's rows and caption from the snapshot's stories of no
    // epic, into the table shown.
    void fillReady(const WorkSnapshot &snapshot);
    QWidget *historyList(const WorkSnapshot &snapshot);

    QPointer<AppModel> m_model;
    Services m_services;
    std::unique_ptr<WorkBoardModel> m_board;
    Pane m_pane;
    QString m_query;
    Grouping m_grouping = Grouping::none;
    std::optional<WorkOpen> m_open;
    EpicSection m_section{EpicSection::Kind::coordinator, std::nullopt};
    QHBoxLayout *m_toolbarRow = nullptr;
    QWidget *m_groupingChoice = nullptr;
    QWidget *m_switch = nullptr;
    QWidget *m_note = nullptr;
    int m_noteIndex = 0;
    QVBoxLayout *m_content = nullptr;
    WorkPeek *m_narrowPeek = nullptr;
    WorkPeek *m_widePeek = nullptr;
    QPointer<QWidget> m_card;
    // The ready list while it shows: a search or a new snapshot changes its
    // rows, not the list, so typing does not build the table again.
    QPointer<WorkList> m_readyList;
    QPointer<LifecycleTable> m_readyTable;
    std::optional<WorkOpen> m_cardFor;
    // What the page last drew, to pass over a publication that changes
    // nothing.
    LoadingDrawn m_drawn;
    // The stories of no epic of the board's snapshot, read in place in the
    // snapshot held with them, and the board's count of new snapshots since
    // which each shows as it does; they were taken at the count
    // m_outsideOf.
    std::shared_ptr<const WorkSnapshot> m_outsideSnapshot;
    std::vector<const StoryEntry *> m_outside;
    // Their titles folded for the search, worked out at the first search
    // of the snapshot, so a snapshot never searched costs none.
    std::vector<QString> m_outsideFolded;
    QHash<QUuid, std::int64_t> m_shownSince;
    std::int64_t m_outsideOf = -1;
    // The board's count of new snapshots when the peek's card was last set.
    std::int64_t m_cardPublication = -1;
};

} // namespace quorl
