#include "lifecycle/engine/decision/input_detail_reads.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/types/epic.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/position_number.h"

namespace quorl {

namespace decision {

std::string roleWord(ConversationRole role)
{
    // The pages name an ad hoc agent by what it is to the person.
    return role == ConversationRole::adhoc ? "conversation" : LifecycleEngine::title(role, false);
}

std::optional<std::string> roleWordOf(StoreSession &session, const QUuid &conversationID)
{
    if (const auto conversation = session.fetch<RoleConversation>(conversationID))
        return roleWord(conversation->role);
    return std::nullopt;
}

std::string joinedParts(const std::vector<std::optional<std::string>> &parts)
{
    std::string joined;
    for (const auto &part : parts) {
        if (!part)
            continue;
        if (!joined.empty())
            joined += " · ";
        joined += *part;
    }
    return joined;
}

std::string whyIn(StoreSession &session, const Input &input, bool first, const std::optional<std::string> &surface)
{
    if (input.holdsUp) {
        // An id naming both a conversation and a phase is the conversation.
        if (const auto role = roleWordOf(session, *input.holdsUp)) {
            const std::string word = input.kind == InputKind::answer ? "answer" : "verdict";
            return first ? "First because the " + *role + " has stopped for your " + word + "."
                         : "Holding up the " + *role + ", stopped for your " + word + ".";
        }
        const auto phase = session.fetch<Phase>(*input.holdsUp);
        const auto epic = phase ? session.fetch<Epic>(phase->epicID) : std::nullopt;
        if (!epic)
            throw QuorlError("This input holds up something the record does not have.");
        const std::string n = std::to_string(positionNumber(phase->position));
        return first ? "First because phase " + n + " of " + epic->title + " is waiting on it."
                     : "Holding up phase " + n + " of " + epic->title + ".";
    }
    if (input.holds)
        return first ? "First because it holds the first story in the queue." : "Holding up the first story in the queue.";
    if (!first)
        return "Nothing is stopped on this.";
    return "First because it is the oldest waiting" + (surface ? " on " + *surface : std::string()) + ".";
}

std::optional<std::string> placeIn(StoreSession &session, const Item &story)
{
    if (!story.epicID)
        return story.isStory() ? std::optional<std::string>("on main") : std::nullopt;
    const auto epic = session.fetch<Epic>(*story.epicID);
    if (!epic)
        throw QuorlError("A story names a missing epic.");
    // A phase that is gone is left out: the epic alone still places it.
    if (story.phaseID)
        if (const auto phase = session.fetch<Phase>(*story.phaseID))
            return epic->title + ", phase " + std::to_string(positionNumber(phase->position));
    return epic->title;
}

std::vector<std::string> routedIn(StoreSession &session, const QUuid &about, Date now)
{
    std::vector<std::string> lines;
    for (const Question &question : openQuestionsAbout(session, about)) {
        if (question.route == QuestionRoute::person)
            continue;
        const std::string whom = question.route == QuestionRoute::coordinator ? "the coordinator" : "the project manager";
        lines.push_back("Asked " + whom + " " + LifecycleTime::ago(question.askedAt, now) + ": " + oneLine(question.text));
    }
    return lines;
}

} // namespace decision

QCoro::Task<std::string> InputDetail::whyOf(Input input, bool first, std::optional<std::string> surface,
                                          std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform([input = std::move(input), first, surface = std::move(surface)](StoreSession &session) {
        return decision::whyIn(session, input, first, surface);
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<std::string>> InputDetail::placeOf(Item story, std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform(
        [story = std::move(story)](StoreSession &session) { return decision::placeIn(session, story); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<std::string>> InputDetail::routedQuestions(QUuid about, std::shared_ptr<ProjectStore> store,
                                                                   Date now)
{
    auto reading = store->perform([about, now](StoreSession &session) { return decision::routedIn(session, about, now); });
    co_return co_await std::move(reading);
}

} // namespace quorl
