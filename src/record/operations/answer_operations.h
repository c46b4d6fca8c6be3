#pragma once

#include "record/types/input.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// The person's answer to an input, handed to the operation that owns what
// the input is about, all in one transaction. Returns the input as it
// stands afterwards.
Input answer(StoreSession &session, const QUuid &inputID, InputVerdict verdict,
             const std::optional<std::string> &answer);

} // namespace quorl
