#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include "lifecycle/engine/snapshot/overview_gaps.h"
#include "record/database/live_select.h"
#include "record/queries/person_queries.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/subtask.h"

#include <algorithm>

namespace quorl {

namespace {

NeedsYouRow needsYouRow(const Input &input, std::string what)
{
    NeedsYouRow row;
    row.id = input.id;
    row.kind = input.kind;
    row.what = std::move(what);
    row.inputIDs = {input.id};
    return row;
}

// Walks the open inputs once; a record an input names that is gone leaves
// that input without a row and its sentence in `gaps`.
class NeedsYouWalk {
public:
    NeedsYouWalk(StoreSession &session, std::vector<std::string> &gaps) : m_session(session), m_gaps(gaps) {}

    std::vector<NeedsYouRow> rows(const std::vector<Input> &inputs)
    {
        readAhead(inputs);
        for (const Input &input : inputs)
            add(input);
        finishInvestigate();
        std::stable_partition(m_rows.begin(), m_rows.end(), [](const NeedsYouRow &row) { return !row.soon; });
        return std::move(m_rows);
    }

private:
    // The shows, their subtasks and the findings the inputs name, each
    // table in one statement rather than one read per input.
    void readAhead(const std::vector<Input> &inputs)
    {
        std::vector<QUuid> shows;
        std::vector<QUuid> findings;
        for (const Input &input : inputs) {
            if (input.kind == InputKind::look || input.kind == InputKind::direction)
                shows.push_back(input.aboutID);
            else if (input.kind == InputKind::housekeeping && input.holds)
                findings.push_back(input.aboutID);
        }
        m_shows = liveByID<Show>(m_session, shows);
        std::vector<QUuid> subtasks;
        for (const auto &[id, show] : m_shows)
            if (show.subtaskID)
                subtasks.push_back(*show.subtaskID);
        m_subtasks = liveByID<Subtask>(m_session, subtasks);
        m_findings = liveByID<Finding>(m_session, findings);
    }

    void add(const Input &input)
    {
        switch (input.kind) {
        case InputKind::investigate:
            // One row for them all, held at the first one's place.
            if (!m_investigateAt) {
                m_investigateAt = m_rows.size();
                m_rows.push_back(needsYouRow(input, {}));
            }
            m_investigate.push_back(input.id);
            return;
        case InputKind::answer:
            return answer(input);
        case InputKind::look:
        case InputKind::direction:
            return show(input);
        case InputKind::greenLight:
            if (const auto epic = fetch<Epic>(input.aboutID, "A sign off waits on a missing epic."))
                m_rows.push_back(needsYouRow(input, epic->title));
            return;
        case InputKind::signOff:
            if (const auto item = fetch<Item>(input.aboutID, "A sign-off waits on a missing item.")) {
                NeedsYouRow row = needsYouRow(input, item->title);
                row.item = item->id;
                m_rows.push_back(std::move(row));
            }
            return;
        case InputKind::housekeeping:
            if (!input.holds)
                return;
            if (const auto finding = known(m_findings, input.aboutID, "A set-up input waits on a missing finding."))
                m_rows.push_back(needsYouRow(input, finding->what));
            return;
        }
    }

    void answer(const Input &input)
    {
        const auto question = fetch<Question>(input.aboutID, "An answer waits on a missing question.");
        if (!question)
            return;
        const bool soon = !input.holdsUp;
        const std::optional<Item> item = planningItemOfQuestion(m_session, question->id);
        if (item) {
            const auto joined = std::find_if(m_rows.begin(), m_rows.end(),
                                             [&](const NeedsYouRow &row) { return row.item == item->id; });
            if (joined != m_rows.end()) {
                joined->inputIDs.push_back(input.id);
                joined->what = std::to_string(joined->inputIDs.size()) + " questions · " + item->title;
                joined->soon = joined->soon && soon;
                return;
            }
        }
        NeedsYouRow row = needsYouRow(input, question->text);
        row.soon = soon;
        if (item)
            row.item = item->id;
        m_rows.push_back(std::move(row));
    }

    void show(const Input &input)
    {
        const auto show = known(m_shows, input.aboutID, input.kind == InputKind::look
                                                         ? "A look waits on a show the record does not have."
                                                         : "A direction waits on a show the record does not have.");
        if (!show)
            return;
        std::string what;
        if (show->subtaskID) {
            const auto subtask = known(m_subtasks, *show->subtaskID, "A show names a missing subtask.");
            if (!subtask)
                return;
            what = subtask->what;
        } else {
            const auto story = fetch<Item>(show->storyID, "A show names a missing story.");
            if (!story)
                return;
            what = story->title;
        }
        const auto surface = this->surface(input.surfaceID.value_or(show->surfaceID));
        if (!surface)
            return;
        NeedsYouRow row = needsYouRow(input, std::move(what));
        row.surface = surface->name;
        row.surfaceKind = surface->kind;
        row.place = ShowPlace::of(*show, *surface, m_session);
        m_rows.push_back(std::move(row));
    }

    void finishInvestigate()
    {
        if (!m_investigateAt)
            return;
        NeedsYouRow &row = m_rows[*m_investigateAt];
        row.what = LifecycleOverview::count(std::int64_t(m_investigate.size()), "item") + " to investigate";
        row.inputIDs = m_investigate;
    }

    // Inputs on one surface come together, so each surface is read once.
    std::optional<Surface> surface(const QUuid &id)
    {
        const auto known = m_surfaces.find(id);
        if (known != m_surfaces.end()) {
            if (!known->second)
                m_gaps.emplace_back("A show names a missing surface.");
            return known->second;
        }
        return m_surfaces[id] = fetch<Surface>(id, "A show names a missing surface.");
    }

    template<typename T>
    std::optional<T> known(const std::map<QUuid, T> &read, const QUuid &id, const char *gap)
    {
        const auto found = read.find(id);
        if (found != read.end())
            return found->second;
        m_gaps.emplace_back(gap);
        return std::nullopt;
    }

    template<RecordType T>
    std::optional<T> fetch(const QUuid &id, const char *gap)
    {
        return fetchOrGap<T>(m_session, id, gap, m_gaps);
    }

    StoreSession &m_session;
    std::vector<std::string> &m_gaps;
    std::vector<NeedsYouRow> m_rows;
    std::optional<std::size_t> m_investigateAt;
    std::vector<QUuid> m_investigate;
    std::map<QUuid, std::optional<Surface>> m_surfaces;
    std::map<QUuid, Show> m_shows;
    std::map<QUuid, Subtask> m_subtasks;
    std::map<QUuid, Finding> m_findings;
};

} // namespace

std::vector<NeedsYouRow> LifecycleOverview::buildNeedsYou(StoreSession &session, const std::vector<Input> &open,
                                                          std::vector<std::string> &gaps)
{
    return NeedsYouWalk(session, gaps).rows(open);
}

} // namespace quorl
