#include "lifecycle/engine/decision/input_detail_plan.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/decision/input_detail_reads.h"
#include "lifecycle/engine/proposal/proposal_document.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/types/subtask.h"

namespace quorl {

namespace decision {

namespace {

std::string planCounted(std::size_t count, const std::string &one, const std::string &many)
{
    return count == 1 ? one : many;
}

std::string planSignOffLine(std::int64_t subtasks, std::int64_t prototypes)
{
    if (subtasks == 0)
        return "sign-offs for you: nothing visual to judge";
    std::string line = "sign-offs for you: " + std::to_string(subtasks) + (subtasks == 1 ? " subtask" : " subtasks");
    if (prototypes >= 1)
        line += ", " + std::to_string(prototypes) + " a prototype";
    return line;
}

} // namespace

PlanReads planReads(StoreSession &session, const Input &input)
{
    const auto epic = session.fetch<Epic>(input.aboutID);
    if (!epic)
        throw QuorlError("The epic behind this input is missing from the record.");
    PlanReads reads{*epic, phasesOfEpic(session, epic->id).size(), 0, 0, 0, "planner", {}};
    for (const Item &story : storiesOfEpic(session, epic->id)) {
        if (!story.isStory())
            continue;
        ++reads.stories;
        for (const Subtask &subtask : subtasksOfStory(session, story.id)) {
            ++reads.subtasks;
            reads.prototypes += subtask.prototype ? 1 : 0;
        }
    }
    if (const auto author = input.openedBy.conversationID())
        reads.author = roleWordOf(session, *author).value_or("planner");
    if (epic->buildStartedAt)
        reads.queueLine = "A re-plan: the epic keeps its place in the queue.";
    else if (const std::vector<Epic> queued = queuedEpics(session); queued.empty())
        reads.queueLine = "First in the queue.";
    else
        reads.queueLine = "Queued after " + queued.back().title + ".";
    return reads;
}

InputDetail planPage(const PlanReads &reads, const Common &common, const ProposalDocument &plan, Date now)
{
    const Epic &epic = reads.epic;
    const bool replan = epic.buildStartedAt.has_value();
    InputDetail detail;
    detail.kind = InputKind::greenLight;
    detail.kicker = joinedParts({"Sign off",
                                 std::string(replan ? "re-planned " : "proposed ")
                                     + LifecycleTime::ago(common.input.openedAt, now),
                                 common.estimate});
    detail.kickerSymbol = "hand.raised";
    detail.title = epic.title;
    detail.context = "Written by the " + reads.author + (replan ? " · a re-plan" : "");
    detail.why = reads.queueLine;
    detail.whySymbol = "list.number";
    std::string paragraph = epic.paragraph;
    if (!epic.leavesOut.empty())
        paragraph += (paragraph.empty() ? "" : " ") + std::string("It leaves out ") + epic.leavesOut;
    detail.paragraph = paragraph;

    std::string testing = "—";
    for (const auto &number : plan.numbers)
        if (number.key == "testing") {
            testing = number.value;
            break;
        }
    std::size_t passed = 0;
    for (const auto &check : plan.checks)
        passed += check.ok ? 1 : 0;
    const std::size_t warnings = plan.checks.size() - passed;
    std::string checksLabel = "Quorl's checks";
    if (warnings >= 1)
        checksLabel += ", " + std::to_string(warnings) + planCounted(warnings, " warning", " warnings");
    detail.glance = {{std::to_string(reads.phases), planCounted(reads.phases, "phase", "phases")},
                     {std::to_string(reads.stories), planCounted(reads.stories, "story", "stories")},
                     {std::to_string(reads.subtasks), planSignOffLine(reads.subtasks, reads.prototypes)},
                     {testing, "of phase gates"},
                     {std::to_string(passed) + " pass", checksLabel}};

    using Verdict = InputDetail::Verdict;
    detail.verdicts = {{"Read the plan", std::nullopt, false, false, Verdict::Style::primary, WorkspaceSection::epics, {}},
                       {"Sign off", InputVerdict::greenLight, false, false, Verdict::Style::good, {}, {}},
                       {"Send back…", InputVerdict::sentBack, true, false, Verdict::Style::plain, {}, {}}};
    detail.epic = epic.id;
    return detail;
}

} // namespace decision

} // namespace quorl
