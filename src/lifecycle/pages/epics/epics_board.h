#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class AppModel;
class BoardColumn;
class CardFrame;
class LifecycleBoard;
class SceneRegistry;

// The project's epics in four columns: Proposals, Queued (in the queue's
// groups), In progress and Retro. A new snapshot updates the board in
// place: the columns stay, and so do the cards whose epic shows as it did,
// so a change to a few epics costs a few cards, and the columns' scroll
// positions and the focused card are kept. Only queued cards are dragged,
// and only they take a drop: an epic dropped on a queued card goes
// directly before it.
class EpicsBoard final : public QWidget {
    Q_OBJECT
public:
    static constexpr double minColumnWidth = 288;

    struct Actions {
        // The page's search test; a card shows only when it passes.
        std::function<bool(const EpicEntry &)> matches;
        std::function<void(const EpicEntry &)> open;
        // The dragged epic and the one it is dropped before.
        std::function<void(const QUuid &moved, const std::optional<QUuid> &before)> reorder;
    };

    EpicsBoard(AppModel &model, SceneRegistry *scenes, const WorkSnapshot &snapshot, Actions actions,
               QWidget *parent = nullptr);
    ~EpicsBoard() override;

    // The note line of a card: why its plan cannot be built on yet.
    static std::optional<std::string> planNote(const EpicEntry &epic);

    // Shows `snapshot`, which the board needs no longer than this call,
    // and the page's search as it stands.
    void present(const WorkSnapshot &snapshot);

    LifecycleBoard &board() const { return *m_board; }

private:
    struct Card;

    CardFrame *card(const WorkSnapshot &snapshot, const EpicEntry &epic, bool queued, int column,
                    QHash<QUuid, Card> &made);

    AppModel &m_model;
    SceneRegistry *m_scenes;
    Actions m_actions;
    std::array<BoardColumn *, 4> m_columns{};
    LifecycleBoard *m_board;
    QHash<QUuid, Card> m_cards;
    std::vector<std::pair<QString, QWidget *>> m_headings;
    // Kept cards that change columns in the update under way, each with
    // the column it leaves.
    std::vector<std::pair<CardFrame *, int>> m_moving;
};

} // namespace quorl
