#include "app/agents/approval.h"
#include "app/agents/codex_questions.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_view.h"
#include "record/queries/stage_completion.h"
#include "record/types/option.h"
#include "screens/sample_approval.h"
#include "screens/screen_catalog.h"
#include "screens/story_conversation.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace quorl::testing {

namespace {

// Keeps what a scene's conversation view points to for as long as the view
// lives: its services and its conversation.
class ViewHolder final : public QObject {
public:
    explicit ViewHolder(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
    }

    ConversationViewFixture host;
    std::shared_ptr<ConversationRuntime> runtime;
};

std::vector<TranscriptEntry> exchange()
{
    return {ViewFixture::entry("you-1", "You", "The pay button is hard to find on a phone. Can you move it up?"),
            ViewFixture::entry("reply-1", "Assistant",
                               "I moved **Pay now** above the basket summary and kept it in view while the list "
                               "scrolls. The change is in `CheckoutPage.tsx`; the tests pass.")};
}

// The scene's own widget: it lets the reads of the record its view started
// end before the view goes, while the record is still open.
class ConversationScene final : public QWidget {
public:
    ConversationView *view = nullptr;

    ~ConversationScene() override
    {
        waitUntil([this] { return view->lifecycleLoadsEnded() == view->lifecycleLoads(); });
    }
};

// A view of `runtime`, shown by the scene's host; `prepare` runs once the
// view exists, as a person's actions would.
QWidget *conversation(ViewFixture &fixture, std::shared_ptr<ConversationRuntime> runtime,
                      const std::function<void(ConversationView &)> &prepare = {})
{
    auto *scene = new ConversationScene;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    auto *holder = new ViewHolder(fixture);
    holder->runtime = std::move(runtime);
    scene->view = new ConversationView(fixture.root(), holder->runtime, holder->host.services, {}, scene);
    column->addWidget(scene->view);
    // Made after the view, the holder goes after it.
    holder->setParent(scene);
    if (prepare)
        prepare(*scene->view);
    return scene;
}

std::shared_ptr<ConversationRuntime> checkout(ViewFixture &fixture, Provider provider = Provider::claude)
{
    auto runtime = fixture.runtime("Checkout", exchange());
    if (provider == Provider::codex) {
        Conversation record = runtime->record();
        record.provider = provider;
        runtime->setRecord(record);
    }
    return runtime;
}

// The developer conversation of the story "Checkout", its record open in
// the root model, with the exchange in its transcript.
std::shared_ptr<ConversationRuntime> story(ViewFixture &fixture,
                                           const std::function<void(const Item &, const RoleConversation &)> &fill)
{
    Conversation record = storyConversation(fixture, fill);
    fixture.root().setRecord(fixture.store);
    record.title = "Checkout";
    auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    for (const TranscriptEntry &entry : exchange())
        runtime->put(entry);
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    return runtime;
}

// Facts read before the view is drawn, as its first load reads them.
void loadFacts(ViewFixture &fixture, ConversationView &view)
{
    runTask(view.lifecycle().load(fixture.store, std::nullopt, view.runtime()->record(), view.runtime()->id()));
}

void addLook(ViewFixture &fixture, const Item &item, const RoleConversation &row)
{
    const Surface site = fixture.add(Surface("Staging site", SurfaceKind::browser, "http://localhost:5173", 1,
                                             std::nullopt, std::nullopt, false, "google-chrome.desktop",
                                             "Profile 1"));
    const Show show = fixture.add(Show(item.id, std::nullopt, site.id, row.id, "abc123",
                                       "The pay button sits above the basket", "/checkout/review",
                                       fixture.minutesAgo(20), std::nullopt, std::nullopt));
    fixture.addInput(InputKind::look, show.id, fixture.minutesAgo(20));
}

} // namespace

void addConversationViewScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("conversation-view");
    const QSize size(1100, 820);
    catalog.add({area, QStringLiteral("idle"), size,
                 [](ViewFixture &fixture) { return conversation(fixture, checkout(fixture)); }});
    catalog.add({area, QStringLiteral("working"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     runtime->setTurnID("turn-1");
                     runtime->setDraft("Also check the order summary on a small screen.");
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("attention-bash"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     runtime->setApprovals({sampleApproval("Bash", JSONValue::makeObject(
                                                                {{"command", "npm test -- --watch=false"},
                                                                 {"cwd", "/home/ann/shop"},
                                                                 {"reason", "Run the tests before the commit."}}))});
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("claude-question"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     runtime->setApprovals({sampleApproval(
                         "AskUserQuestion", JSONValue(),
                         {JSONValue::makeObject(
                             {{"question", "Which database should the shop use?"},
                              {"header", "Storage"},
                              {"options", JSONValue::makeArray({JSONValue::makeObject({{"label", "SQLite (Recommended)"},
                                                                                       {"description", "One file"}}),
                                                                JSONValue::makeObject({{"label", "Postgres"},
                                                                                       {"description",
                                                                                        "A server to run"}})})}})})});
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("codex-private"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture, Provider::codex);
                     const JSONValue token = JSONValue::makeObject({{"id", "token"},
                                                                    {"question", "Paste the deploy token for staging."},
                                                                    {"header", "Deploy"},
                                                                    {"isOther", false},
                                                                    {"isSecret", true},
                                                                    {"options", JSONValue()}});
                     Approval asked = sampleApproval("Input", JSONValue(), {token});
                     asked.codexQuestions = CodexQuestions{"turn-1", true, {token}};
                     runtime->setApprovals({asked});
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("error"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     runtime->setError("Claude Code stopped: the session ended before the reply.");
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("error-log"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     runtime->setError("Claude disconnected with unfinished work: “--dangerously-skip-permissions "
                                       "cannot be used with root/sudo privileges”. Delivery may be unconfirmed.");
                     fixture.root().log().record("Session ended with unfinished work (Checkout): "
                                                 "--dangerously-skip-permissions cannot be used with root/sudo "
                                                 "privileges",
                                                 LogCategory::app);
                     return conversation(fixture, runtime, [](ConversationView &view) {
                         view.findChild<QPushButton *>(QStringLiteral("showLog"))->click();
                     });
                 }});
    catalog.add({area, QStringLiteral("codex-retry"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture, Provider::codex);
                     runtime->setCodexRetry("Reconnecting… 2/5 (stream disconnected before completion)");
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("sent-back"), size, [](ViewFixture &fixture) {
                     auto runtime = story(fixture, [&](const Item &item, const RoleConversation &row) {
                         addLook(fixture, item, row);
                     });
                     runtime->setDraft("The total still shows the old shipping price.");
                     return conversation(fixture, runtime, [&](ConversationView &view) {
                         loadFacts(fixture, view);
                         view.lifecycle().setWriting(InputVerdict::sentBack);
                     });
                 }});
    catalog.add({area, QStringLiteral("inspector-open"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     ClaudeActivity activity;
                     activity.tasks = {{"task-1", "Running the cart suite"}};
                     runtime->setClaudeActivity(activity);
                     return conversation(fixture, runtime, [](ConversationView &view) {
                         view.setInspectorTab(ConversationInspectorTab::claude);
                     });
                 }});
    catalog.add({area, QStringLiteral("record-unsaved"), size, [](ViewFixture &fixture) {
                     auto runtime = checkout(fixture);
                     runtime->setNeedsRecordSave(true);
                     runtime->setHistoryActionError("Rolled back to session 3f2c9a, but saving the native record "
                                                    "failed: database or disk is full Save the record before sending.");
                     return conversation(fixture, runtime);
                 }});
    catalog.add({area, QStringLiteral("role-story"), size, [](ViewFixture &fixture) {
                     // Drafted, so the subtasks stage is current: one subtask
                     // approved, one waiting on the person's look, one to come.
                     auto runtime = story(fixture, [&](const Item &item, const RoleConversation &row) {
                         const Surface phone = fixture.addSurface("Phone");
                         const Subtask move = fixture.addSubtask(item.id, 0, "Move the pay button", phone.id);
                         const Subtask keep =
                             fixture.addSubtask(item.id, 1, "Keep it in view while scrolling", phone.id);
                         fixture.addSubtask(item.id, 2, "Receipt email");
                         Show approved = fixture.addShow(item.id, move.id, phone.id, row.id, fixture.minutesAgo(50));
                         approved.verdict = ShowVerdict::approved;
                         approved.verdictAt = fixture.minutesAgo(45);
                         fixture.change(approved);
                         const Show waiting =
                             fixture.addShow(item.id, keep.id, phone.id, row.id, fixture.minutesAgo(30));
                         fixture.addInput(InputKind::look, waiting.id, fixture.minutesAgo(30), std::nullopt, phone.id);
                         fixture.add(StageCompletion(Stage::story(StoryStage::draft), item.id, fixture.minutesAgo(55),
                                                     Party::quorl()));
                         const Question asked = fixture.addQuestion(row.id, "Should the button say “Pay” or “Pay now”?",
                                                                    fixture.minutesAgo(8));
                         fixture.add(Option(OptionAboutKind::question, asked.id, 0, "Pay now", "", true));
                         fixture.addInput(InputKind::answer, asked.id, fixture.minutesAgo(8));
                     });
                     return conversation(fixture, runtime, [&](ConversationView &view) { loadFacts(fixture, view); });
                 }});
}

} // namespace quorl::testing
