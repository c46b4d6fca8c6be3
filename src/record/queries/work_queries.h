#pragma once

#include "record/queries/resolution_filter.h"
#include "record/queries/stage_completion.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/prototype.h"
#include "record/types/stage.h"
#include "record/types/subtask.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// Read queries over the work records, each one statement in a fixed order.
// They run on the store's executor and write nothing; an id that names no
// record gives an empty list.

// Every live item of the epic, stories or not, by phase position, plan
// order and creation.
std::vector<Item> storiesOfEpic(StoreSession &session, const QUuid &epicID);
// The few columns of a story that the stall watch looks at on every tick.
struct StoryOutline {
    QUuid id;
    std::string title;
    std::optional<Resolution> resolution;
    std::optional<QUuid> developerConversationID;
    std::optional<QUuid> environmentID;

    // The same rule as the item's.
    bool isStory() const { return resolution == Resolution::story; }

    static StoryOutline of(const Item &item);
};
// The live stories of several epics, items of other resolutions left out,
// each epic's in the order of `storiesOfEpic`; an epic without stories is
// left out. Read whole, the rows of a large record took most of a look.
std::map<QUuid, std::vector<StoryOutline>> storyOutlinesOfEpics(StoreSession &session,
                                                                const std::vector<QUuid> &epicIDs);
std::vector<Item> storiesOfPhase(StoreSession &session, const QUuid &phaseID);
// The backlog order: unsorted first, then high, normal and low; then rank.
std::vector<Item> items(StoreSession &session, const ResolutionFilter &resolution,
                        const std::optional<QUuid> &epicID = std::nullopt);
std::vector<Epic> proposals(StoreSession &session);
// The epics written for a plan item, oldest first.
std::vector<Epic> epicsOfPlan(StoreSession &session, const QUuid &planItemID);
// The stories written for a plan item that sit in none of its epics, oldest
// first; a story placed in another plan's epic is still loose here.
std::vector<Item> storiesOfPlan(StoreSession &session, const QUuid &planItemID);
std::vector<Epic> queuedEpics(StoreSession &session);
std::vector<Phase> phasesOfEpic(StoreSession &session, const QUuid &epicID);
std::vector<Subtask> subtasksOfStory(StoreSession &session, const QUuid &storyID);
std::vector<Prototype> prototypesOfItem(StoreSession &session, const QUuid &itemID, bool includeBurnt);
std::vector<ItemFinding> findingsOfItem(StoreSession &session, const QUuid &itemID);
std::vector<OutcomeStory> outcomeStoriesOf(StoreSession &session, const QUuid &itemID);
std::vector<StageCompletion> completionsOf(StoreSession &session, const StageSubject &subject, bool includeVoided);
// The live completions of several subjects of one kind in one statement,
// each subject's in the order of `completionsOf`; a subject without any is
// left out.
std::map<QUuid, std::vector<StageCompletion>> liveCompletionsOfEach(StoreSession &session, StageSubjectKind kind,
                                                                    const std::vector<QUuid> &subjectIDs);
// Only the stages of those completions, read without the rest of each row,
// for the callers that ask which stages are done on every tick.
std::map<QUuid, std::vector<Stage>> liveStagesOfEach(StoreSession &session, StageSubjectKind kind,
                                                     const std::vector<QUuid> &subjectIDs);
// Which of the subjects have a live completion of the stage, in one
// statement that reads no other completion.
std::set<QUuid> subjectsWithLiveStage(StoreSession &session, const Stage &stage, const std::vector<QUuid> &subjectIDs);
std::vector<Environment> liveEnvironments(StoreSession &session);
// The number a new environment takes: the lowest free one from 1, since 0
// is the project's own checkout. Only computed: a caller that creates an
// environment goes through insertEnvironment, which chooses and inserts in
// one transaction.
std::int64_t lowestFreeEnvironmentIndex(StoreSession &session);

} // namespace quorl
