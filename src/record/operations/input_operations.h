#pragma once

#include "record/types/input.h"

#include <QUuid>

#include <cstdint>
#include <optional>

namespace quorl {

class StoreSession;

// Like every store operation, these run on the store's executor with the
// session it hands out; an operation that is not a row operation opens its
// own transaction, which joins the caller's when one runs:
//
//     Input input = co_await store.perform(
//         [=](StoreSession &session) { return requestInvestigate(session, itemID, minutes); });

// Every input of the record is opened and answered through these two row
// operations, inside the caller's transaction: each opening writes its
// input_opened event, each answer its input_answered event, and at most
// one input of a kind is open on one record.
Input openInputRow(StoreSession &session, Input input);
Input answerInputRow(StoreSession &session, const QUuid &inputID, InputVerdict verdict,
                     const std::optional<std::string> &answer);

// Refuses a verdict the input's kind does not take, with the sentence
// naming both.
void requireAcceptedVerdict(const Input &input, InputVerdict verdict);

// Asks the person to investigate an unresolved backlog item.
Input requestInvestigate(StoreSession &session, const QUuid &itemID, std::optional<std::int64_t> minutes);
// Changes what an open input holds up; none clears it.
Input setHoldsUp(StoreSession &session, const QUuid &inputID, const std::optional<QUuid> &holdsUp);

} // namespace quorl
