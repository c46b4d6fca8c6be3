#pragma once

#include "record/setup/finding.h"
#include "record/types/event.h"
#include "record/types/input.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Notes something worth cleaning up or speeding up, as an open finding.
Finding recordFinding(StoreSession &session, FindingKind kind, const std::string &what, const std::string &why,
                      const std::string &where, const std::optional<QUuid> &by);
// Puts an open finding to the person as a housekeeping input.
Input proposeFinding(StoreSession &session, const QUuid &findingID, std::optional<std::int64_t> minutes);
Finding findingDone(StoreSession &session, const QUuid &findingID);
// Leaves a warning in any subject's history; the subject is not looked up.
Event warn(StoreSession &session, EventSubjectKind subjectKind, const QUuid &subjectID, const std::string &detail,
           const std::optional<std::string> &commit);

} // namespace quorl
