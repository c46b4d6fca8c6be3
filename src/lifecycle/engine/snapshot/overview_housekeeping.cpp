#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "record/database/live_select.h"
#include "record/queries/person_queries.h"
#include "record/setup/finding.h"
#include "record/store_enum.h"
#include "record/store_session.h"
#include "record/types/input.h"

#include <algorithm>
#include <chrono>

namespace quorl {

namespace {

constexpr std::chrono::seconds doneWindow{1'209'600};

HousekeepingRow housekeepingRow(const Finding &finding, std::string age, HousekeepingRow::Status status)
{
    HousekeepingRow row;
    row.id = finding.id;
    row.what = finding.what;
    row.why = finding.why;
    row.location = finding.where;
    row.age = std::move(age);
    row.status = status;
    // A part on a finding of another kind is not carried over.
    if (finding.kind == FindingKind::setup)
        row.part = finding.part;
    return row;
}

struct OpenRows {
    std::vector<HousekeepingRow> proposed;
    std::vector<HousekeepingRow> working;
    std::vector<HousekeepingRow> toDo;
};

// The live housekeeping inputs about each of the findings, oldest opened
// first, as inputsAbout gives each finding's, in one statement.
std::map<QUuid, std::vector<Input>> housekeepingInputs(StoreSession &session, const std::vector<Finding> &findings)
{
    std::map<QUuid, std::vector<Input>> about;
    if (findings.empty())
        return about;
    std::vector<QUuid> ids;
    for (const Finding &finding : findings)
        ids.push_back(finding.id);
    auto [placeholders, values] = StoreSession::list(ids);
    values.push_back(sql(InputKind::housekeeping));
    for (Input &input : selectLive<Input>(session, "about_id IN (" + placeholders + ") AND kind = ?",
                                          "opened_at, created_at, rowid", std::move(values)))
        about[input.aboutID].push_back(std::move(input));
    return about;
}

void addProposed(const Finding &finding, const std::vector<Input> &kept, Date now, OpenRows &rows,
                 std::vector<std::string> &gaps)
{
    const std::string age = LifecycleTime::age(finding.createdAt, now);
    const auto lastOpen = std::find_if(kept.rbegin(), kept.rend(), [](const Input &input) { return input.isOpen(); });
    if (lastOpen != kept.rend()) {
        HousekeepingRow row = housekeepingRow(finding, age, HousekeepingRow::Status::proposed);
        row.input = lastOpen->id;
        rows.proposed.push_back(std::move(row));
        return;
    }
    if (finding.part) {
        rows.proposed.push_back(housekeepingRow(finding, age, HousekeepingRow::Status::proposed));
        return;
    }
    if (!kept.empty() && kept.back().verdict == InputVerdict::doIt) {
        HousekeepingRow row = housekeepingRow(finding, age, HousekeepingRow::Status::working);
        row.part.reset();
        rows.working.push_back(std::move(row));
        return;
    }
    // Nothing lets the person decide it: left out, so the rest still shows.
    gaps.push_back("The proposed finding '" + finding.what + "' has no input open and was not done.");
}

std::vector<HousekeepingRow> doneRows(StoreSession &session, Date now)
{
    std::vector<Finding> recent;
    for (Finding &finding : findings(session, FindingStatus::done))
        if (finding.doneAt && now - *finding.doneAt <= doneWindow)
            recent.push_back(std::move(finding));
    std::stable_sort(recent.begin(), recent.end(),
                     [](const Finding &a, const Finding &b) { return *a.doneAt > *b.doneAt; });
    std::vector<HousekeepingRow> rows;
    for (const Finding &finding : recent)
        rows.push_back(housekeepingRow(finding, LifecycleTime::day(*finding.doneAt, now), HousekeepingRow::Status::done));
    return rows;
}

} // namespace

void LifecycleOverview::buildHousekeeping(StoreSession &session, Date now, LifecycleOverview &overview,
                                          std::vector<std::string> &gaps)
{
    OpenRows rows;
    const std::vector<Finding> proposed = findings(session, FindingStatus::proposed);
    const std::map<QUuid, std::vector<Input>> inputs = housekeepingInputs(session, proposed);
    static const std::vector<Input> none;
    for (const Finding &finding : proposed) {
        const auto own = inputs.find(finding.id);
        addProposed(finding, own == inputs.end() ? none : own->second, now, rows, gaps);
    }
    for (const Finding &finding : findings(session, FindingStatus::open))
        rows.toDo.push_back(housekeepingRow(finding, LifecycleTime::age(finding.createdAt, now), HousekeepingRow::Status::toDo));
    const std::vector<HousekeepingRow> done = doneRows(session, now);

    std::vector<HousekeepingRow> open = std::move(rows.proposed);
    open.insert(open.end(), rows.working.begin(), rows.working.end());
    open.insert(open.end(), rows.toDo.begin(), rows.toDo.end());

    std::vector<HousekeepingRow> setUp;
    std::vector<HousekeepingRow> others;
    for (HousekeepingRow &row : open)
        (row.part ? setUp : others).push_back(row);
    std::stable_sort(setUp.begin(), setUp.end(),
                     [](const HousekeepingRow &a, const HousekeepingRow &b) { return *a.part < *b.part; });

    overview.housekeepingOpen = int(open.size());
    overview.housekeepingProposed = int(std::count_if(open.begin(), open.end(), [](const HousekeepingRow &row) {
        return row.status == HousekeepingRow::Status::proposed && !row.part;
    }));
    overview.housekeepingSetUp = int(setUp.size());
    overview.housekeeping = std::move(setUp);
    overview.housekeeping.insert(overview.housekeeping.end(), others.begin(), others.end());
    overview.housekeeping.insert(overview.housekeeping.end(), done.begin(), done.end());
}

} // namespace quorl
