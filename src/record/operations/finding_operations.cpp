#include "record/operations/finding_operations.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/vocabulary/one_line.h"
#include "record/store_session.h"

namespace quorl {

Finding recordFinding(StoreSession &session, FindingKind kind, const std::string &what, const std::string &why,
                      const std::string &where, const std::optional<QUuid> &by)
{
    return session.transaction([&] {
        Finding stored
            = session.insertRow(Finding(kind, what, why, where, by, FindingStatus::open, std::nullopt, std::nullopt));
        recordEvent(session, EventKind::finding, EventSubjectKind::finding, stored.id, by, oneLine(what));
        return stored;
    });
}

Input proposeFinding(StoreSession &session, const QUuid &findingID, std::optional<std::int64_t> minutes)
{
    return session.transaction([&] {
        Finding finding = session.require<Finding>(findingID);
        if (finding.status != FindingStatus::open)
            throw QuorlError("Only an open finding can be proposed.");
        finding.status = FindingStatus::proposed;
        session.updateRow(finding);
        const Party openedBy = finding.foundBy ? Party::conversation(*finding.foundBy) : Party::quorl();
        return openInputRow(session,
                            Input(InputKind::housekeeping, findingID, std::nullopt, std::nullopt, session.now(),
                                  openedBy, minutes, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt));
    });
}

Finding findingDone(StoreSession &session, const QUuid &findingID)
{
    return session.transaction([&] {
        Finding finding = session.require<Finding>(findingID);
        if (finding.status == FindingStatus::done)
            throw QuorlError("This finding is already done.");
        if (finding.status == FindingStatus::dismissed)
            throw QuorlError("This finding is already dismissed.");
        finding.status = FindingStatus::done;
        finding.doneAt = session.now();
        Finding stored = session.updateRow(finding);
        recordEvent(session, EventKind::finding, EventSubjectKind::finding, findingID, stored.foundBy,
                    std::string("done"));
        return stored;
    });
}

Event warn(StoreSession &session, EventSubjectKind subjectKind, const QUuid &subjectID, const std::string &detail,
           const std::optional<std::string> &commit)
{
    return session.transaction([&] {
        Check::notBlank(detail, "A warning");
        return recordEvent(session, EventKind::warning, subjectKind, subjectID, std::nullopt, oneLine(detail), commit);
    });
}

} // namespace quorl
