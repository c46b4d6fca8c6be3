#pragma once

#include "app/app_log.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/record_test_support.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/stage.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"
#include "support/run_task.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quorl::testing {

// A real migrated project record with builders for the work records a
// snapshot is read from. Times step on the manual clock, so records made
// one after another keep their order.
// Of each story what the snapshot's load reads of it: its id, creation
// time, title, body, priority, rank, resolution, focus, epic, phase, plan
// order, developer and readiness for tonight.
using LoadedStoryFields
    = std::tuple<QUuid, Date, std::string, std::string, ItemPriority, std::int64_t, std::optional<Resolution>,
                 std::optional<std::string>, std::optional<QUuid>, std::optional<QUuid>, std::optional<std::int64_t>,
                 std::optional<QUuid>, bool>;
std::vector<LoadedStoryFields> loadedFields(const std::vector<Item> &stories);

class WorkRecordTest : public StoreFixture {
protected:
    template<RecordType T>
    T add(T record)
    {
        clock.advance(Duration(1000));
        return runTask(store->insert(std::move(record)));
    }
    template<RecordType T>
    T change(T record)
    {
        return runTask(store->update(std::move(record)));
    }
    template<typename F>
    auto perform(F body)
    {
        clock.advance(Duration(1000));
        return runTask(store->perform(std::move(body)));
    }

    // The file the session's connection reads, for another program's.
    static std::string recordFile(StoreSession &session);

    Epic addEpic(const std::string &title);
    // An epic whose build started and, when `pickedUp`, was picked up.
    Epic addStartedEpic(const std::string &title, bool pickedUp);
    Phase addPhase(const QUuid &epic, std::int64_t position, const std::string &name = "Phase");
    Item addStory(const std::string &title, std::optional<QUuid> epic = std::nullopt,
                  std::optional<QUuid> phase = std::nullopt);
    Subtask addSubtask(const QUuid &story, std::int64_t position, const std::string &what);
    Surface addSurface(const std::string &name);
    RoleConversation addConversation(ConversationRole role, std::optional<QUuid> about,
                                     std::optional<Date> closedAt = std::nullopt);
    Show addShow(const QUuid &story, std::optional<QUuid> subtask, const std::string &commit,
                 std::optional<ShowVerdict> verdict = std::nullopt);
    Input addInput(InputKind kind, const QUuid &about, std::optional<QUuid> holdsUp = std::nullopt,
                   std::optional<QUuid> surface = std::nullopt, std::optional<QUuid> holds = std::nullopt);
    Stretch addStretch(const QUuid &subject, StretchKind kind, Date startedAt, std::optional<Date> endedAt);
    ProjectTest addSelectedTest(const QUuid &story, const std::string &name, std::optional<std::int64_t> expectedMs);
    Finding addFinding(const std::string &what, std::optional<SetupPart> part = std::nullopt);
    void complete(const Stage &stage, const QUuid &subject);
    void voidCompletion(const Stage &stage, const QUuid &subject);
    void release(const QUuid &epic);
    // A green gate run of the phase, finished now.
    void passPhase(const QUuid &phase);
    // The proposal and queued stages done: the epic stands at its phases.
    void atPhases(const QUuid &epic);
    void removeFinding(const QUuid &finding);

    // The story with a developer conversation, opened now.
    Item pickUp(Item story);

    WorkSnapshot load(std::optional<std::string> tonightAt = std::nullopt);
    const EpicEntry &epicIn(const WorkSnapshot &snapshot, const QUuid &id);
    const StoryEntry &storyIn(const WorkSnapshot &snapshot, const QUuid &id);

    std::shared_ptr<AppLog> log = std::make_shared<AppLog>(std::nullopt, clock);
};

} // namespace quorl::testing
