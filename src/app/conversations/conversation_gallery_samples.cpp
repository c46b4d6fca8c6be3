#include "app/conversations/conversation_gallery_samples.h"

#include "app/agents/cancellable_wait.h"
#include "app/conversations/conversation_gallery_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/conversations/gallery_rpc.h"
#include "app/conversations/gallery_sample_parts.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/json/json_value.h"

namespace quorl {

namespace {

using GalleryState = ConversationGalleryState;
using namespace GallerySample;

TranscriptEntry checklist(int step)
{
    const std::vector<std::pair<const char *, const char *>> steps{
        {"Keep the basket in local storage", "Keeping the basket in local storage"},
        {"Restore it on the next visit", "Restoring it on the next visit"},
        {"Ask for the address once", "Asking for the address once"},
        {"Run the checkout tests", "Running the checkout tests"}};
    std::vector<ConversationTask> tasks;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const auto status = int(index) < step    ? ConversationTask::Status::completed
                            : int(index) == step ? ConversationTask::Status::inProgress
                                                 : ConversationTask::Status::pending;
        tasks.push_back({steps[index].first, status, std::string(steps[index].second)});
    }
    TranscriptEntry entry = tool("g-todo", "TodoWrite", "{}");
    entry.checklist = std::move(tasks);
    return entry;
}

constexpr int checklistSteps = 4;

void reset(ConversationGalleryModel &gallery, ConversationRuntime &runtime)
{
    Conversation record = runtime.record();
    record.provider = Provider::claude;
    record.role = ConversationRole::adhoc;
    record.forkedFrom.reset();
    record.sessionID = "preview-session";
    runtime.setRecord(std::move(record));
    runtime.replace({});
    runtime.setApprovals({});
    runtime.setSelectedApprovalID(std::nullopt);
    runtime.setRespondingApprovals({});
    runtime.setGalleryHoldingQuestions({});
    runtime.setError(std::nullopt);
    runtime.setNotice(std::nullopt);
    runtime.setCodexRetry(std::nullopt);
    runtime.setTurnID(std::nullopt);
    runtime.setActiveCommands({});
    runtime.setDispatching({});
    runtime.setClaudeActivity({});
    runtime.setInterrupted(false);
    runtime.setNeedsAttention(false);
    runtime.setOutgoing({});
    runtime.setDraft("");
    runtime.setStagedAttachments({});
    runtime.setCodexPlan(std::nullopt);
    runtime.setCodexPlanExplanation(std::nullopt);
    runtime.setContextSnapshot(std::nullopt);
    runtime.setCodexUsage(std::nullopt);
    runtime.setForkError(std::nullopt);
    gallery.model().shared().setScheduledMessages({});
    gallery.rpc().failNextResponse = false;
    gallery.setChecklistStep(0);
}

void setProvider(ConversationRuntime &runtime, Provider provider)
{
    Conversation record = runtime.record();
    record.provider = provider;
    runtime.setRecord(std::move(record));
}

void putAll(ConversationRuntime &runtime, TranscriptEntries entries)
{
    TranscriptEntries all = opening();
    all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    runtime.replace(all);
}

void stageQuestions(ConversationRuntime &runtime, GalleryState state)
{
    std::vector<JSONValue> three{
        question("Scope", "Which stories go into this release?", {"Basket", "Address", "Totals"}, true),
        question("Total", "Where should the total appear?", {"Above the card form", "In the side bar"}),
        question("Copy", "Which wording should the button use?", {"Pay now", "Place order"})};
    switch (state) {
    case GalleryState::questions:
        runtime.setApprovals({questionRequest(three)});
        break;
    case GalleryState::questionsAnswered: {
        Approval answered = questionRequest(three);
        answered.draft.current = 2;
        answered.draft.answers.selections = {{0, {"Basket", "Address"}}, {1, {"Above the card form"}},
                                             {2, {"Place order"}}};
        runtime.setApprovals({answered});
        break;
    }
    case GalleryState::questionsInFeed: {
        TranscriptEntry asked = made("g-ask-1", "Assistant", "");
        asked.tool = TranscriptTool{"AskUserQuestion", JSONValue::makeObject({{"questions", JSONValue::makeArray(
                                                                                  {three[1]})}}),
                                    {}, std::string("g-ask-1")};
        asked.result = TranscriptToolResult{
            "g-ask-1", R"(User has answered your questions: "Where should the total appear?"="Above the card form". You can now continue.)",
            false};
        putAll(runtime, {asked});
        break;
    }
    case GalleryState::multipleQuestions:
        runtime.setApprovals({bashPermission(), questionRequest({three[0]})});
        break;
    case GalleryState::heldQuestion: {
        Approval held = questionRequest({three[1]});
        held.heldBy = "coordinator";
        runtime.setApprovals({held});
        break;
    }
    case GalleryState::holdingQuestions:
        runtime.setGalleryHoldingQuestions({"developer", "pattern checker"});
        runtime.setApprovals({questionRequest({three[2]})});
        break;
    case GalleryState::responseRecovery: {
        Approval failed = questionRequest({three[1]});
        failed.responseError = std::string("Response not confirmed: ") + GalleryRPC::sampleFailure
                               + " Your answers are still here.";
        failed.draft.answers.selections = {{0, {"In the side bar"}}};
        runtime.setApprovals({failed});
        break;
    }
    default:
        break;
    }
}

void stageCodex(ConversationRuntime &runtime, GalleryState state)
{
    setProvider(runtime, Provider::codex);
    switch (state) {
    case GalleryState::codexPlan:
        putAll(runtime, {});
        runtime.setCodexPlan(std::vector<ConversationTask>{
            {"Read the checkout module", ConversationTask::Status::completed, std::nullopt},
            {"Keep the basket across sessions", ConversationTask::Status::inProgress, std::nullopt},
            {"Update the checkout tests", ConversationTask::Status::pending, std::nullopt}});
        runtime.setCodexPlanExplanation("The basket is restored before the address step is shown.");
        runtime.setTurnID("preview-turn");
        break;
    case GalleryState::codexTools: {
        TranscriptEntry command = tool("g-cmd-1", "commandExecution", R"({"command": "npm test -- checkout"})");
        command = withResult(command, "23 passing");
        TranscriptEntry change = tool("g-patch-1", "fileChange", "{}");
        change.tool->changedPaths = {"src/checkout/basket.ts"};
        TranscriptEntry reply = made("g-agent-2", "Assistant", "The tests pass with the basket kept.");
        reply.usage = TranscriptUsage{"g-agent-2", TokenUsage{48'200, 1'900, 31'000, std::nullopt}};
        putAll(runtime, {command, change, reply});
        break;
    }
    case GalleryState::codexQuestion:
        runtime.setApprovals({codexQuestionRequest(
            1, {codexQuestion("release", "Release", "Which release should this go into?")}, true)});
        break;
    case GalleryState::codexOptionalQuestion:
        runtime.setApprovals({codexQuestionRequest(
            2, {codexQuestion("note", "Note", "Anything the release notes should mention?")}, false)});
        runtime.setTurnID("preview-turn");
        break;
    case GalleryState::codexPrivateQuestion:
        runtime.setApprovals({codexQuestionRequest(
            3, {codexQuestion("key", "Deploy key", "Which deploy key should the staging shop use?", true)}, true)});
        break;
    case GalleryState::codexOngoingQuestions:
        runtime.setApprovals(
            {codexQuestionRequest(4, {codexQuestion("branch", "Branch", "Which branch should I start from?")}, true),
             codexQuestionRequest(5, {codexQuestion("owner", "Owner", "Who reviews the change?")}, false)});
        runtime.setTurnID("preview-turn");
        break;
    case GalleryState::codexReconnecting:
        putAll(runtime, {});
        runtime.setCodexRetry("Reconnecting… 2/5");
        break;
    case GalleryState::codexCheckpoints: {
        TranscriptEntries entries = opening();
        for (std::size_t index = 0; index < entries.size(); ++index)
            entries[index].checkpoint =
                TranscriptCheckpoint{"preview-turn-" + std::to_string(index + 1), std::nullopt,
                                     TranscriptCheckpoint::Unit::turn};
        runtime.replace(entries);
        break;
    }
    case GalleryState::codexMedia: {
        TranscriptEntry result = made("g-media-1", "Tool result", "The screenshot tool returned one capture.");
        result.attachments.push_back(picture("codex-capture.png", QColor("#a7f3d0"), QColor("#1e3a8a")));
        putAll(runtime, {tool("g-shot-1", "imageView", R"({"path": "captures/checkout.png"})"), result});
        break;
    }
    default:
        break;
    }
}

} // namespace

bool gallerySampleMoves(ConversationGalleryState state)
{
    return state == GalleryState::tasks || state == GalleryState::working;
}

void stageGallerySample(ConversationGalleryModel &gallery, ConversationGalleryState state)
{
    ConversationRuntime &runtime = *gallery.runtime();
    reset(gallery, runtime);
    switch (state) {
    case GalleryState::empty:
        return;
    case GalleryState::conversation:
    case GalleryState::review:
        putAll(runtime, {});
        return;
    case GalleryState::interactions:
        putAll(runtime, {withResult(tool("g-grep-1", "Grep", R"({"pattern": "basket"})"), "6 matches"),
                         withResult(tool("g-bash-1", "Bash", R"({"command": "npm run lint"})"), "2 problems", true),
                         made("g-agent-2", "Assistant", "Two lint problems are left in the address form.")});
        return;
    case GalleryState::tasks:
        putAll(runtime, {checklist(0)});
        runtime.setTurnID("preview-turn");
        return;
    case GalleryState::working:
        putAll(runtime, {made("g-you-2", "You", "Go ahead.")});
        runtime.setTurnID("preview-turn");
        return;
    case GalleryState::script:
        putAll(runtime, {tool("g-bash-2", "Bash", R"({"command": "npm test -- checkout"})")});
        runtime.setTurnID("preview-turn");
        runtime.setActiveCommands({"g-bash-2"});
        return;
    case GalleryState::background: {
        putAll(runtime, {});
        ClaudeActivity activity;
        activity.resident = true;
        activity.loopState = "idle";
        activity.reportedForeground = false;
        activity.tasks = {{"preview-task", "Watching the checkout tests"}};
        runtime.setClaudeActivity(activity);
        return;
    }
    case GalleryState::awaiting:
        putAll(runtime, {});
        runtime.setDispatching({"preview-message"});
        runtime.setOutgoing({{"preview-message", "Please also check the totals.", OutgoingMessage::State::sending,
                              std::nullopt}});
        return;
    case GalleryState::question:
        putAll(runtime, {});
        runtime.setApprovals({questionRequest(
            {question("Storage", "Where should the basket be kept?", {"Local storage", "The server"})})});
        return;
    case GalleryState::permission:
        putAll(runtime, {});
        runtime.setApprovals({bashPermission()});
        return;
    case GalleryState::ready:
        putAll(runtime, {made("g-agent-2", "Assistant", "Done: the basket now survives a session timeout.")});
        runtime.setNeedsAttention(true);
        return;
    case GalleryState::error:
        putAll(runtime, {});
        runtime.setError("Claude stopped with an overloaded error. Send again in a minute.");
        return;
    case GalleryState::interrupted:
        putAll(runtime, {made("g-stop", "Interrupted", "")});
        runtime.setInterrupted(true);
        return;
    case GalleryState::queued:
        putAll(runtime, {});
        runtime.setTurnID("preview-turn");
        runtime.setOutgoing({{"preview-queued", "Then look at the totals.", OutgoingMessage::State::accepted,
                              std::nullopt}});
        return;
    case GalleryState::files: {
        TranscriptEntry edit = tool("g-edit-1", "Edit", R"({"file_path": "src/checkout/basket.ts"})");
        TranscriptEntry write = tool("g-write-1", "Write", R"({"file_path": "src/checkout/basket-store.ts"})");
        putAll(runtime, {edit, write});
        return;
    }
    case GalleryState::usage: {
        TranscriptEntry reply = made("g-agent-2", "Assistant", "The basket is kept.");
        reply.usage = TranscriptUsage{"g-agent-2", TokenUsage{12, 2'400, 96'000, 4'100}};
        putAll(runtime, {reply});
        ContextSnapshot snapshot;
        snapshot.total = 112'000;
        snapshot.capacity = 200'000;
        snapshot.model = "claude-sonnet-4-5";
        snapshot.categories = {{"Messages", 84'000, "messages"}, {"System tools", 28'000, "tools"}};
        snapshot.captured = gallery.sampleNow();
        runtime.setContextSnapshot(snapshot);
        return;
    }
    case GalleryState::attachments: {
        TranscriptEntry person = made("g-you-2", "You", "Here is the sketch of the basket.");
        person.attachments.push_back(picture("basket-sketch.png", QColor("#7dd3fc"), QColor("#fef3c7")));
        person.attachments.push_back({"notes", "notes.txt", "text/plain", QByteArray("Keep the basket."), std::nullopt});
        putAll(runtime, {person});
        return;
    }
    case GalleryState::composer:
        putAll(runtime, {});
        runtime.setDraft("Please also keep the chosen delivery slot.");
        runtime.setStagedAttachments({picture("slot.png", QColor("#fde68a"), QColor("#b45309"))});
        return;
    case GalleryState::coordination:
        putAll(runtime, {made("g-env-1", "You",
                              envelope("coordinator", "message", "Address step",
                                       "The developer on the address story needs the basket API first."))});
        return;
    case GalleryState::questions:
    case GalleryState::questionsAnswered:
    case GalleryState::questionsInFeed:
    case GalleryState::multipleQuestions:
    case GalleryState::heldQuestion:
    case GalleryState::holdingQuestions:
    case GalleryState::responseRecovery:
        if (state != GalleryState::questionsInFeed)
            putAll(runtime, {});
        stageQuestions(runtime, state);
        if (state == GalleryState::responseRecovery)
            gallery.rpc().failNextResponse = true;
        return;
    case GalleryState::deliveryRecovery:
        putAll(runtime, {});
        runtime.setOutgoing(
            {{"preview-rejected", "Keep the delivery slot too.", OutgoingMessage::State::rejected, std::nullopt},
             {"preview-unknown", "And the gift note.", OutgoingMessage::State::unknown, std::nullopt}});
        return;
    case GalleryState::scheduling: {
        putAll(runtime, {});
        const Date now = gallery.sampleNow();
        gallery.model().shared().setScheduledMessages(
            {ScheduledMessage::create(runtime.id(), "Check the nightly build.", runtime.permissionMode(),
                                      now + std::chrono::hours(2), now)});
        return;
    }
    case GalleryState::activityGroups: {
        TranscriptEntry first = withResult(tool("g-read-2", "Read", R"({"file_path": "src/checkout/address.ts"})"), "88 lines");
        TranscriptEntry second = withResult(tool("g-read-3", "Read", R"({"file_path": "src/checkout/total.ts"})"), "61 lines");
        TranscriptEntry group = made("g-group-1", "Activity", "");
        group.activityGroup = TranscriptActivityGroup{{first.id, second.id}};
        putAll(runtime, {group, first, second});
        return;
    }
    case GalleryState::history: {
        TranscriptEntry archive = made("g-archive-1", "Assistant", "");
        archive.archive = TranscriptArchive{"image", (gallery.directory() / "archives" / "capture-1.png").string(),
                                            2'418'000, 3'100};
        TranscriptEntry compacted = made("g-compact-1", "Context compacted", "");
        compacted.compaction = TranscriptCompaction{182'000, 41'000};
        putAll(runtime, {archive, compacted});
        return;
    }
    case GalleryState::markdownImages:
        putAll(runtime, {made("g-agent-2", "Assistant",
                              "## Basket\n\nThe restored basket looks like this:\n\n![Basket](basket.png)\n")});
        return;
    case GalleryState::forks: {
        TranscriptEntries entries = opening();
        for (std::size_t index = 0; index < entries.size(); ++index)
            entries[index].checkpoint = TranscriptCheckpoint{entries[index].id, std::nullopt,
                                                             TranscriptCheckpoint::Unit::message};
        runtime.replace(entries);
        return;
    }
    case GalleryState::completions:
        putAll(runtime, {});
        runtime.setDraft("Compare @src/checkout/basket.ts with the notes in ");
        return;
    case GalleryState::direction:
        putAll(runtime, {made("g-env-2", "You",
                              envelope("person", "redirect", "Basket",
                                       "Keep the basket on the server instead; local storage is shared."))});
        return;
    case GalleryState::coordinator: {
        Conversation record = runtime.record();
        record.role = ConversationRole::coordinator;
        runtime.setRecord(std::move(record));
        putAll(runtime, {});
        return;
    }
    case GalleryState::checkpoints: {
        TranscriptEntries entries = opening();
        for (TranscriptEntry &entry : entries)
            entry.checkpoint = TranscriptCheckpoint{entry.id, std::nullopt, TranscriptCheckpoint::Unit::message};
        runtime.replace(entries);
        return;
    }
    case GalleryState::compaction: {
        TranscriptEntry compacted = made("g-compact-1", "Context compacted", "");
        compacted.compaction = TranscriptCompaction{512'000, 96'000};
        putAll(runtime, {compacted, made("g-cache-1", "Quorl", "Resent 156k tokens: the cache had cooled.")});
        return;
    }
    case GalleryState::claudeMedia: {
        TranscriptEntry result = made("g-media-1", "Tool result", "The screenshot tool returned one capture.");
        result.attachments.push_back(picture("claude-capture.png", QColor("#c4b5fd"), QColor("#1e1b4b")));
        putAll(runtime, {tool("g-shot-1", "mcp__browser__screenshot", "{}"), result});
        return;
    }
    case GalleryState::generatedMedia: {
        TranscriptEntry result = made("g-generated-1", "Tool result", "Two images were generated.");
        result.attachments.push_back(picture("hero-1.png", QColor("#fecaca"), QColor("#7f1d1d")));
        result.attachments.push_back(picture("hero-2.png", QColor("#bbf7d0"), QColor("#14532d")));
        putAll(runtime, {tool("g-image-1", "imageGeneration", R"({"prompt": "A basket on a shop counter"})"), result});
        return;
    }
    case GalleryState::codeRuns:
        putAll(runtime, {made("g-agent-2", "Assistant",
                              "Run the checkout tests yourself with:\n\n```bash\nnpm test -- checkout\n```\n")});
        return;
    case GalleryState::codexPlan:
    case GalleryState::codexTools:
    case GalleryState::codexQuestion:
    case GalleryState::codexOptionalQuestion:
    case GalleryState::codexPrivateQuestion:
    case GalleryState::codexOngoingQuestions:
    case GalleryState::codexReconnecting:
    case GalleryState::codexCheckpoints:
    case GalleryState::codexMedia:
        stageCodex(runtime, state);
        return;
    }
}

QCoro::Task<void> playGallerySample(QPointer<ConversationGalleryModel> gallery, ConversationGalleryState state,
                                    CancellationToken stop)
{
    if (!gallery)
        co_return;
    Clock &clock = gallery->model().services().clock;
    if (state == GalleryState::tasks) {
        // One step of the checklist every second and a half, then the turn ends.
        for (int step = 1; step <= checklistSteps; ++step) {
            CancellableWait wait(clock, std::chrono::milliseconds(1500), stop);
            co_await wait;
            if (!gallery)
                co_return;
            gallery->setChecklistStep(step);
            TranscriptEntries entries = gallery->runtime()->entries();
            for (TranscriptEntry &entry : entries)
                if (entry.id == "g-todo")
                    entry = checklist(step);
            gallery->runtime()->replace(entries);
        }
        gallery->runtime()->setTurnID(std::nullopt);
        co_return;
    }
    if (state == GalleryState::working) {
        // The reply grows a phrase at a time, as a streaming reply does.
        const std::vector<std::string> phrases{"Keeping the basket ", "in local storage, ", "then restoring it ",
                                               "on the next visit."};
        std::string text;
        for (const std::string &phrase : phrases) {
            CancellableWait wait(clock, std::chrono::milliseconds(600), stop);
            co_await wait;
            if (!gallery)
                co_return;
            text += phrase;
            TranscriptEntries entries = gallery->runtime()->entries();
            if (entries.empty() || entries.back().id != "g-stream")
                entries.push_back(made("g-stream", "Assistant", text));
            else
                entries.back().text = text;
            gallery->runtime()->replace(entries);
        }
    }
}

} // namespace quorl
