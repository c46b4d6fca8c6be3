#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/models/work_popout_target.h"

#include <QUuid>

#include <functional>
#include <memory>

class QWidget;

namespace quorl {

class AppModel;
class ProjectStore;

// A card a page's peek keeps and hands each newer snapshot of its board.
class SnapshotCard {
public:
    virtual ~SnapshotCard() = default;
    virtual void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot) = 0;
};

// What a page gives the epic window it shows as its peek.
struct EpicPeekRequest {
    std::shared_ptr<ProjectStore> store;
    std::shared_ptr<const WorkSnapshot> snapshot;
    QUuid epic;
    EpicSection section;
    std::function<void(const EpicSection &)> sectionChanged;
    // None leaves the pop-out out.
    std::function<void()> popOut;
    std::function<void()> close;
};

// Makes an epic's card for a peek; the card is a SnapshotCard too.
using EpicCardMaker = std::function<QWidget *(AppModel &session, EpicPeekRequest request)>;

} // namespace quorl
