#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_time.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_archive_list.h"
#include "conversations/views/conversation_day_row.h"
#include "conversations/views/conversation_fork_control.h"
#include "conversations/views/conversation_toolbar.h"
#include "conversations/views/inspector/conversation_inspector.h"
#include "conversations/views/inspector/conversation_inspector_picker.h"
#include "core/json/json_value.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "record/setup/project_test.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/story_test.h"
#include "record/types/stretch.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Tab = ConversationInspectorTab;

// The texts of the labels inside a widget, in order.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

TEST(InspectorTextsTest, ProcessLinesGateTextsAndScriptRows)
{
    const struct {
        const char *details;
        std::optional<std::string> meta;
    } metas[] = {
        {R"({"type": "local_bash"})", "local bash"},
        {R"({"type": "remote_agent_task", "usage": {"duration_ms": 4000000}})", "remote agent task · 1h 06m"},
        {R"({"type": "local_bash", "usage": {"duration_ms": 4000000.5}})", "local bash"},
        {R"({"type": "local_bash", "usage": {"duration_ms": -4000000}})", "local bash"},
        {R"({"usage": {"duration_ms": -1}})", std::nullopt},
        {R"({"usage": {"duration_ms": 0}})", "0m"},
        {R"({"usage": {"duration_ms": 125000}})", "2m"},
        {R"({"usage": {"duration_ms": "125000"}, "type": 3})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto &test : metas) {
        const JSONValue details = JSONValue::decode(test.details);
        EXPECT_EQ(ConversationInspector::meta(&details), test.meta) << test.details;
    }
    EXPECT_EQ(ConversationInspector::meta(nullptr), std::nullopt);

    EXPECT_EQ(ConversationInspector::scripts(1), "Script");
    EXPECT_EQ(ConversationInspector::scripts(4), "4 scripts");
    EXPECT_EQ(ConversationInspector::gateText(1, 7), "1 test · ~7 min");
    EXPECT_EQ(ConversationInspector::gateText(3, 25), "3 tests · ~25 min");
    EXPECT_EQ(ConversationInspector::gateText(0, 0), std::nullopt);
    EXPECT_EQ(ConversationInspector::gateRunsText(0), "no gate runs yet");
    EXPECT_EQ(ConversationInspector::gateRunsText(1), "1 gate run");
    EXPECT_EQ(ConversationInspector::gateRunsText(2), "2 gate runs");
}

TEST(InspectorTextsTest, ThePickerSaysWhatEachSegmentDoes)
{
    using Picker = ConversationInspectorPicker;
    EXPECT_EQ(Picker::help(Tab::claude, false, 0), QStringLiteral("Claude · its to-dos and processes"));
    EXPECT_EQ(Picker::help(Tab::claude, false, 2), QStringLiteral("Claude · its to-dos and processes · 2"));
    EXPECT_EQ(Picker::help(Tab::claude, true, 2), QStringLiteral("Hide Claude"));
    EXPECT_EQ(Picker::help(Tab::files, false, 2), QStringLiteral("Files & git"));
    EXPECT_EQ(Picker::help(Tab::details, true, 0), QStringLiteral("Hide Details"));
    EXPECT_EQ(Picker::accessibleLabel(Tab::claude, 0), QStringLiteral("Claude"));
    EXPECT_EQ(Picker::accessibleLabel(Tab::claude, 2), QStringLiteral("Claude, 2"));
    EXPECT_EQ(Picker::accessibleLabel(Tab::attachments, 2), QStringLiteral("Attachments"));
}

TEST(ConversationDayRowTest, SpansAreNeverThinnerThanAPixelAndReadAsOneElement)
{
    ConversationLifecycle::Day day;
    day.from = Date(std::chrono::hours(24 * 400));
    day.to = day.from + std::chrono::hours(24);
    day.spans = {{StretchKind::working, 0.5, 0.25, "Working"},
                 {StretchKind::idle, 0.1, 0, "Idle"},
                 {StretchKind::runningGate, 0, 0.1, "Gate"},
                 {StretchKind::waitingForInput, 0.9, 0.1, "Waiting"}};
    const ConversationDayRow row(day);
    const std::vector<QRectF> rects = row.spanRects(200);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0], QRectF(100, 0, 50, ConversationDayRow::barHeight));
    EXPECT_EQ(rects[1], QRectF(20, 0, 1, ConversationDayRow::barHeight));
    EXPECT_EQ(rects[2].width(), 20);
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Last 24 hours: 4 stretches"));
}

