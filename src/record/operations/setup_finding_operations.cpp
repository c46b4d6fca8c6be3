#include "record/operations/setup_finding_operations.h"

#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/types/item.h"
#include "record/database/live_select.h"
#include "record/vocabulary/one_line.h"
#include "record/store_session.h"

#include <algorithm>
#include <limits>

namespace quorl {
namespace {

std::string whatOrTitle(SetupPart part, const std::optional<std::string> &what)
{
    return what ? *what : std::string(title(part));
}

std::vector<Input> openInputsAbout(StoreSession &session, const QUuid &findingID)
{
    return selectLive<Input>(session, "kind = 'housekeeping' AND about_id = ? AND answered_at IS NULL",
                             "created_at, id", {sqlUUID(findingID)});
}

void settleInputs(StoreSession &session, const QUuid &findingID, InputVerdict verdict)
{
    for (const Input &input : openInputsAbout(session, findingID))
        answerInputRow(session, input.id, verdict, std::nullopt);
}

Finding insertProposed(StoreSession &session, SetupPart part, const std::string &what, const std::string &why,
                       const std::optional<QUuid> &by)
{
    const Finding stored = session.insertRow(Finding(FindingKind::setup, what, why, std::string(page(part)), by,
                                                     FindingStatus::proposed, std::nullopt, part));
    recordEvent(session, EventKind::finding, EventSubjectKind::finding, stored.id, by,
                "setup \u00B7 " + std::string(rawValue(part)) + ": " + oneLine(why));
    return stored;
}

} // namespace

std::vector<Finding> setupFindings(StoreSession &session)
{
    std::vector<Finding> found
        = selectLive<Finding>(session, "kind = 'setup' AND status IN ('open','proposed')", "created_at, rowid");
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        // A row without a part cannot be a setup row; it would sort last.
        const auto place = [](const Finding &finding) {
            return finding.part ? int(*finding.part) : std::numeric_limits<int>::max();
        };
        return place(a) < place(b);
    });
    return found;
}

std::vector<Finding> setupFindings(StoreSession &session, SetupPart part)
{
    return selectLive<Finding>(session, "kind = 'setup' AND part = ? AND status IN ('open','proposed')",
                               "created_at, rowid", {sql(part)});
}

std::optional<Finding> setupFinding(StoreSession &session, SetupPart part, const std::optional<std::string> &what)
{
    if (!what) {
        std::vector<Finding> found = setupFindings(session, part);
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    }
    return firstLive<Finding>(session, "kind = 'setup' AND part = ? AND what = ? AND status IN ('open','proposed')",
                              "created_at, id", {sql(part), SQLValue(*what)});
}

std::optional<Finding> setupDismissal(StoreSession &session, SetupPart part, const std::optional<std::string> &what)
{
    const auto found = selectLive<Finding>(session, "kind = 'setup' AND part = ? AND what = ? AND status = 'dismissed'",
                                           "updated_at DESC, rowid DESC",
                                           {sql(part), SQLValue(whatOrTitle(part, what))}, 1);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::optional<Input> setupHold(StoreSession &session, const QUuid &storyID)
{
    return firstLive<Input>(session, "kind = 'housekeeping' AND holds = ? AND answered_at IS NULL", "created_at, id",
                            {sqlUUID(storyID)});
}

std::optional<Finding> noteSetupGap(StoreSession &session, SetupPart part, const std::optional<std::string> &what,
                                    const std::string &why, const std::optional<QUuid> &by)
{
    return session.transaction([&]() -> std::optional<Finding> {
        const std::string gap = whatOrTitle(part, what);
        if (std::optional<Finding> unsettled = setupFinding(session, part, gap)) {
            if (unsettled->why == why)
                return unsettled;
            unsettled->why = why;
            return session.updateRow(*unsettled);
        }
        const std::optional<Finding> dismissal = setupDismissal(session, part, gap);
        if (dismissal && dismissal->why == why)
            return std::nullopt;
        return insertProposed(session, part, gap, why, by);
    });
}

Input askForSetup(StoreSession &session, SetupPart part, const std::optional<std::string> &what,
                  const std::string &why, const std::optional<QUuid> &holds)
{
    return session.transaction([&] {
        if (holds)
            session.require<Item>(*holds);
        const std::string gap = whatOrTitle(part, what);
        std::optional<Finding> finding = setupFinding(session, part, gap);
        if (!finding)
            finding = insertProposed(session, part, gap, why, std::nullopt);
        const std::vector<Input> open = openInputsAbout(session, finding->id);
        if (!open.empty())
            return open.front();
        return openInputRow(session, Input(InputKind::housekeeping, finding->id, std::nullopt, std::nullopt,
                                           session.now(), Party::quorl(), std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, holds, std::nullopt));
    });
}

std::vector<Finding> setupDone(StoreSession &session, SetupPart part, const std::optional<std::string> &what)
{
    return session.transaction([&] {
        std::vector<Finding> closing;
        if (what) {
            if (std::optional<Finding> finding = setupFinding(session, part, what))
                closing.push_back(std::move(*finding));
        } else {
            closing = setupFindings(session, part);
        }
        std::vector<Finding> closed;
        for (Finding &finding : closing) {
            finding.status = FindingStatus::done;
            finding.doneAt = session.now();
            closed.push_back(session.updateRow(finding));
            recordEvent(session, EventKind::finding, EventSubjectKind::finding, finding.id, finding.foundBy,
                        std::string("done"));
            settleInputs(session, finding.id, InputVerdict::doIt);
        }
        return closed;
    });
}

std::vector<Finding> dismissSetup(StoreSession &session, SetupPart part, const std::string &why)
{
    return session.transaction([&] {
        std::vector<Finding> dismissed;
        for (Finding &finding : setupFindings(session, part)) {
            finding.status = FindingStatus::dismissed;
            dismissed.push_back(session.updateRow(finding));
        }
        if (dismissed.empty())
            dismissed.push_back(session.insertRow(Finding(FindingKind::setup, std::string(title(part)), why,
                                                          std::string(page(part)), std::nullopt,
                                                          FindingStatus::dismissed, std::nullopt, part)));
        for (const Finding &finding : dismissed) {
            recordEvent(session, EventKind::verdict, EventSubjectKind::finding, finding.id, std::nullopt,
                        std::string(rawValue(InputVerdict::dismiss)));
            settleInputs(session, finding.id, InputVerdict::dismiss);
        }
        return dismissed;
    });
}

std::vector<Finding> removeStaleSetupRows(StoreSession &session)
{
    return session.transaction([&] {
        std::vector<Finding> stale = selectLive<Finding>(session, "kind = 'setup' AND part IS NOT NULL", "created_at, id");
        std::erase_if(stale, [](const Finding &finding) { return finding.what == title(*finding.part); });
        for (const Finding &finding : stale) {
            settleInputs(session, finding.id, InputVerdict::dismiss);
            session.remove<Finding>(finding.id);
        }
        return stale;
    });
}

} // namespace quorl
