#pragma once

#include "record/store_enum.h"

#include <vector>

namespace quorl {

// What the person is asked for.
enum class InputKind { look, direction, answer, greenLight, investigate, signOff, housekeeping };
QUORL_DECLARE_STORE_ENUM(InputKind);

// The kind of subject an input is about; fixed by the input's kind.
enum class InputAboutKind { show, question, epic, item, finding };
QUORL_DECLARE_STORE_ENUM(InputAboutKind);

// The person's answer to an input. The first four are also the show
// verdicts, with the same stored texts.
enum class InputVerdict {
    approved,
    sentBack,
    directionRight,
    redirect,
    answered,
    greenLight,
    investigate,
    signedOff,
    wontDo,
    doIt,
    dismiss,
};
QUORL_DECLARE_STORE_ENUM(InputVerdict);

// Who a question goes to.
enum class QuestionRoute { person, coordinator, projectManager };
QUORL_DECLARE_STORE_ENUM(QuestionRoute);

// What an offered option belongs to.
enum class OptionAboutKind { show, question };
QUORL_DECLARE_STORE_ENUM(OptionAboutKind);

enum class NoteAboutKind { item, epic, release };
QUORL_DECLARE_STORE_ENUM(NoteAboutKind);

// The kind of a housekeeping finding.
enum class FindingKind { cleanup, optimisation, setup };
QUORL_DECLARE_STORE_ENUM(FindingKind);

enum class FindingStatus { open, proposed, done, dismissed };
QUORL_DECLARE_STORE_ENUM(FindingStatus);

InputAboutKind aboutKind(InputKind kind);
// The verdicts that answer an input of the kind, in the order they are
// offered.
const std::vector<InputVerdict> &verdicts(InputKind kind);

} // namespace quorl
