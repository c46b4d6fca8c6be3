#pragma once

#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/stretch.h"
#include "record/queries/stretch_totals.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace quorl {

class StoreSession;

// The time ledger. A time handed in is normalised to what the record keeps;
// without one the store's clock gives it.

// Opens a stretch for a live subject; one stretch of a kind is open per
// subject at a time. The queue's stretches are kept against `projectID`,
// the store's own.
Stretch openStretch(StoreSession &session, const QUuid &projectID, StretchKind kind, StretchSubjectKind subjectKind,
                    const QUuid &subjectID, const std::optional<Date> &at = std::nullopt);
Stretch closeStretch(StoreSession &session, StretchKind kind, StretchSubjectKind subjectKind, const QUuid &subjectID,
                     const std::optional<Date> &at = std::nullopt);
// As closeStretch, for an end read off the clock as it happens: a time
// before the stretch's start (the clock went back since it opened) ends it
// at its start, where closeStretch would refuse it until the clock passed
// the start again.
Stretch closeStretchNoEarlierThanStart(StoreSession &session, StretchKind kind, StretchSubjectKind subjectKind,
                                       const QUuid &subjectID, const std::optional<Date> &at = std::nullopt);
// Adds a conversation's token spend to its open stretch, the working one
// first; without an open stretch it keeps them in a closed working stretch
// of no length.
Stretch recordTokens(StoreSession &session, const TokenCount &tokens, const QUuid &conversationID,
                     const std::optional<Date> &at = std::nullopt);

std::vector<Stretch> stretchesFor(StoreSession &session, const QUuid &subjectID);
// The stretches that overlap the window.
std::vector<Stretch> stretchesBetween(StoreSession &session, Date from, Date to);
std::vector<Stretch> stretchesOfSubjects(StoreSession &session, const std::vector<QUuid> &subjectIDs);
StretchTotals stretchTotals(StoreSession &session, Date from, Date to);
StretchTotals stretchTotalsOfStory(StoreSession &session, const QUuid &storyID, Date asOf);
// The epic's own time with its conversations', plus that of each of its
// stories.
StretchTotals stretchTotalsOfEpic(StoreSession &session, const QUuid &epicID, Date asOf);

// The ids whose stretches make up a story's or an epic's time: its own, its
// role conversations' and its developer's or coordinator's, each once.
std::vector<QUuid> storySubjects(StoreSession &session, const Item &story);
// The same from the conversations about the story, already read.
std::vector<QUuid> storySubjects(const Item &story, const std::vector<RoleConversation> &conversations);
std::vector<QUuid> epicSubjects(StoreSession &session, const Epic &epic);

} // namespace quorl
