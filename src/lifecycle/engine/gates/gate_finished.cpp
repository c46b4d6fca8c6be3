#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_report.h"
#include "lifecycle/engine/lifecycle_engine.h"

#include "app/conversations/conversation_runtime.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/vocabulary/position_number.h"
#include "record/vocabulary/quoted_name.h"

#include <set>

namespace quorl {

QCoro::Task<void> LifecycleEngine::gateFinished(GateOutcome outcome, std::optional<QUuid> notify)
{
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    const RecordLookups records(store);
    const GateRun &run = outcome.run;
    const std::string commit = run.commitSHA.substr(0, 7);

    // Each conversation hears of one gate once: the first message meant for
    // it is the one it gets.
    std::set<QUuid> told;
    const auto tell = [&](const std::optional<QUuid> &id, const std::string &text) {
        if (!id || told.contains(*id))
            return;
        if (deliver(AgentMessage::quorl(AgentMessageKind::gate, text).text(), *id))
            told.insert(*id);
    };

    switch (run.kind) {
    case GateKind::story: {
        const Item story = co_await records.require<Item>(run.subjectID);
        const std::string label = "The story gate of " + quotedName(story.title);
        std::string text = gateReport(outcome, label);
        if (run.result == GateResult::red)
            text += "\n\nFix it, commit, and run the gate again with run_gate.";
        tell(notify, text);
        tell(story.developerConversationID, text);
        const std::optional<std::string> notRun = unproved(outcome);
        if (!notRun || !story.epicID)
            co_return;
        auto fetching = store->fetch<Epic>(*story.epicID);
        const std::optional<Epic> epic = co_await std::move(fetching);
        if (!epic)
            co_return;
        const std::shared_ptr<ConversationRuntime> coordinator = co_await coordinatorRuntime(*epic);
        if (coordinator)
            tell(coordinator->id(), text + *notRun);
        co_return;
    }
    case GateKind::test: {
        const ProjectTest test = co_await records.require<ProjectTest>(run.subjectID);
        tell(notify, gateReport(outcome, quotedName(test.name) + ", run on its own,"));
        co_return;
    }
    case GateKind::release: {
        const Release release = co_await records.require<Release>(run.subjectID);
        const std::string report = gateReport(outcome, "The release gate of " + release.version.value_or("a release"));
        tell(notify, report);
        tell(release.agentConversationID, report);
        co_return;
    }
    case GateKind::phase:
    case GateKind::epic:
        break;
    }

    std::optional<Phase> phase;
    std::optional<Epic> epic;
    std::string label;
    if (run.kind == GateKind::phase) {
        phase = co_await records.require<Phase>(run.subjectID);
        epic = co_await records.require<Epic>(phase->epicID);
        label
            = "The gate of phase " + std::to_string(positionNumber(phase->position)) + " of " + quotedName(epic->title);
    } else {
        epic = co_await records.require<Epic>(run.subjectID);
        label = "The epic gate of " + quotedName(epic->title);
    }
    auto reading = store->perform([kind = run.kind, subject = run.subjectID](StoreSession &session) {
        std::vector<Item> stories = kind == GateKind::phase ? storiesOfPhase(session, subject)
                                                            : storiesOfEpic(session, subject);
        std::erase_if(stories, [](const Item &item) { return !item.isStory(); });
        return stories;
    });
    const std::vector<Item> stories = co_await std::move(reading);
    const std::string report = gateReport(outcome, label);
    tell(notify, report);

    if (run.result == GateResult::red) {
        const std::optional<Environment> environment = co_await this->environment(*epic);
        const std::string branch = environment && environment->branch ? *environment->branch : "the epic branch";
        const std::string developerText = report + "\n\nFix it on " + branch
                                          + " through your story; the gate runs again on the next merge, or when you "
                                            "run it with run_gate.";
        int developers = 0;
        for (const Item &story : stories)
            if (story.developerConversationID && runtime(story.developerConversationID)) {
                tell(story.developerConversationID, developerText);
                ++developers;
            }
        if (developers > 0)
            co_return;
        const std::shared_ptr<ConversationRuntime> coordinator = co_await coordinatorRuntime(*epic);
        if (coordinator) {
            tell(coordinator->id(),
                 report
                     + "\n\nNo developer of its stories is open, so this is yours. Read the failing logs first. If it "
                       "is setup or a flake, fix that and run the gate again with run_gate. If it is the code, "
                       "re_plan a fix story on "
                     + branch + ". Do not hand it to the person or the project manager.");
            if (told.contains(coordinator->id()))
                co_return;
        }
        co_await openFixItem(outcome, *epic, phase, branch, label);
        co_return;
    }
    if (run.result != GateResult::green)
        co_return;

    co_await withdrawFixItems(run, *epic, phase);
    const std::shared_ptr<ConversationRuntime> coordinator = co_await coordinatorRuntime(*epic);
    if (!coordinator)
        co_return;
    const std::optional<std::string> notRun = unproved(outcome);
    const std::string extra = notRun ? "\n\n" + report + *notRun : "";
    if (run.kind == GateKind::epic)
        tell(coordinator->id(), quotedName(epic->title) + " is ready: its epic gate is green on " + commit + "." + extra
                                    + "\n\nIts going out is Releases' now. Quorl starts the retro; see the report "
                                      "card written.");
    else
        tell(coordinator->id(),
            "Phase " + std::to_string(positionNumber(phase->position)) + " of " + quotedName(epic->title)
                + " ended: its gate is green on " + commit + "." + extra
                + "\n\nDoes the rest of the plan still fit what you now know? If it does, say so "
                  "in a line. If not, change it with re_plan.");
}

} // namespace quorl
