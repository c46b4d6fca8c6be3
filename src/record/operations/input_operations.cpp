#include "record/operations/input_operations.h"

#include "core/quorl_error.h"
#include "record/database/live_select.h"
#include "record/operations/event_recording.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "record/types/show.h"

#include <algorithm>
#include <string>

namespace quorl {

namespace {

void requireInputSubject(StoreSession &session, const Input &input)
{
    switch (input.kind) {
    case InputKind::look:
    case InputKind::direction:
        session.require<Show>(input.aboutID);
        return;
    case InputKind::answer:
        session.require<Question>(input.aboutID);
        return;
    case InputKind::greenLight:
        session.require<Epic>(input.aboutID);
        return;
    case InputKind::investigate:
    case InputKind::signOff:
        session.require<Item>(input.aboutID);
        return;
    case InputKind::housekeeping:
        session.require<Finding>(input.aboutID);
        return;
    }
}

Input requireOpenInput(StoreSession &session, const QUuid &inputID)
{
    Input input = session.require<Input>(inputID);
    if (input.answeredAt)
        throw QuorlError("This input is already answered.");
    return input;
}

} // namespace

void requireAcceptedVerdict(const Input &input, InputVerdict verdict)
{
    const auto &accepted = verdicts(input.kind);
    if (std::find(accepted.begin(), accepted.end(), verdict) != accepted.end())
        return;
    throw QuorlError("'" + std::string(rawValue(verdict)) + "' is not a verdict on a "
                     + std::string(rawValue(input.kind)) + " input.");
}

Input openInputRow(StoreSession &session, Input input)
{
    requireInputSubject(session, input);
    if (input.surfaceID)
        session.require<Surface>(*input.surfaceID);
    const auto open = selectLive<Input>(session, "kind = ? AND about_id = ? AND answered_at IS NULL", "created_at, id",
                                        {sql(input.kind), sqlUUID(input.aboutID)});
    if (!open.empty())
        throw QuorlError("A " + std::string(rawValue(input.kind)) + " input is already open on that.");
    if (input.answeredAt)
        throw QuorlError("A new input is open.");
    Input stored = session.insertRow(input);
    recordEvent(session, EventKind::inputOpened, EventSubjectKind::input, stored.id, stored.openedBy.conversationID(),
                std::string(rawValue(stored.kind)));
    return stored;
}

Input answerInputRow(StoreSession &session, const QUuid &inputID, InputVerdict verdict,
                     const std::optional<std::string> &answer)
{
    Input input = requireOpenInput(session, inputID);
    requireAcceptedVerdict(input, verdict);
    input.answeredAt = session.now();
    input.verdict = verdict;
    input.answer = answer;
    Input stored = session.updateRow(input);
    recordEvent(session, EventKind::inputAnswered, EventSubjectKind::input, stored.id, std::nullopt,
                std::string(rawValue(verdict)));
    return stored;
}

Input requestInvestigate(StoreSession &session, const QUuid &itemID, std::optional<std::int64_t> minutes)
{
    return session.transaction([&] {
        const Item item = session.require<Item>(itemID);
        if (item.resolution)
            throw QuorlError("'" + item.title + "' is already resolved.");
        return openInputRow(session,
                            Input(InputKind::investigate, itemID, std::nullopt, std::nullopt, session.now(),
                                  Party::quorl(), minutes, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt));
    });
}

Input setHoldsUp(StoreSession &session, const QUuid &inputID, const std::optional<QUuid> &holdsUp)
{
    return session.transaction([&] {
        Input input = requireOpenInput(session, inputID);
        input.holdsUp = holdsUp;
        return session.updateRow(input);
    });
}

} // namespace quorl
