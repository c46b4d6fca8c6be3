#include "queue_fixture.h"

#include "core/files/file_access.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/phase.h"

namespace quorl::testing {

QueueTest::~QueueTest()
{
    if (queue)
        finishQueue(*queue);
}

void QueueTest::openQueue()
{
    openEngine();
    queue = std::make_shared<LifecycleQueue>(engine());
    queue->zone = berlin;
}

void QueueTest::tick()
{
    runTask(queue->tick());
}

std::vector<Event> QueueTest::projectEvents()
{
    const QUuid id = store().projectID();
    return runTask(store().perform([id](StoreSession &session) { return eventsFor(session, id); }));
}

Epic QueueTest::fetched(const Epic &epic)
{
    return *runTask(store().fetch<Epic>(epic.id));
}

Item QueueTest::fetched(const Item &item)
{
    return *runTask(store().fetch<Item>(item.id));
}

Epic QueueTest::pickedUpEpic(const std::string &title)
{
    const Epic epic = startedEpic(title);
    runTask(engine().pickUpEpic(epic.id));
    return fetched(epic);
}

Phase QueueTest::phase(const Epic &epic, std::int64_t position)
{
    return runTask(store().insert(phaseRecord(epic.id, position, "Phase", "It works")));
}

Item QueueTest::storyIn(const Epic &epic, const Phase &phase, const std::string &title, std::int64_t order)
{
    Item item = itemRecord(title, Resolution::story);
    item.epicID = epic.id;
    item.phaseID = phase.id;
    item.planOrder = order;
    return runTask(store().insert(std::move(item)));
}

void QueueTest::freshnessNote(const Epic &epic)
{
    runTask(store().insert(Note(NoteAboutKind::epic, epic.id, std::nullopt, "Freshness check: the plan holds.")));
}

std::string QueueTest::commit(const std::string &subject)
{
    writeFileAtomically(project / (subject + ".txt"), subject);
    git(project, {"add", "."});
    git(project, {"commit", "-q", "-m", subject});
    return git(project, {"rev-parse", "HEAD"});
}

} // namespace quorl::testing
