#include "conversations/lifecycle/conversation_lifecycle.h"

#include "conversations/lifecycle/lifecycle_rows.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/store_session.h"
#include "record/types/epic.h"

#include <algorithm>

namespace quorl {

namespace {

std::optional<Input> firstOpen(StoreSession &session, const QUuid &about, InputKind kind)
{
    for (Input &input : inputsAbout(session, about, true))
        if (input.kind == kind)
            return std::move(input);
    return std::nullopt;
}

} // namespace

std::vector<ConversationLifecycle::AskedQuestion> ConversationLifecycle::askedQuestions(StoreSession &session,
                                                                                        const QUuid &conversationID)
{
    std::vector<AskedQuestion> asked;
    for (const Question &question : questionsAskedBy(session, conversationID)) {
        if (question.answeredAt)
            continue;
        const std::optional<Input> input = firstOpen(session, question.id, InputKind::answer);
        if (!input)
            continue;
        std::vector<AskedQuestion::Choice> choices;
        for (const Option &option : optionsOf(session, question.id))
            choices.push_back({option.id, option.title});
        asked.push_back({input->id, question.text, question.context, question.stance, std::move(choices),
                         input->holdsUp.has_value()});
    }
    std::stable_partition(asked.begin(), asked.end(), [](const AskedQuestion &question) { return question.now; });
    return asked;
}

std::vector<ConversationLifecycle::GreenLightWait>
ConversationLifecycle::greenLightWaits(StoreSession &session, const std::optional<ConversationSubject> &subject)
{
    std::vector<quorl::Epic> epics;
    if (subject && subject->kind == ConversationSubject::Kind::item)
        epics = epicsOfPlan(session, subject->id);
    else if (subject && subject->kind == ConversationSubject::Kind::epic)
        if (auto epic = session.fetch<quorl::Epic>(subject->id))
            epics.push_back(std::move(*epic));

    std::vector<GreenLightWait> waits;
    for (const quorl::Epic &epic : epics) {
        const std::optional<Input> input = firstOpen(session, epic.id, InputKind::greenLight);
        if (!input)
            continue;
        if (!epic.buildStartedAt) {
            waits.push_back({input->id, epic.title, false, std::nullopt});
            continue;
        }
        std::optional<std::string> changes;
        const std::vector<Event> events = eventsFor(session, epic.id);
        const auto last = std::find_if(events.rbegin(), events.rend(),
                                       [](const Event &event) { return event.kind == EventKind::rePlan; });
        if (last != events.rend())
            changes = last->detail;
        waits.push_back({input->id, epic.title, true, changes});
    }
    return waits;
}

std::vector<ConversationLifecycle::Row> ConversationLifecycle::rows(const Environment &environment,
                                                                    std::string_view home)
{
    std::vector<Row> rows;
    const bool checkout = environment.mode == EnvironmentMode::checkout;
    rows.push_back({checkout ? "checkout" : "worktree", homeAbbreviated(environment.path, home)});
    if (environment.branch)
        rows.push_back({"branch", *environment.branch});
    if (checkout)
        return rows;
    std::string parts = "env " + std::to_string(environment.index);
    if (environment.ports)
        parts += " · ports " + *environment.ports;
    if (environment.stack)
        parts += " · stack " + *environment.stack;
    if (environment.simulator)
        parts += " · simulator " + *environment.simulator;
    rows.push_back({"environment", parts});
    return rows;
}

} // namespace quorl
