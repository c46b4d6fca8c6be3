#pragma once

#include "record/queries/epic_progress.h"
#include "record/queries/story_progress.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/stage_segment.h"

#include <QUuid>

#include <map>
#include <vector>

namespace quorl {

class StoreSession;

// What a story's or an epic's stage bar, card and warning strip show,
// gathered from the record without a transaction: the reads run back to
// back on the store's executor, so no write lands between them.
StoryProgress storyProgress(StoreSession &session, const QUuid &storyID);
// The same with the story's latest warnings already read, as a read of
// many stories gathers them for all at once.
StoryProgress storyProgress(StoreSession &session, const QUuid &storyID, std::vector<Event> latestWarnings);
// storyProgress of each story, read with a few statements for a few
// hundred stories at a time rather than a dozen for each: what a page
// listing thousands of stories reads. Each story asked is in the map, with
// its warnings from `latestWarnings` (none when it has no entry there); a
// story missing from the record fails it as storyProgress does.
std::map<QUuid, StoryProgress> storyProgressOf(
    StoreSession &session, const std::vector<QUuid> &storyIDs, std::map<QUuid, std::vector<Event>> latestWarnings);
// Stories read live for a read of many, with the subjects whose work
// counts for each: a story's own id, its role conversations and its
// developer's. A story missing from the record fails the read as
// storyProgress does.
struct StoriesAndSubjects {
    std::map<QUuid, Item> items;
    std::map<QUuid, std::vector<RoleConversation>> conversations;
    // Which stories each subject counts for.
    std::map<QUuid, std::vector<QUuid>> storiesOfSubject;
    // Each subject once, in the order the stories name them.
    std::vector<QUuid> subjects;
};
StoriesAndSubjects readStoriesAndSubjects(StoreSession &session, const std::vector<QUuid> &stories);
// The unanswered inputs that count for each story read: those about one of
// its subjects, about one of its live shows (`shows`, read already) or
// about a live question one of its subjects asked; each once, in the order
// read.
std::map<QUuid, std::vector<Input>> openInputsOfEach(
    StoreSession &session, const StoriesAndSubjects &read, const std::map<QUuid, std::vector<Show>> &shows);
EpicProgress epicProgress(StoreSession &session, const QUuid &epicID);
std::vector<StageSegment> segmentsOfStory(StoreSession &session, const QUuid &storyID);
std::vector<StageSegment> segmentsOfEpic(StoreSession &session, const QUuid &epicID);

// Whether an agent works on one of the subjects right now: an open
// working stretch.
bool agentWorking(StoreSession &session, const std::vector<QUuid> &subjects);
// Whether background work or a gate runs for one of the subjects.
bool backgroundWork(StoreSession &session, const std::vector<QUuid> &subjects);
// The unanswered inputs about the subjects, about live shows of the
// stories, or about live questions the subjects asked.
std::vector<Input> openInputs(
    StoreSession &session, const std::vector<QUuid> &subjects, const std::vector<QUuid> &stories);

} // namespace quorl
