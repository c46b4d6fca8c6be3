#include "record/queries/person_queries.h"

#include "record/database/live_select.h"
#include "record/types/needs_you.h"
#include "record/row.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"

#include <algorithm>

namespace quorl {

std::vector<RoleConversation> conversationsAbout(StoreSession &session, const QUuid &subjectID)
{
    return selectLive<RoleConversation>(session, "about_id = ?", "opened_at, rowid", {sqlUUID(subjectID)});
}

std::map<QUuid, std::vector<RoleConversation>> conversationsAboutEach(StoreSession &session,
                                                                      const std::vector<QUuid> &subjectIDs)
{
    std::map<QUuid, std::vector<RoleConversation>> found;
    if (subjectIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(subjectIDs);
    for (RoleConversation &conversation : selectLive<RoleConversation>(session, "about_id IN (" + placeholders + ")",
                                                                       "opened_at, rowid", std::move(values)))
        if (conversation.aboutID)
            found[*conversation.aboutID].push_back(std::move(conversation));
    return found;
}

std::vector<RoleConversation> conversationsOfRole(StoreSession &session, ConversationRole role)
{
    return selectLive<RoleConversation>(session, "role = ?", "opened_at, rowid", {sql(role)});
}

std::vector<Input> inputsAbout(StoreSession &session, const QUuid &aboutID, bool openOnly)
{
    return selectLive<Input>(session, openOnly ? "about_id = ? AND answered_at IS NULL" : "about_id = ?",
                             "opened_at, created_at, rowid", {sqlUUID(aboutID)});
}

std::vector<Input> needsYou(StoreSession &session)
{
    return NeedsYou::order(selectLive<Input>(session, "answered_at IS NULL", "created_at, id"));
}

std::set<QUuid> idsWaitingOnThePerson(StoreSession &session)
{
    // Only the few columns the ids come from: reading each open input whole
    // took most of the time.
    std::set<QUuid> ids;
    const std::string open = "inputs.answered_at IS NULL AND inputs.deleted_at IS NULL";
    session.database().forEachRow("SELECT about_id, holds_up, holds FROM inputs WHERE " + open, {}, "inputs",
                                  [&ids](const Row &row) {
                                      ids.insert(row.uuidAt(0));
                                      for (const std::size_t column : {1, 2})
                                          if (const std::optional<QUuid> id = row.optionalUUIDAt(column))
                                              ids.insert(*id);
                                  });
    session.database().forEachRow(
        "SELECT shows.conversation_id, shows.story_id FROM inputs JOIN shows ON shows.id = inputs.about_id WHERE "
            + open + " AND inputs.kind IN (?, ?) AND shows.deleted_at IS NULL",
        {sql(InputKind::look), sql(InputKind::direction)}, "shows", [&ids](const Row &row) {
            ids.insert(row.uuidAt(0));
            ids.insert(row.uuidAt(1));
        });
    return ids;
}

std::vector<Question> questionsAskedBy(StoreSession &session, const QUuid &conversationID)
{
    return selectLive<Question>(session, "conversation_id = ?", "asked_at, rowid", {sqlUUID(conversationID)});
}

std::vector<Question> openQuestionsFor(StoreSession &session, const QUuid &conversationID)
{
    return selectLive<Question>(
        session,
        "target_conversation_id = ? AND answered_at IS NULL\n"
        "AND id NOT IN (SELECT about_id FROM inputs WHERE answered_at IS NULL AND deleted_at IS NULL)",
        "asked_at, rowid", {sqlUUID(conversationID)});
}

std::vector<Question> openQuestionsAbout(StoreSession &session, const QUuid &subjectID)
{
    return selectLive<Question>(session,
                                "answered_at IS NULL AND conversation_id IN (SELECT id FROM conversations WHERE "
                                "about_id = ? AND deleted_at IS NULL)",
                                "asked_at, rowid", {sqlUUID(subjectID)});
}

std::map<QUuid, std::vector<Question>> openQuestionsAboutEach(StoreSession &session,
                                                              const std::vector<QUuid> &subjectIDs)
{
    std::map<QUuid, std::vector<Question>> found;
    if (subjectIDs.empty())
        return found;
    const auto [placeholders, values] = StoreSession::list(subjectIDs);
    const std::string ofSubjects = " FROM conversations WHERE about_id IN (" + placeholders + ") AND deleted_at IS NULL";
    std::map<QUuid, QUuid> subjectOf;
    session.database().forEachRow("SELECT id, about_id" + ofSubjects, values, "conversations",
                                  [&subjectOf](const Row &row) { subjectOf.emplace(row.uuid("id"), row.uuid("about_id")); });
    if (subjectOf.empty())
        return found;
    for (Question &question : selectLive<Question>(
             session, "answered_at IS NULL AND conversation_id IN (SELECT id" + ofSubjects + ")", "asked_at, rowid", values))
        if (const auto subject = subjectOf.find(question.conversationID); subject != subjectOf.end())
            found[subject->second].push_back(std::move(question));
    return found;
}

std::vector<PersonQuestion> personQuestionsOfItem(StoreSession &session, const QUuid &itemID)
{
    std::vector<PersonQuestion> kept;
    for (const RoleConversation &conversation : conversationsAbout(session, itemID)) {
        for (Question &question : questionsAskedBy(session, conversation.id)) {
            auto open = inputsAbout(session, question.id, true);
            std::optional<Input> input;
            if (!open.empty())
                input = std::move(open.front());
            const bool concernsPerson
                = question.route == QuestionRoute::person || input || question.answeredBy == Party::person();
            if (concernsPerson)
                kept.push_back(PersonQuestion{std::move(question), std::move(input)});
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const PersonQuestion &a, const PersonQuestion &b) {
        return a.question.askedAt < b.question.askedAt;
    });
    return kept;
}

std::optional<Item> planningItemOfQuestion(StoreSession &session, const QUuid &questionID)
{
    const Question question = session.require<Question>(questionID);
    const auto conversation = session.fetch<RoleConversation>(question.conversationID);
    if (!conversation || !conversation->aboutID)
        return std::nullopt;
    auto item = session.fetch<Item>(*conversation->aboutID);
    if (!item || item->resolution)
        return std::nullopt;
    return item;
}

std::vector<Option> optionsOf(StoreSession &session, const QUuid &aboutID)
{
    return selectLive<Option>(session, "about_id = ?", "position", {sqlUUID(aboutID)});
}

std::vector<Note> notesAbout(StoreSession &session, const QUuid &aboutID, bool unreadOnly)
{
    return selectLive<Note>(session, unreadOnly ? "about_id = ? AND read_at IS NULL" : "about_id = ?", "created_at, id",
                            {sqlUUID(aboutID)});
}

std::vector<Finding> findings(StoreSession &session, FindingStatus status)
{
    return selectLive<Finding>(session, "status = ?", "created_at, id", {sql(status)});
}

} // namespace quorl
