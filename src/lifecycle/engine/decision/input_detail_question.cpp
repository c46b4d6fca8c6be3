#include "lifecycle/engine/decision/input_detail_reads.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "core/quorl_error.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"

namespace quorl {

namespace decision {

namespace {

// " on <item> · <place>", " on <epic>", or nothing.
std::string askerSubject(StoreSession &session, const std::optional<RoleConversation> &asker)
{
    if (!asker || !asker->aboutID)
        return {};
    if (const auto item = session.fetch<Item>(*asker->aboutID))
        return " on " + joinedParts({item->title, placeIn(session, *item)});
    if (const auto epic = session.fetch<Epic>(*asker->aboutID))
        return " on " + epic->title;
    return {};
}

} // namespace

InputDetail questionPage(StoreSession &session, const Common &common, Date now)
{
    const Input &input = common.input;
    const auto question = session.fetch<Question>(input.aboutID);
    if (!question)
        throw QuorlError("The question behind this input is missing from the record.");
    const auto asker = session.fetch<RoleConversation>(question->conversationID);
    const std::string word = asker ? roleWord(asker->role) : "agent";
    const std::string subject = askerSubject(session, asker);

    InputDetail detail;
    detail.kind = InputKind::answer;
    detail.options = choicesOf(session, question->id, "recommended");
    std::vector<std::string> waiting;
    if (input.holdsUp)
        if (const auto role = roleWordOf(session, *input.holdsUp))
            waiting.push_back("the " + *role + ", stopped for your answer");
    detail.why = whyIn(session, input, common.first, std::nullopt);

    detail.kicker = joinedParts({"Answer", "asked " + LifecycleTime::ago(question->askedAt, now), common.estimate});
    detail.kickerSymbol = "bubble.left";
    detail.quote = "\u201C" + question->text + "\u201D";
    detail.context = "The " + word + subject;
    detail.holding = common.holding;
    detail.whySymbol = common.holding ? "hand.raised" : "clock";
    if (question->context || !detail.options.empty())
        detail.optionsHeading = "The context, in short";
    detail.optionsIntro = question->context;
    using Verdict = InputDetail::Verdict;
    for (const auto &choice : detail.options)
        detail.verdicts.push_back({choice.title, InputVerdict::answered, false, false, Verdict::Style::plain, {}, choice.id});
    detail.verdicts.push_back({"Answer in words…", InputVerdict::answered, true, false, Verdict::Style::plain, {}, {}});
    detail.after = "Quorl delivers your answer to the " + word + "'s conversation." + waitingBehind(waiting);
    return detail;
}

} // namespace decision

} // namespace quorl
