#pragma once

#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/epic_peek_card.h"
#include "lifecycle/models/work_popout_target.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class EpicsBoard;
class LifecycleQueue;
class SceneRegistry;
class SystemMotion;
class WorkPeek;
struct EpicEntry;
struct WorkSnapshot;

// The Epics section of a project window: the page bar ("New epic", the
// search, the queue's note and pause button, the Board / History switch
// and the project manager's review) over the epics board or the table of
// finished epics. Dragging a queued card changes the queue order; a click
// asks for the epic, which other pages ask for through the work route.
class LifecycleEpicsPage final : public QWidget {
    Q_OBJECT
public:
    enum class Pane { board, history };
    static constexpr double searchWidth = 230.4;

    struct Services {
        // Pops an open epic out into its own window; null, or a registry
        // without the work windows, leaves the pop-out out.
        SceneRegistry *scenes = nullptr;
        SystemMotion *motion = nullptr;
        // The epic's card in the peek; none opens no peek.
        EpicCardMaker epicCard = {};
    };

    LifecycleEpicsPage(AppModel &model, Pane pane, QWidget *parent = nullptr);
    LifecycleEpicsPage(AppModel &model, Pane pane, Services services, QWidget *parent = nullptr);
    ~LifecycleEpicsPage() override;

    // Where an epic opens from the board.
    static EpicSection opensAt(const EpicEntry &epic);
    // Case and accents aside, the title holds the query as typed.
    bool matches(const EpicEntry &epic) const;
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }
    Pane pane() const { return m_pane; }
    void setPane(Pane pane);

    // The whole queue of the current snapshot with `moved` directly before
    // `before`, written in one go; a failure becomes the session's issue.
    void reorder(const QUuid &moved, const std::optional<QUuid> &before);
    void openEpic(const QUuid &epic, EpicSection section);
    const std::optional<QUuid> &openEpicID() const { return m_open; }
    void closeEpic();
    // Null unless an epic is open in the peek.
    QWidget *epicCard() const { return m_card; }
    EpicSection section() const { return m_section; }
    // Takes the work route's epic, once.
    void follow();
    void startComposing();
    // The story picker's done action.
    void compose(const std::string &title, const std::vector<QUuid> &stories);

    WorkBoardModel &board() const { return *m_board; }
    QFrame *composer() const { return m_composer; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keepCurrent();
    void published();
    void decidePeek();
    bool canPopOut() const;
    void popOut();
    void rebuildContent();
    void rebuildNotes();
    void watchQueue();
    QWidget *history(const WorkSnapshot &snapshot);

    QPointer<AppModel> m_model;
    std::unique_ptr<WorkBoardModel> m_board;
    Pane m_pane;
    QString m_query;
    std::optional<QUuid> m_open;
    EpicSection m_section;
    Services m_services;
    WorkPeek *m_peek = nullptr;
    QPointer<QWidget> m_card;
    std::optional<QUuid> m_cardFor;
    // What the page last drew, to pass over a publication that changes
    // nothing.
    LoadingDrawn m_drawn;
    // The board's count of new snapshots when the peek's card was last set.
    std::int64_t m_cardPublication = -1;
    QHBoxLayout *m_toolbarRow = nullptr;
    QWidget *m_newButton = nullptr;
    QWidget *m_switch = nullptr;
    int m_notesIndex = 0;
    std::vector<QWidget *> m_notes;
    QVBoxLayout *m_content = nullptr;
    QPointer<EpicsBoard> m_epicsBoard;
    QPointer<QFrame> m_composer;
    QPointer<LifecycleQueue> m_watchedQueue;
    QPointer<QObject> m_queueWatch;
};

} // namespace quorl
