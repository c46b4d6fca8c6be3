#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QUuid>

#include <functional>
#include <memory>

class QWidget;

namespace quorl {

class AppModel;
class ProjectStore;

// A story's card a page's peek keeps and hands each newer snapshot, with
// the story as that snapshot holds it.
class StorySnapshotCard {
public:
    virtual ~StorySnapshotCard() = default;
    virtual void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story) = 0;
};

// What a page gives the story pop-out it shows as its peek.
struct StoryPeekRequest {
    std::shared_ptr<ProjectStore> store;
    std::shared_ptr<const WorkSnapshot> snapshot;
    StoryEntry story;
    // None leaves the pop-out out.
    std::function<void()> popOut;
    // None offers no way to the story's epic.
    std::function<void()> openEpic;
    std::function<void()> close;
};

// Makes a story's card for a peek; the card is a StorySnapshotCard too.
using StoryCardMaker = std::function<QWidget *(AppModel &session, StoryPeekRequest request)>;

// Makes the decision pop-out of one input for a peek; it loads the input
// itself and calls `close` when the person closes it.
using InputCardMaker = std::function<QWidget *(AppModel &session, std::shared_ptr<ProjectStore> store,
                                               const QUuid &input, std::function<void()> close)>;

} // namespace quorl
