#pragma once

#include "core/time/date.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/queries/epic_progress.h"
#include "record/queries/story_progress.h"
#include "record/queries/stretch_totals.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/stretch.h"

#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// The per-record reads of the snapshot load, each giving exactly what the
// store operation of the same name gives. The load asks them once per
// epic and story; an implementation may read a table once and answer
// from it, as long as every answer stays the same.
class WorkReads {
public:
    virtual ~WorkReads() = default;

    // For the few reads made for only some entries, on the thread that
    // called the load.
    virtual StoreSession &session() = 0;
    // Whether every read but session() may be asked from several threads
    // at once, as reads that answer from what they read up front may.
    virtual bool answersConcurrently() const { return false; }

    virtual StoryProgress storyProgress(const Item &story) = 0;
    virtual EpicProgress epicProgress(const Epic &epic) = 0;
    // The live epics and surfaces in the order of the session's list, and
    // of every epic that went out, live or not, its newest release time;
    // each kept by the reads for as long as they live.
    virtual const std::vector<Epic> &epics() = 0;
    virtual const std::vector<Surface> &surfaces() = 0;
    virtual const std::map<QUuid, Date> &epicReleaseTimes() = 0;
    // The items resolved as stories, in the backlog's order, kept as the
    // epics are. The load reads only their ids, creation times, titles,
    // bodies, priorities, ranks, resolutions, focus, epics, phases, plan
    // orders, developers and readiness for tonight, so the rest may be left
    // unread.
    virtual const std::vector<Item> &stories() = 0;
    // Every open input in the order the person is asked (needsYou), kept
    // as the epics are.
    virtual const std::vector<Input> &needsYou() = 0;
    // The ids of those of storiesOfEpic's or storiesOfPhase's items that
    // are stories, in their order: the load needs no more of them.
    virtual std::vector<QUuid> storyIDsOfEpic(const QUuid &epicID) = 0;
    virtual std::vector<QUuid> storyIDsOfPhase(const QUuid &phaseID) = 0;
    // Of selectedTestsOfStory's tests and scopesOfItem's scopes, in their
    // order, only what the entries show: a test's id, name and expected
    // time, a scope's name.
    virtual std::vector<TestEntry> selectedTests(const QUuid &storyID) = 0;
    virtual std::vector<std::string> scopeNames(const QUuid &itemID) = 0;
    virtual std::vector<RoleConversation> conversationsAbout(const QUuid &subjectID) = 0;
    // When the live role conversation opened.
    virtual std::optional<Date> conversationOpenedAt(const QUuid &id) = 0;
    // In the store's order; the load reads only their subjects, kinds,
    // times and tokens, so their ids and stamps may be left unread.
    virtual std::vector<Stretch> stretchesFor(const QUuid &subjectID) = 0;
    virtual StretchTotals stretchTotalsOfEpic(const Epic &epic, Date asOf) = 0;
    // Room for an entry of each of stories(), and the places of epics()
    // and stories() by id. Fifty thousand entries made at once took a
    // pause of their own, so reads that have the stories early may make
    // both beside the reading of the rest; otherwise they are made when
    // asked, on the thread that asks.
    virtual std::vector<StoryEntry> storyEntryRoom() { return std::vector<StoryEntry>(stories().size()); }
    virtual WorkSnapshotIndex::Places placesByID()
    {
        return {quorl::placesByID(epics()), quorl::placesByID(stories())};
    }
    // The live finding, asked only for those of open set-up inputs.
    virtual std::optional<Finding> finding(const QUuid &id) = 0;
    // At least the warnings of `eventsFor` and, for an epic, its verdicts,
    // in its order; the load reads only their kinds and details, so the
    // rest may be left unread.
    virtual std::vector<Event> eventsFor(const QUuid &subjectID) = 0;
};

// The snapshot of the record that `reads` give, its index already made,
// with the sentences about set-up inputs whose findings are gone added to
// `missing`.
WorkSnapshot buildWorkSnapshot(WorkReads &reads, Date now, std::optional<std::string> tonightAt,
                               std::vector<std::string> &missing);

// The reads of a whole record, each live table read once up front in the
// order its per-record operation sorts by and kept by key.
std::unique_ptr<WorkReads> gatheredWorkReads(StoreSession &session);

} // namespace quorl
