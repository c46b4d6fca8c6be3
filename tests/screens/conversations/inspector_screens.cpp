#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_history_sheet.h"
#include "conversations/views/inspector/conversation_files.h"
#include "conversations/views/inspector/conversation_inspector.h"
#include "conversations/views/inspector/conversation_inspector_picker.h"
#include "core/json/json_value.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "record/setup/project_test.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/story_test.h"
#include "record/types/stretch.h"
#include "screens/screen_catalog.h"
#include "screens/story_conversation.h"
#include "support/run_task.h"
#include "support/views/canned_git_reads.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

class InspectorOpener final : public DocumentOpener {
public:
    void open(const QUrl &) override {}
};

class InspectorReveal final : public FileReveal {
public:
    void reveal(const QUrl &) override {}
};

// Keeps what a scene's inspector observes alive as long as the scene.
class InspectorHolder final : public QObject {
public:
    InspectorHolder(QObject *parent, ViewFixture &fixture)
        : QObject(parent), lifecycle(fixture.clock, LifecycleReading{nullptr, fixture.london, "/home/ada"})
    {
    }
    std::shared_ptr<ConversationRuntime> runtime;
    ConversationLifecycleModel lifecycle;
    FixedMotion motion;
};

QWidget *inspectorScene(ViewFixture &fixture, ConversationInspectorTab tab,
                        const std::function<void(InspectorHolder &)> &fill)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    auto *holder = new InspectorHolder(root, fixture);
    fill(*holder);
    ConversationInspectorServices services;
    services.reveal = std::make_shared<InspectorReveal>();
    services.makeFiles = [&fixture](std::shared_ptr<ConversationRuntime> runtime, bool preview,
                                    QWidget *parent) -> QWidget * {
        static InspectorOpener documents;
        auto reads = std::make_shared<CannedGitReads>();
        reads->onSnapshot = [](const std::string &) {
            return ConversationGitSnapshot{"checkout-redesign",
                                           {{"app/src/cart/cart_total.cpp", " M"}, {"app/src/cart/coupon.cpp", "??"}},
                                           "/home/ada/shop", std::nullopt};
        };
        return new ConversationFiles(std::move(runtime), preview,
                                     ConversationFilesServices{reads, documents, std::make_shared<InspectorReveal>(),
                                                               fixture.clock},
                                     parent);
    };
    row->addWidget(
        new ConversationInspector(fixture.root(), holder->runtime, holder->lifecycle, tab, false, std::move(services)));
    return root;
}

void claudeTab(ViewFixture &fixture, InspectorHolder &holder)
{
    TranscriptEntry plan = ViewFixture::entry("todo", "Assistant", "");
    plan.checklist = std::vector<ConversationTask>{
        {"Read the checkout module", ConversationTask::Status::completed, std::nullopt},
        {"Fix the rounding of mixed baskets", ConversationTask::Status::inProgress,
         std::string("Fixing the rounding of mixed baskets")},
        {"Run the cart tests", ConversationTask::Status::pending, std::nullopt},
    };
    holder.runtime = fixture.runtime("Checkout", {plan});
    ClaudeActivity activity;
    activity.tasks = {{"task-2", "Watching the dev server"}, {"task-1", "Running the cart suite"}};
    activity.taskDetails = {
        {"task-1", JSONValue::decode(R"({"type": "local_bash", "usage": {"duration_ms": 4000000}})")}};
    holder.runtime->setClaudeActivity(activity);
    holder.runtime->setActiveCommands({"c1"});
}