class ConversationInspectorTest : public ViewFixture {
protected:
    ConversationLifecycleModel lifecycle{clock, reading()};
    std::vector<std::pair<QUuid, bool>> opened;

    std::vector<LifecycleDetailTarget> details;

    // Inspected for the root model unless another is given.
    std::unique_ptr<ConversationInspector> inspect(const std::shared_ptr<ConversationRuntime> &runtime, Tab tab,
                                                   bool preview = false, AppModel *model = nullptr)
    {
        ConversationInspectorServices services;
        services.openConversation = [this](const QUuid &id, bool shown) { opened.emplace_back(id, shown); };
        services.openDetail = [this](const LifecycleDetailTarget &target) { details.push_back(target); };
        auto inspector = std::make_unique<ConversationInspector>(model ? *model : root(), runtime, lifecycle, tab,
                                                                 preview, std::move(services));
        inspector->resize(300, 700);
        inspector->show();
        return inspector;
    }
    static QWidget *block(const ConversationInspector &inspector, const char *name)
    {
        return inspector.findChild<QWidget *>(QString::fromLatin1(name));
    }
    static void settle() { QCoreApplication::processEvents(); }

    // The developer conversation of a story with a gate of two tests (one
    // more trimmed), an hour's stretch and one gate run today.
    Conversation storyFacts()
    {
        const Item story = addStory("Checkout");
        const RoleConversation row = addRoleConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                         story.id, minutesAgo(60));
        const auto test = [this](const char *name, std::optional<std::int64_t> expectedMs) {
            return add(ProjectTest(name, "unit", std::string("make ") + name, std::nullopt, TestStatus::discovered,
                                   expectedMs, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        };
        const ProjectTest unit = test("unit", 61'000);
        const ProjectTest e2e = test("e2e", 120'000);
        const ProjectTest smoke = test("smoke", std::nullopt);
        for (const auto &[chosen, selected] : {std::pair{unit, true}, {e2e, true}, {smoke, false}}) {
            clock.advance(Duration(1));
            add(StoryTest(story.id, chosen.id, selected, std::nullopt));
        }
        add(Stretch(StretchSubjectKind::conversation, row.id, StretchKind::working, minutesAgo(60), minutesAgo(30)));
        add(GateRun(GateKind::story, story.id, "abc", GateRequester::developer, minutesAgo(20)));
        Conversation record = conversation(ConversationRole::developer, subjectOf("story", story.id),
                                           minutesAgo(60), projectRoot.string());
        record.id = row.id;
        return record;
    }
};

TEST_F(ConversationInspectorTest, TheClaudeTabListsToDosAndProcessesInIdOrder)
{
    TranscriptEntry plan = entry("todo", "Assistant", "");
    plan.checklist = std::vector<ConversationTask>{
        {"Write the tests", ConversationTask::Status::completed, std::nullopt},
        {"Fix the rounding", ConversationTask::Status::inProgress, std::string()},
        {"Ship it", ConversationTask::Status::pending, std::string("Shipping it")},
    };
    const auto runtime = this->runtime("Checkout", {plan});
    ClaudeActivity activity;
    activity.tasks = {{"task-b", "Watching the build"}, {"task-a", "Running the suite"}};
    activity.taskDetails = {{"task-a", JSONValue::decode(R"({"type": "local_bash", "usage": {"duration_ms": 4000000}})")}};
    runtime->setClaudeActivity(activity);
    runtime->setActiveCommands({"c1"});
    EXPECT_EQ(runtime->claudeCount(), 2 + 2 + 1);

    const auto inspector = inspect(runtime, Tab::claude);
    const auto items = block(*inspector, "todos")->findChildren<InspectorItem *>();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(labelTexts(*items[0]), QStringList{QStringLiteral("Write the tests")});
    EXPECT_EQ(labelTexts(*items[1]), QStringList{QStringLiteral("Fix the rounding")});
    EXPECT_EQ(labelTexts(*items[2]), QStringList{QStringLiteral("Ship it")});
    EXPECT_EQ(items[0]->findChild<SymbolView *>()->name(), QStringLiteral("checkmark"));
    EXPECT_EQ(items[1]->findChild<SymbolView *>()->name(), QStringLiteral("circle.lefthalf.filled"));
    EXPECT_EQ(items[2]->findChild<SymbolView *>()->name(), QStringLiteral("circle"));

    const auto processes = block(*inspector, "processes")->findChildren<InspectorProcess *>();
    ASSERT_EQ(processes.size(), 3);
    EXPECT_EQ(labelTexts(*processes[0]),
              (QStringList{QStringLiteral("Running the suite"), QStringLiteral("local bash · 1h 06m")}));
    EXPECT_EQ(labelTexts(*processes[1]), QStringList{QStringLiteral("Watching the build")});
    EXPECT_EQ(labelTexts(*processes[2]), (QStringList{QStringLiteral("Script"), QStringLiteral("foreground")}));

    runtime->setActiveCommands({"c1", "c2", "c3", "c4"});
    runtime->setClaudeActivity({});
    settle();
    const auto scripts = block(*inspector, "processes")->findChildren<InspectorProcess *>();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(labelTexts(*scripts[0]), (QStringList{QStringLiteral("4 scripts"), QStringLiteral("foreground")}));

    runtime->setActiveCommands({});
    settle();
    EXPECT_EQ(labelTexts(*block(*inspector, "processes")),
              (QStringList{QStringLiteral("Processes"), QStringLiteral("None")}));
}

TEST_F(ConversationInspectorTest, TheColumnIsDrawnOnItsOwnTintedBackground)
{
    const auto inspector = inspect(this->runtime("Checkout"), Tab::claude);
    settle();
    // Below the blocks nothing lies over the column's own background.
    const QColor drawn = inspector->grab().toImage().pixelColor(150, 650);
    const QColor under = LifecycleStyle::background.in(inspector->palette());
    const QColor tint = LifecycleStyle::muted.in(inspector->palette());
    const auto mixed = [](int base, int over) { return int(std::lround(base * 0.7 + over * 0.3)); };
    EXPECT_NEAR(drawn.red(), mixed(under.red(), tint.red()), 1);
    EXPECT_NEAR(drawn.green(), mixed(under.green(), tint.green()), 1);
    EXPECT_NEAR(drawn.blue(), mixed(under.blue(), tint.blue()), 1);
}

TEST_F(ConversationInspectorTest, ACodexConversationReportsNoProcessesButCountsItsPlan)
{
    Conversation record = Conversation::create(Provider::codex, projectRoot.string(), now);
    const auto runtime = std::make_shared<ConversationRuntime>(record, clock);
    runtime->setCodexPlan(std::vector<ConversationTask>{{"Read", ConversationTask::Status::completed, std::nullopt},
                                                        {"Write", ConversationTask::Status::pending, std::nullopt}});
    runtime->setActiveCommands({"c1"});
    EXPECT_EQ(runtime->claudeCount(), 2);
    const auto inspector = inspect(runtime, Tab::claude);
    EXPECT_EQ(labelTexts(*block(*inspector, "processes")),
              (QStringList{QStringLiteral("Processes"), QStringLiteral("Not reported by Codex")}));

    const auto empty = this->runtime("Nothing yet");
    const auto none = inspect(empty, Tab::claude);
    EXPECT_EQ(labelTexts(*block(*none, "todos")), (QStringList{QStringLiteral("To-dos"), QStringLiteral("None")}));
}

TEST_F(ConversationInspectorTest, ALifecycleIssueShowsTheRecordBlockOnEveryTab)
{
    Conversation record = conversation(ConversationRole::developer, subjectOf("story", QUuid::createUuid()), now,
                                       "/elsewhere");
    runTask(lifecycle.load(store, projectRoot, record, record.id));
    ASSERT_EQ(lifecycle.issue(), "Its project is not open.");
    const auto runtime = this->runtime("Checkout");
    for (const Tab tab : {Tab::claude, Tab::files, Tab::attachments, Tab::details}) {
        const auto inspector = inspect(runtime, tab);
        QWidget *shown = block(*inspector, "recordBlock");
        ASSERT_NE(shown, nullptr) << rawValue(tab);
        EXPECT_EQ(labelTexts(*shown), (QStringList{QStringLiteral("Record"), QStringLiteral("Its project is not open.")}))
            << rawValue(tab);
        EXPECT_EQ(block(*inspector, "environment"), nullptr) << rawValue(tab);
        EXPECT_EQ(inspector->accessibleName(), QString::fromLatin1(rawValue(tab).data())) << rawValue(tab);
    }
}

TEST_F(ConversationInspectorTest, TheArchiveListShowsOnlyWhenAnEntryCarriesAnArchive)
{
    const auto runtime = this->runtime("Checkout", {entry("a", "Assistant", "plain")});
    const auto inspector = inspect(runtime, Tab::attachments);
    QWidget *archives = block(*inspector, "archives");
    ASSERT_NE(archives, nullptr);
    EXPECT_FALSE(archives->isVisibleTo(inspector.get()));
    EXPECT_NE(archives->findChild<ConversationArchiveList *>(), nullptr);

    TranscriptEntry archived = entry("b", "Tool", "archived");
    archived.archive = TranscriptArchive{"tool_result", "/tmp/archive.json", 2048, 512};
    runtime->replace({runtime->entries().front(), archived});
    settle();
    EXPECT_TRUE(archives->isVisibleTo(inspector.get()));
}

TEST_F(ConversationInspectorTest, DetailsWithoutFactsShowTheConversationAndItsForkLink)
{
    struct Case {
        const char *name;
        ConversationRole role;
        Date created;
        std::optional<QUuid> forkedFrom;
        std::vector<std::string> rows;
        std::optional<QString> link;
    };
    const auto source = this->runtime("Plan the release");
    root().shared().setConversations({source});
    const QUuid gone = QUuid::createUuid();
    const std::vector<Case> cases{
        {"ad hoc, today", ConversationRole::adhoc, minutesAgo(30), std::nullopt,
         {"role", "ad hoc", "started", ConversationTime::when(minutesAgo(30), now), "folder", projectRoot.string()},
         std::nullopt},
        {"developer, forked from a listed one", ConversationRole::developer, now - std::chrono::hours(24 * 3),
         source->id(),
         {"role", "developer", "started", ConversationTime::when(now - std::chrono::hours(24 * 3), now), "folder",
          projectRoot.string()},
         QStringLiteral("Forked from Plan the release")},
        {"forked from one since deleted", ConversationRole::developer, now, gone,
         {"role", "developer", "started", ConversationTime::when(now, now), "folder", projectRoot.string()},
         QStringLiteral("Forked from another conversation")},
    };
    for (const Case &test : cases) {
        Conversation record = Conversation::create(Provider::claude, projectRoot.string(), test.created);
        record.role = test.role;
        record.forkedFrom = test.forkedFrom;
        const auto runtime = std::make_shared<ConversationRuntime>(record, clock);
        const auto inspector = inspect(runtime, Tab::details, true);
        QWidget *conversation = block(*inspector, "conversation");
        ASSERT_NE(conversation, nullptr) << test.name;
        std::vector<std::string> rows;
        for (const QLabel *label : conversation->findChild<InspectorRows *>()->findChildren<QLabel *>())
            rows.push_back(label->text().toStdString());
        EXPECT_EQ(rows, test.rows) << test.name;
        EXPECT_NE(conversation->findChild<ConversationForkControl *>(), nullptr) << test.name;
        EXPECT_EQ(block(*inspector, "gate"), nullptr) << test.name;
        auto *link = conversation->findChild<QPushButton *>(QStringLiteral("forkedFrom"));
        ASSERT_EQ(link != nullptr, test.link.has_value()) << test.name;
        if (!link)
            continue;
        EXPECT_EQ(link->text(), *test.link) << test.name;
        opened.clear();
        link->click();
        EXPECT_EQ(opened, (std::vector<std::pair<QUuid, bool>>{{*test.forkedFrom, true}})) << test.name;
    }
}

TEST_F(ConversationInspectorTest, AStreamedReplyLeavesAnOpenForkQuestionOpen)
{
    const auto runtime = this->runtime("Checkout");
    const auto inspector = inspect(runtime, Tab::details, true);
    auto *fork = inspector->findChild<ConversationForkControl *>();
    ASSERT_NE(fork, nullptr);
    fork->findChild<QPushButton *>(QStringLiteral("fork"))->click();
    ASSERT_TRUE(fork->confirming());
    runtime->appendStreamingText("Working on it");
    runtime->setActiveCommands({"c1"});
    settle();
    EXPECT_EQ(inspector->findChild<ConversationForkControl *>(), fork);
    EXPECT_TRUE(fork->confirming());

    // A changed record draws the tab again.
    Conversation record = runtime->record();
    record.title = "Checkout, renamed";
    runtime->setRecord(record);
    settle();
    EXPECT_NE(inspector->findChild<ConversationForkControl *>(), nullptr);
}

TEST_F(ConversationInspectorTest, DetailsArrangeTheStoryGateDayItemAndEpic)
{
    Conversation record = storyFacts();
    runTask(lifecycle.load(store, projectRoot, record, record.id));
    ASSERT_TRUE(lifecycle.facts() && lifecycle.facts()->story) << lifecycle.issue().value_or("");
    const auto runtime = std::make_shared<ConversationRuntime>(record, clock);
    const auto inspector = inspect(runtime, Tab::details);
    QWidget *gate = block(*inspector, "gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->findChild<QLabel *>(QStringLiteral("blockTrailing"))->text(), QStringLiteral("2 tests · ~3 min"));
    EXPECT_EQ(gate->findChild<QLabel *>(QStringLiteral("trimmed"))->text(), QStringLiteral("Trimmed: smoke."));
    QWidget *day = block(*inspector, "day");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->findChild<QLabel *>(QStringLiteral("blockTrailing"))->text(), QStringLiteral("1 gate run"));
    EXPECT_EQ(day->findChild<ConversationDayRow *>()->day().spans.size(), 1u);
}

TEST_F(ConversationInspectorTest, AGateTestAsksForItsDetailWindowOnlyInAProject)
{
    Conversation record = storyFacts();
    runTask(lifecycle.load(store, projectRoot, record, record.id));
    ASSERT_TRUE(lifecycle.facts() && lifecycle.facts()->story) << lifecycle.issue().value_or("");
    const ConversationLifecycle::Story &story = *lifecycle.facts()->story;
    ASSERT_EQ(story.gate.size(), 2u);
    const auto runtime = std::make_shared<ConversationRuntime>(record, clock);
    AppModel *session = root().openSession(projectRoot);
    ASSERT_NE(session, nullptr);

    struct Case {
        const char *name;
        AppModel *model;
        std::size_t asked;
    };
    for (const Case &c : {Case{"without a project folder", &root(), 0}, Case{"in the project", session, 1}}) {
        details.clear();
        const auto inspector = inspect(runtime, Tab::details, false, c.model);
        const QList<QAbstractButton *> rows = block(*inspector, "gate")->findChildren<QAbstractButton *>(
            QStringLiteral("gateTest"));
        ASSERT_EQ(rows.size(), 2) << c.name;
        EXPECT_EQ(rows[1]->toolTip(), QStringLiteral("Open ") + QString::fromStdString(story.gate[1].name) +
                                          QStringLiteral("; Run now runs this story's gate"));
        testing::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(rows[1]->width() - 4, rows[1]->height() / 2));
        ASSERT_EQ(details.size(), c.asked) << c.name;
    }
    const LifecycleDetailTarget &target = details.front();
    EXPECT_EQ(target.project, session->project()->string());
    EXPECT_EQ(target.kind, LifecycleDetailTarget::Kind::test);
    EXPECT_EQ(target.id, story.gate[1].id);
    EXPECT_EQ(target.story, story.id);
}

TEST_F(ConversationInspectorTest, TheEpicsPlanLeadsToTheEpicsSection)
{
    const Epic epic = addEpic("Payments");
    const RoleConversation row = addRoleConversation(ConversationRole::coordinator, ConversationAboutKind::epic,
                                                     epic.id, minutesAgo(30));
    Conversation record = conversation(ConversationRole::coordinator, subjectOf("epic", epic.id), minutesAgo(30),
                                       projectRoot.string());
    record.id = row.id;
    runTask(lifecycle.load(store, projectRoot, record, record.id));
    ASSERT_TRUE(lifecycle.facts() && lifecycle.facts()->epic) << lifecycle.issue().value_or("");
    AppModel *session = root().openSession(projectRoot);
    ASSERT_NE(session, nullptr);
    session->navigate(WorkspaceSection::home);
    const auto inspector = inspect(std::make_shared<ConversationRuntime>(record, clock), Tab::details, false, session);
    auto *plan = block(*inspector, "epic")->findChild<QAbstractButton *>(QStringLiteral("plan"));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->text().toStdString(), lifecycle.facts()->epic->plan);
    EXPECT_EQ(plan->toolTip(), QStringLiteral("Open Epics"));
    plan->click();
    EXPECT_EQ(session->section(), WorkspaceSection::epics);
}

TEST(ConversationInspectorPickerTest, ClickingTheOpenTabClosesItAndTheCapsuleGlidesUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        FixedMotion motion(reduced);
        std::vector<std::optional<Tab>> chosen;
        ConversationInspectorPicker picker(Tab::claude, {Tab::claude, Tab::files, Tab::attachments, Tab::details}, 2,
                                           &motion, [&chosen](std::optional<Tab> tab) { chosen.push_back(tab); });
        picker.show();
        QCoreApplication::processEvents();
        auto *badge = picker.findChild<QWidget *>(QStringLiteral("claudeCount"));
        ASSERT_NE(badge, nullptr);
        EXPECT_TRUE(badge->isVisible());
        EXPECT_EQ(picker.segment(Tab::claude)->toolTip(), QStringLiteral("Hide Claude"));
        // A screen reader reads each tab as a toggle button, pressed while
        // its tab is open, its state in no words of its description.
        const auto pressed = [&picker](Tab tab) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(picker.segment(tab));
            EXPECT_EQ(read->role(), QAccessible::Button);
            EXPECT_FALSE(read->text(QAccessible::Description).contains(QStringLiteral("selected"), Qt::CaseInsensitive));
            return read->state().pressed;
        };
        EXPECT_TRUE(pressed(Tab::claude));
        EXPECT_FALSE(pressed(Tab::files));

        picker.segment(Tab::files)->click();
        EXPECT_EQ(picker.selection(), Tab::files);
        EXPECT_EQ(picker.gliding(), !reduced) << reduced;
        EXPECT_FALSE(pressed(Tab::claude));
        EXPECT_TRUE(pressed(Tab::files));
        EXPECT_EQ(picker.segment(Tab::claude)->toolTip(), QStringLiteral("Claude · its to-dos and processes · 2"));
        picker.segment(Tab::files)->click();
        EXPECT_EQ(picker.selection(), std::nullopt);
        EXPECT_EQ(chosen, (std::vector<std::optional<Tab>>{Tab::files, std::nullopt})) << reduced;

        picker.setClaudeCount(0);
        EXPECT_FALSE(badge->isVisibleTo(&picker));
        EXPECT_EQ(picker.segment(Tab::claude)->accessibleName(), QStringLiteral("Claude"));
    }
}

} // namespace
} // namespace quorl::testing
