#pragma once

#include "record/setup/finding.h"
#include "record/setup/setup_part.h"
#include "record/types/input.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// What is still missing of the project's setup, one setup finding per part
// and gap. A finding is unsettled while open or proposed; done and
// dismissed are final, and a gap that comes back gets a new row. Where a
// "what" is optional, none means the part's title (except in setupDone).
// Each write is one transaction.

// Every unsettled setup finding, readme first and queue last.
std::vector<Finding> setupFindings(StoreSession &session);
std::vector<Finding> setupFindings(StoreSession &session, SetupPart part);
// With no what, the part's first unsettled finding.
std::optional<Finding> setupFinding(StoreSession &session, SetupPart part, const std::optional<std::string> &what);
// The latest dismissed finding of the part and what.
std::optional<Finding> setupDismissal(StoreSession &session, SetupPart part, const std::optional<std::string> &what);
// The open housekeeping input that holds the story back, if any.
std::optional<Input> setupHold(StoreSession &session, const QUuid &storyID);

// Notes a gap as a proposed finding, or re-words the unsettled one. A gap
// that the person dismissed for the same reason stays dismissed: nothing
// is written and none is returned.
std::optional<Finding> noteSetupGap(StoreSession &session, SetupPart part, const std::optional<std::string> &what,
                                    const std::string &why, const std::optional<QUuid> &by);
// Puts the gap to the person as a housekeeping input, optionally holding a
// story until it is answered. An input already open on the gap is handed
// back as it is.
Input askForSetup(StoreSession &session, SetupPart part, const std::optional<std::string> &what,
                  const std::string &why, const std::optional<QUuid> &holds);
// Closes the gap of that what, or every gap of the part, answering their
// open inputs do_it.
std::vector<Finding> setupDone(StoreSession &session, SetupPart part, const std::optional<std::string> &what);
// Dismisses every unsettled gap of the part, or records one dismissal of
// the part when it has none, answering their open inputs dismiss.
std::vector<Finding> dismissSetup(StoreSession &session, SetupPart part, const std::string &why);
// Soft-deletes every setup row whose what is not its part's title, after
// answering its open inputs dismiss; returns them as they were.
std::vector<Finding> removeStaleSetupRows(StoreSession &session);

} // namespace quorl