// The story "Checkout" with a gate, a day of work, its environment and epic.
void detailsTab(ViewFixture &fixture, InspectorHolder &holder)
{
    const Conversation record = storyConversation(fixture, [&fixture](const Item &story, const RoleConversation &row) {
        const auto test = [&fixture](const char *name, std::int64_t expectedMs) {
            return fixture.add(ProjectTest(name, "unit", std::string("make ") + name, std::nullopt,
                                           TestStatus::discovered, expectedMs, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt));
        };
        const ProjectTest cart = test("cart unit tests", 61'000);
        const ProjectTest e2e = test("checkout end to end", 310'000);
        const ProjectTest perf = test("price rules benchmark", 90'000);
        for (const auto &[chosen, selected] : {std::pair{cart, true}, {e2e, true}, {perf, false}}) {
            fixture.clock.advance(Duration(1));
            fixture.add(StoryTest(story.id, chosen.id, selected, std::nullopt));
        }
        fixture.add(Stretch(StretchSubjectKind::conversation, row.id, StretchKind::working, fixture.minutesAgo(600),
                            fixture.minutesAgo(420)));
        fixture.add(Stretch(StretchSubjectKind::conversation, row.id, StretchKind::waitingForInput,
                            fixture.minutesAgo(420), fixture.minutesAgo(300)));
        fixture.add(Stretch(StretchSubjectKind::conversation, row.id, StretchKind::runningGate,
                            fixture.minutesAgo(300), fixture.minutesAgo(270)));
        fixture.add(Stretch(StretchSubjectKind::conversation, row.id, StretchKind::working, fixture.minutesAgo(120),
                            fixture.minutesAgo(10)));
        fixture.add(GateRun(GateKind::story, story.id, "abc", GateRequester::developer, fixture.minutesAgo(290)));
        const Environment environment =
            fixture.addEnvironment(2, EnvironmentMode::worktree, "/home/ada/shop-env-2", "story/checkout", "4102");
        const Epic epic = fixture.addEpic("Spring release");
        Item changed = story;
        changed.environmentID = environment.id;
        changed.epicID = epic.id;
        changed.focus = "Round the tax once, on the basket total";
        fixture.change(changed);
    });
    holder.runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    runTask(holder.lifecycle.load(fixture.store, fixture.projectRoot, record, record.id));
}

// A conversation about an item, or the coordinator of an epic: the Item and
// Epic blocks of the details tab.
void subjectDetails(ViewFixture &fixture, InspectorHolder &holder, bool epic)
{
    const ConversationRole role = epic ? ConversationRole::coordinator : ConversationRole::developer;
    const Date started = fixture.minutesAgo(epic ? 300 : 45);
    const QUuid subject =
        epic ? fixture.addEpic("Spring release").id : fixture.addItem("Receipts show the wrong tax line").id;
    const RoleConversation row = fixture.addRoleConversation(
        role, epic ? ConversationAboutKind::epic : ConversationAboutKind::item, subject, started);
    Conversation record = ViewFixture::conversation(role, subjectOf(epic ? "epic" : "item", subject), started,
                                                    fixture.projectRoot.string());
    record.id = row.id;
    // The item's conversation was forked from one deleted since.
    if (!epic)
        record.forkedFrom = QUuid::createUuid();
    holder.runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    runTask(holder.lifecycle.load(fixture.store, fixture.projectRoot, record, record.id));
}

QWidget *pickers(ViewFixture &)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *motion = new FixedMotion(true);
    motion->setParent(root);
    const std::vector<ConversationInspectorTab> tabs{ConversationInspectorTab::claude, ConversationInspectorTab::files,
                                                     ConversationInspectorTab::attachments,
                                                     ConversationInspectorTab::details};
    for (const auto &[selection, count] :
         {std::pair<std::optional<ConversationInspectorTab>, int>{std::nullopt, 0}, {ConversationInspectorTab::claude, 2},
          {ConversationInspectorTab::details, 12}}) {
        column->addWidget(new ConversationInspectorPicker(selection, tabs, count, motion, {}), 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    return root;
}

TranscriptEntry sheetChoice(const std::string &id, const std::string &text, TranscriptCheckpoint::Unit unit,
                            std::optional<std::string> before)
{
    TranscriptEntry entry = ViewFixture::entry(id, "Assistant", text);
    entry.checkpoint = TranscriptCheckpoint{id, std::move(before), unit};
    return entry;
}

// The sheet for the second of three saved messages or turns; `change`
// runs after the choice, as the conversation would move on under it.
QWidget *sheet(ViewFixture &fixture, Provider provider, ConversationHistoryAction action, bool paged,
               bool preview = false, const std::function<void(ConversationRuntime &)> &change = {})
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *holder = new InspectorHolder(root, fixture);
    Conversation record = Conversation::create(provider, fixture.projectRoot.string(), fixture.now);
    record.title = "Checkout";
    record.sessionID = "S1";
    holder->runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    const auto unit = provider == Provider::codex ? TranscriptCheckpoint::Unit::turn : TranscriptCheckpoint::Unit::message;
    holder->runtime->replace(
        {sheetChoice("M1", "Look at the checkout totals.", unit, std::nullopt),
         sheetChoice("M2",
                     "The tax is rounded once per line and then again on the basket total, so a mixed basket can "
                     "come out a cent high. I will round once, on the total, and keep the line amounts exact.",
                     unit, "M1"),
         sheetChoice("M3", "Done: the cart tests pass.", unit, "M2")});
    if (provider == Provider::codex)
        holder->runtime->codexHistory =
            CodexHistory{paged ? JSONValue::makeObject({{"id", "S1"}, {"historyMode", "paginated"}})
                               : JSONValue::makeObject({{"id", "S1"}}),
                         {}};
    const auto selection =
        ConversationHistorySelection::make(action, holder->runtime->entries()[1], *holder->runtime);
    if (change)
        change(*holder->runtime);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shown = new ConversationHistorySheet(fixture.root(), holder->runtime, *selection, preview, {}, root);
    shown->setWindowFlags(Qt::Widget);
    layout->addWidget(shown, 0, Qt::AlignTop | Qt::AlignLeft);
    return root;
}

} // namespace

void addInspectorScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("inspector");
    catalog.add({area, QStringLiteral("claude"), {346, 440}, [](ViewFixture &fixture) {
                     return inspectorScene(fixture, ConversationInspectorTab::claude,
                                           [&fixture](InspectorHolder &holder) { claudeTab(fixture, holder); });
                 }});
    catalog.add({area, QStringLiteral("files"), {346, 560}, [](ViewFixture &fixture) {
                     return inspectorScene(fixture, ConversationInspectorTab::files, [&fixture](InspectorHolder &holder) {
                         detailsTab(fixture, holder);
                         holder.runtime->replace({editEntry("0", fixture.projectRoot.string() + "/app/src/cart/cart_total.cpp"),
                                                  editEntry("1", fixture.projectRoot.string() + "/app/src/cart/coupon.cpp")});
                     });
                 }});
    catalog.add({area, QStringLiteral("attachments"), {346, 420}, [](ViewFixture &fixture) {
                     return inspectorScene(
                         fixture, ConversationInspectorTab::attachments, [&fixture](InspectorHolder &holder) {
                             TranscriptEntry mine = ViewFixture::entry("a", "You", "Here is the receipt");
                             mine.attachments = {ConversationAttachment{"receipt", "receipt.png", "image/png",
                                                                        QByteArray(48'211, 'x'), {}},
                                                 ConversationAttachment{"notes", "notes.pdf", "application/pdf",
                                                                        QByteArray(120'400, 'x'), {}}};
                             TranscriptEntry archived = ViewFixture::entry("b", "Tool", "archived");
                             archived.archive = TranscriptArchive{"tool_result", "/home/ada/.claude/archive/r1.json",
                                                                  48'211, 12'050};
                             holder.runtime = fixture.runtime("Checkout", {mine, archived});
                         });
                 }});
    catalog.add({area, QStringLiteral("details"), {346, 620}, [](ViewFixture &fixture) {
                     return inspectorScene(fixture, ConversationInspectorTab::details,
                                           [&fixture](InspectorHolder &holder) { detailsTab(fixture, holder); });
                 }});
    catalog.add({area, QStringLiteral("details-item"), {346, 420}, [](ViewFixture &fixture) {
                     return inspectorScene(fixture, ConversationInspectorTab::details, [&fixture](InspectorHolder &holder) {
                         subjectDetails(fixture, holder, false);
                     });
                 }});
    catalog.add({area, QStringLiteral("details-epic"), {346, 480}, [](ViewFixture &fixture) {
                     return inspectorScene(fixture, ConversationInspectorTab::details, [&fixture](InspectorHolder &holder) {
                         subjectDetails(fixture, holder, true);
                     });
                 }});
    catalog.add({area, QStringLiteral("picker"), {240, 180}, pickers});
    catalog.add({area, QStringLiteral("sheet-rollback-claude"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::claude, ConversationHistoryAction::rollback, true);
                 }});
    catalog.add({area, QStringLiteral("sheet-rollback-codex"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::codex, ConversationHistoryAction::rollback, false);
                 }});
    catalog.add({area, QStringLiteral("sheet-fork-claude"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::claude, ConversationHistoryAction::fork, true);
                 }});
    catalog.add({area, QStringLiteral("sheet-fork-codex"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::codex, ConversationHistoryAction::fork, true);
                 }});
    catalog.add({area, QStringLiteral("sheet-fork-working"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::claude, ConversationHistoryAction::fork, true, false,
                                  [](ConversationRuntime &runtime) { runtime.setForking(true); });
                 }});
    catalog.add({area, QStringLiteral("sheet-rollback-failed"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::claude, ConversationHistoryAction::rollback, true, false,
                                  [](ConversationRuntime &runtime) {
                                      runtime.setHistoryActionError(
                                          "Rollback not confirmed: The provider did not confirm a replacement "
                                          "session. No automatic retry was made.");
                                  });
                 }});
    catalog.add({area, QStringLiteral("sheet-rollback-sample-stale"), {540, 480}, [](ViewFixture &fixture) {
                     return sheet(fixture, Provider::codex, ConversationHistoryAction::rollback, false, true,
                                  [](ConversationRuntime &runtime) { runtime.setHistoryReloadRequired(true); });
                 }});
}

} // namespace quorl::testing
