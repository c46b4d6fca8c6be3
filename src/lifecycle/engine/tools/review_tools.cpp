#include "lifecycle/engine/tools/review_tools.h"

#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stage_after_write.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/build_review_operations.h"
#include "record/operations/pick_up_operations.h"
#include "record/project_store.h"
#include "record/types/item.h"

namespace quorl {
namespace {

struct ReviewFinding {
    std::string what;
    std::optional<std::string> where;
};

// What the record keeps of a review: the count and what each gap is.
std::string findingsSummary(const std::vector<ReviewFinding> &findings)
{
    if (findings.empty())
        return "No gaps.";
    std::string text = std::to_string(findings.size()) + " gap" + (findings.size() == 1 ? "" : "s") + ": ";
    for (std::size_t index = 0; index < findings.size(); ++index)
        text += (index ? "; " : "") + findings[index].what;
    return text;
}

// What the developer is told, one line per gap with where it is.
std::string reviewBody(const std::string &title, const std::vector<ReviewFinding> &findings)
{
    std::string list;
    for (const ReviewFinding &finding : findings) {
        if (!list.empty())
            list += '\n';
        list += "- " + finding.what;
        if (finding.where && !finding.where->empty())
            list += " (" + *finding.where + ")";
    }
    if (findings.empty())
        list = "No gaps.";
    return "The review of \u2018" + title + "\u2019 against its record and the scope\u2019s patterns and principles:\n\n"
           + list
           + "\n\nResolve what it found. If a subtask the person approved has changed in a way they would notice, "
             "reopen it with reopen_signoff and say what changed and why. Then call complete_review.";
}

} // namespace

QCoro::Task<JSONValue> reportReview(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups records = engine->lookups();
    auto identifying = storyID(engine, caller, tool);
    const QUuid story = co_await std::move(identifying);
    std::vector<ReviewFinding> findings;
    for (const ToolArguments &element : arguments.list("findings")) {
        ReviewFinding finding{element.text("what"), std::nullopt};
        finding.where = element.optionalText("where");
        findings.push_back(std::move(finding));
    }

    auto reporting = store->perform([story, text = findingsSummary(findings), by = caller.id](StoreSession &session) {
        quorl::reportReview(session, story, text, by);
    });
    co_await std::move(reporting);
    auto requiring = records.require<Item>(story);
    const Item item = co_await std::move(requiring);
    bool delivered = false;
    if (item.developerConversationID)
        delivered = engine->deliver(AgentMessage::review(caller.id, reviewBody(item.title, findings)).text(),
                                    *item.developerConversationID);
    co_return ToolResult({{"story", ToolValue::id(story)},
                          {"findings", ToolValue::count(static_cast<std::int64_t>(findings.size()))},
                          {"delivered", ToolValue::flag(delivered)}});
}

QCoro::Task<JSONValue> writeReportCard(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                       ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    auto identifying = epicID(engine, caller, tool);
    const QUuid epic = co_await std::move(identifying);
    auto answering = writeThenAnswerStage(engine->store(), engine->model(), tool, "epic", StageSubject::epic(epic),
                                          [epic, text = arguments.text("text"), by = caller.id](StoreSession &session) {
                                              quorl::writeReportCard(session, epic, text, by);
                                          });
    co_return co_await std::move(answering);
}

} // namespace quorl
