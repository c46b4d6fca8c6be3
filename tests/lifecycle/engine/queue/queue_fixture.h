#pragma once

#include "pick_up_fixture.h"

#include "lifecycle/engine/queue/lifecycle_queue.h"

#include <QTimeZone>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorl::testing {

// The person's time zone in the queue's tests, with both daylight-saving
// changes.
inline const QTimeZone berlin("Europe/Berlin");

// The real engine of a git project with the fake bridge, and a queue of its
// own that the test ticks by hand on the fixture's clock, in Berlin.
class QueueTest : public PickUpTest {
protected:
    // A look the queue started by itself (a record change, the clock's move,
    // a gate that ended) ends before the engine it works on goes.
    ~QueueTest() override;

    void openQueue();
    void tick();
    std::vector<Event> projectEvents();
    Epic fetched(const Epic &epic);
    Item fetched(const Item &item);
    // An epic picked up by the engine, with its coordinator and its branch.
    Epic pickedUpEpic(const std::string &title);
    Phase phase(const Epic &epic, std::int64_t position);
    Item storyIn(const Epic &epic, const Phase &phase, const std::string &title, std::int64_t order);
    void freshnessNote(const Epic &epic);
    // A commit on the project's own checkout; its id.
    std::string commit(const std::string &subject);

    std::shared_ptr<LifecycleQueue> queue;
};

} // namespace quorl::testing
