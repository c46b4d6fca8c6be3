#pragma once

#include "record/types/input.h"
#include "record/types/option.h"
#include "record/types/option_draft.h"
#include "record/types/party.h"
#include "record/types/question.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// Records a question with its options; a question to the person also opens
// its answer input.
Question ask(StoreSession &session, const std::string &text, const std::optional<std::string> &context,
             const std::vector<OptionDraft> &options, const std::optional<std::string> &stance, QuestionRoute route,
             const QUuid &from, const std::optional<QUuid> &target, const std::optional<QUuid> &holdsUp,
             std::optional<std::int64_t> minutes);

// Stores the options offered with a show or a question at positions from
// 0, inside the caller's transaction.
void insertOptions(StoreSession &session, const std::vector<OptionDraft> &options, OptionAboutKind aboutKind,
                   const QUuid &aboutID);

// Records the option the person picked for an open input.
Input choose(StoreSession &session, const QUuid &optionID, const QUuid &inputID);

// Puts a routed question before the person when its conversation cannot
// take it.
Input questionFallsToPerson(StoreSession &session, const QUuid &questionID, const std::optional<QUuid> &holdsUp,
                            std::optional<std::int64_t> minutes);
// The routed-to conversation passes the question on, adding what it knows.
Input passQuestionToPerson(StoreSession &session, const QUuid &questionID, const QUuid &by,
                           const std::optional<std::string> &adding);

Question answerQuestion(StoreSession &session, const QUuid &questionID, const std::string &answer, const Party &by);
// Inside the caller's transaction. A changed answer withdraws the proposed
// outcome of the item in Planning that the question is about.
Question answerQuestionRow(StoreSession &session, const QUuid &questionID, const std::string &answer, const Party &by);

// The person takes their own answer back to change it.
Question reopenQuestion(StoreSession &session, const QUuid &questionID);
// The person abandons the change and keeps the earlier answer.
Question keepAnswer(StoreSession &session, const QUuid &questionID);

} // namespace quorl
