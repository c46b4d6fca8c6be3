#include "record/operations/stretch_operations.h"

#include "core/quorl_error.h"
#include "record/database/live_select.h"
#include "record/queries/person_queries.h"
#include "record/releases/release.h"
#include "record/types/role_conversation.h"
#include "record/store_session.h"
#include "record/timestamp.h"
#include "record/queries/work_queries.h"

#include <algorithm>
#include <string>

namespace quorl {

namespace {

Date storedTime(StoreSession &session, const std::optional<Date> &at)
{
    if (!at)
        return session.now();
    try {
        return Timestamp::parse(Timestamp::format(*at));
    } catch (const QuorlError &) {
        return *at;
    }
}

void requireStretchSubject(StoreSession &session, const QUuid &projectID, StretchSubjectKind subjectKind,
                           const QUuid &subjectID)
{
    switch (subjectKind) {
    case StretchSubjectKind::conversation:
        session.require<RoleConversation>(subjectID);
        return;
    case StretchSubjectKind::story:
        if (session.require<Item>(subjectID).resolution != Resolution::story)
            throw QuorlError("Only a story has a timeline of its own.");
        return;
    case StretchSubjectKind::epic:
        session.require<Epic>(subjectID);
        return;
    case StretchSubjectKind::queue:
        if (subjectID != projectID)
            throw QuorlError("The queue's stretches are kept against the project id.");
        return;
    case StretchSubjectKind::release:
        session.require<Release>(subjectID);
        return;
    }
}

std::optional<Stretch> openStretchOf(StoreSession &session, StretchKind kind, StretchSubjectKind subjectKind,
                                     const QUuid &subjectID)
{
    return firstLive<Stretch>(session, "subject_kind = ? AND subject_id = ? AND kind = ? AND ended_at IS NULL",
                              "created_at, id", {sql(subjectKind), sqlUUID(subjectID), sql(kind)});
}

void addOnce(std::vector<QUuid> &ids, const QUuid &id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

std::vector<QUuid> subjectsFrom(const QUuid &ownID, const std::vector<RoleConversation> &conversations,
                                const std::optional<QUuid> &leadConversation)
{
    std::vector<QUuid> ids{ownID};
    for (const RoleConversation &conversation : conversations)
        addOnce(ids, conversation.id);
    if (leadConversation)
        addOnce(ids, *leadConversation);
    return ids;
}

std::vector<QUuid> subjectsOf(StoreSession &session, const QUuid &ownID, const std::optional<QUuid> &leadConversation)
{
    return subjectsFrom(ownID, conversationsAbout(session, ownID), leadConversation);
}

StretchTotals totalsUpTo(StoreSession &session, const std::vector<QUuid> &subjects, Date asOf)
{
    return StretchTotals(stretchesOfSubjects(session, subjects), std::nullopt, asOf);
}

Stretch closeOpenStretch(StoreSession &session, StretchKind kind, StretchSubjectKind subjectKind,
                         const QUuid &subjectID, const std::optional<Date> &at, bool noEarlierThanStart)
{
    return session.transaction([&] {
        auto open = openStretchOf(session, kind, subjectKind, subjectID);
        if (!open)
            throw QuorlError("No " + std::string(rawValue(kind)) + " stretch is open for that "
                             + std::string(rawValue(subjectKind)) + ".");
        const Date end = storedTime(session, at);
        open->endedAt = noEarlierThanStart ? std::max(end, open->startedAt) : end;
        return session.updateRow(*open);
    });
}

} // namespace

Stretch openStretch(StoreSession &session, const QUuid &projectID, StretchKind kind, StretchSubjectKind subjectKind,
                    const QUuid &subjectID, const std::optional<Date> &at)
{
    return session.transaction([&] {
        requireStretchSubject(session, projectID, subjectKind, subjectID);
        if (openStretchOf(session, kind, subjectKind, subjectID))
            throw QuorlError("A " + std::string(rawValue(kind)) + " stretch is already open for that "
                             + std::string(rawValue(subjectKind)) + ".");
        return session.insertRow(Stretch(subjectKind, subjectID, kind, storedTime(session, at)));
    });
}

Stretch closeStretch(StoreSession &session, StretchKind kind, StretchSubjectKind subjectKind, const QUuid &subjectID,
                     const std::optional<Date> &at)
{
    return closeOpenStretch(session, kind, subjectKind, subjectID, at, false);
}

Stretch closeStretchNoEarlierThanStart(StoreSession &session, StretchKind kind, StretchSubjectKind subjectKind,
                                       const QUuid &subjectID, const std::optional<Date> &at)
{
    return closeOpenStretch(session, kind, subjectKind, subjectID, at, true);
}

Stretch recordTokens(StoreSession &session, const TokenCount &tokens, const QUuid &conversationID,
                     const std::optional<Date> &at)
{
    return session.transaction([&] {
        if (tokens.input < 0 || tokens.output < 0 || tokens.cacheRead < 0 || tokens.cacheWrite < 0)
            throw QuorlError("A token count cannot be negative.");
        session.require<RoleConversation>(conversationID);
        auto open
            = selectLive<Stretch>(session, "subject_kind = 'conversation' AND subject_id = ? AND ended_at IS NULL",
                                  "started_at, rowid", {sqlUUID(conversationID)});
        if (open.empty()) {
            const Date time = storedTime(session, at);
            return session.insertRow(
                Stretch(StretchSubjectKind::conversation, conversationID, StretchKind::working, time, time, tokens));
        }
        auto chosen = std::find_if(open.begin(), open.end(),
                                   [](const Stretch &stretch) { return stretch.kind == StretchKind::working; });
        Stretch stretch = chosen == open.end() ? open.front() : *chosen;
        stretch.tokens += tokens;
        return session.updateRow(stretch);
    });
}

std::vector<Stretch> stretchesFor(StoreSession &session, const QUuid &subjectID)
{
    return selectLive<Stretch>(session, "subject_id = ?", "started_at, rowid", {sqlUUID(subjectID)});
}

std::vector<Stretch> stretchesBetween(StoreSession &session, Date from, Date to)
{
    return selectLive<Stretch>(session, "started_at < ? AND (ended_at IS NULL OR ended_at > ?)", "started_at, rowid",
                               {sqlDate(to), sqlDate(from)});
}

std::vector<Stretch> stretchesOfSubjects(StoreSession &session, const std::vector<QUuid> &subjectIDs)
{
    auto [placeholders, values] = StoreSession::list(subjectIDs);
    return selectLive<Stretch>(session, "subject_id IN (" + placeholders + ")", "started_at, rowid", std::move(values));
}

StretchTotals stretchTotals(StoreSession &session, Date from, Date to)
{
    return StretchTotals(stretchesBetween(session, from, to), from, to);
}

StretchTotals stretchTotalsOfStory(StoreSession &session, const QUuid &storyID, Date asOf)
{
    const Item story = session.require<Item>(storyID);
    return totalsUpTo(session, storySubjects(session, story), asOf);
}

StretchTotals stretchTotalsOfEpic(StoreSession &session, const QUuid &epicID, Date asOf)
{
    const Epic epic = session.require<Epic>(epicID);
    StretchTotals totals = totalsUpTo(session, epicSubjects(session, epic), asOf);
    for (const Item &listed : storiesOfEpic(session, epicID)) {
        const Item story = session.require<Item>(listed.id);
        totals = totals + totalsUpTo(session, storySubjects(session, story), asOf);
    }
    return totals;
}

std::vector<QUuid> storySubjects(StoreSession &session, const Item &story)
{
    return subjectsOf(session, story.id, story.developerConversationID);
}

std::vector<QUuid> storySubjects(const Item &story, const std::vector<RoleConversation> &conversations)
{
    return subjectsFrom(story.id, conversations, story.developerConversationID);
}

std::vector<QUuid> epicSubjects(StoreSession &session, const Epic &epic)
{
    return subjectsOf(session, epic.id, epic.coordinatorConversationID);
}

} // namespace quorl
