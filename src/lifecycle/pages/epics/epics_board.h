#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class LifecycleBoard;
class SceneRegistry;

// The project's epics in four columns: Proposals, Queued (in the queue's
// groups), In progress and Retro. Built afresh on every snapshot; it keeps
// nothing. Only queued cards are dragged, and only they take a drop: an
// epic dropped on a queued card goes directly before it.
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

    // The note line of a card: why its plan cannot be built on yet.
    static std::optional<std::string> planNote(const EpicEntry &epic);

    LifecycleBoard &board() const { return *m_board; }

private:
    LifecycleBoard *m_board;
};

} // namespace quorl
