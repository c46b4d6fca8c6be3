#pragma once

#include "record/setup/finding.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/option.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"

#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorl {

class StoreSession;

// A question that concerns the person, with its oldest open input if any.
struct PersonQuestion {
    Question question;
    std::optional<Input> input;
};

// Read queries over what involves the person and the role conversations.
// They run on the store's executor and write nothing.

std::vector<RoleConversation> conversationsAbout(StoreSession &session, const QUuid &subjectID);
// Of each subject that has any, in one read, in the order of conversationsAbout.
std::map<QUuid, std::vector<RoleConversation>> conversationsAboutEach(StoreSession &session,
                                                                      const std::vector<QUuid> &subjectIDs);
std::vector<RoleConversation> conversationsOfRole(StoreSession &session, ConversationRole role);
// Oldest first; only unanswered ones with `openOnly`.
std::vector<Input> inputsAbout(StoreSession &session, const QUuid &aboutID, bool openOnly);
// The open inputs in the order of the "needs you" list.
std::vector<Input> needsYou(StoreSession &session);
// The ids of everything that waits on the person: what each open input is
// about, holds up and holds, and the conversation and story of each show
// that an open look or direction is about. Asked on every tick of the
// queue, so it reads only the columns it needs.
std::set<QUuid> idsWaitingOnThePerson(StoreSession &session);
std::vector<Question> questionsAskedBy(StoreSession &session, const QUuid &conversationID);
// Unanswered questions routed to the conversation that do not wait on the
// person.
std::vector<Question> openQuestionsFor(StoreSession &session, const QUuid &conversationID);
std::vector<Question> openQuestionsAbout(StoreSession &session, const QUuid &subjectID);
// The same for several subjects in two statements; a subject without any
// is left out.
std::map<QUuid, std::vector<Question>> openQuestionsAboutEach(StoreSession &session,
                                                              const std::vector<QUuid> &subjectIDs);
std::vector<PersonQuestion> personQuestionsOfItem(StoreSession &session, const QUuid &itemID);
// The unresolved item that the asking conversation works on. Fails on a
// question id that names no live question.
std::optional<Item> planningItemOfQuestion(StoreSession &session, const QUuid &questionID);
std::vector<Option> optionsOf(StoreSession &session, const QUuid &aboutID);
std::vector<Note> notesAbout(StoreSession &session, const QUuid &aboutID, bool unreadOnly);
std::vector<Finding> findings(StoreSession &session, FindingStatus status);

} // namespace quorl
