#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/windows/story/story_detail_pane.h"
#include "lifecycle/windows/story/story_popout.h"
#include "lifecycle/windows/story/story_record_pane.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/question.h"
#include "record/types/story_test.h"
#include "screens/screen_catalog.h"
#include "screens/story_conversation.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/text/words_field.h"

#include <QSettings>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

// The stories of the shop's record that the scenes show: "Checkout" with
// its developer conversation, one waiting unallocated, one planned in the
// epic "Payments" and one merged after a green gate.
struct StorySample {
    QUuid checkout;
    QUuid unallocated;
    QUuid planned;
    QUuid merged;
};

const char *const storyBrief =
    "Let a shopper pay by card without leaving the checkout.\n\n"
    "- The card form sits under the basket summary.\n"
    "- A declined card says why and keeps the basket.\n";

QUuid storySampleTest(ViewFixture &fixture, const QUuid &story, const std::string &name, std::int64_t ms)
{
    const ProjectTest test = fixture.add(ProjectTest(name, "unit", "npm test", "it passes", TestStatus::approved, ms,
                                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    fixture.add(StoryTest(story, test.id, true, std::nullopt));
    return test.id;
}

StorySample storySample(ViewFixture &fixture)
{
    // The developer conversation's story comes first: it is the record's
    // first item on both drawings.
    storyConversation(fixture, [&fixture](const Item &story, const RoleConversation &row) {
        Item briefed = story;
        briefed.body = storyBrief;
        briefed.focus = "the card form";
        briefed.developerConversationID = row.id;
        fixture.change(briefed);
        const Surface web = fixture.addSurface("Web shop");
        const Subtask form = fixture.addSubtask(story.id, 0, "Card form under the basket", web.id);
        fixture.addShow(story.id, form.id, web.id, row.id, fixture.minutesAgo(90), ShowVerdict::approved);
        const Subtask declined = fixture.addSubtask(story.id, 1, "Say why a card was declined", web.id);
        fixture.addSubtask(story.id, 2, "Keep the basket after a decline");
        const Show show = fixture.addShow(story.id, declined.id, web.id, row.id, fixture.minutesAgo(25));
        fixture.addInput(InputKind::look, show.id, fixture.minutesAgo(25));
        fixture.add(Question(row.id, "May a declined card be retried without asking the shopper again?",
                             std::nullopt, QuestionRoute::coordinator, std::nullopt, fixture.minutesAgo(40),
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        storySampleTest(fixture, story.id, "checkout pays by card", 4200);
        storySampleTest(fixture, story.id, "a declined card keeps the basket", 61800);
        fixture.addStretch(row.id, StretchKind::working, fixture.minutesAgo(200), fixture.minutesAgo(140));
        fixture.addStretch(row.id, StretchKind::waitingForInput, fixture.minutesAgo(140), fixture.minutesAgo(120));
        fixture.addStretch(row.id, StretchKind::working, fixture.minutesAgo(70), std::nullopt);
    });
    std::vector<Item> items = runTask(fixture.store->list<Item>());
    StorySample sample;
    sample.checkout = items[0].id;
    if (items.size() == 1) {
        Item waiting = fixture.addStory("Remember the last address");
        waiting.priority = ItemPriority::high;
        waiting.body = "Offer the address of the last order first, and let the shopper pick another.";
        fixture.change(waiting);
        const Epic payments = fixture.addEpic("Payments");
        Item planned = fixture.addStory("Show the delivery date");
        planned.epicID = payments.id;
        planned.focus = "the date under the total";
        fixture.change(planned);
        storySampleTest(fixture, planned.id, "delivery date shows", 2500);
        Item refunds = fixture.addStory("Refund a cancelled order");
        fixture.change(refunds);
        GateRun run(GateKind::story, refunds.id, "abc1234e9f0d1c2b3a4f", GateRequester::developer,
                    fixture.minutesAgo(300), fixture.minutesAgo(290), GateResult::green);
        run = fixture.add(run);
        fixture.addStretch(refunds.id, StretchKind::working, fixture.minutesAgo(420), fixture.minutesAgo(300), {},
                           StretchSubjectKind::story);
        fixture.addStretch(refunds.id, StretchKind::runningGate, fixture.minutesAgo(300), fixture.minutesAgo(290), {},
                           StretchSubjectKind::story);
        for (const char *name : {"refund reaches the card", "a refund mails the shopper", "refund of a refund fails",
                                 "the order shows refunded"}) {
            const QUuid test = storySampleTest(fixture, refunds.id, name, 3100);
            fixture.add(GateRunTest(run.id, test, TestResult::passed, 3100, false));
        }
        items = runTask(fixture.store->list<Item>());
    }
    for (const Item &item : items) {
        if (item.title == "Remember the last address")
            sample.unallocated = item.id;
        else if (item.title == "Show the delivery date")
            sample.planned = item.id;
        else if (item.title == "Refund a cancelled order")
            sample.merged = item.id;
    }
    fixture.root().setRecord(fixture.store);
    return sample;
}

// What a scene's panes point to, for as long as they live: the views'
// services and the split's place.
class StoryHolder final : public QObject {
public:
    explicit StoryHolder(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"}),
          defaults(QString::fromStdString((fixture.projectRoot / "story-defaults.conf").string()),
                   QSettings::IniFormat)
    {
    }

    ConversationViewFixture host;
    QSettings defaults;
};

// The scene's own widget: the panes' reads end before it goes, while the
// record is still open.
class StoryScene final : public QWidget {
public:
    explicit StoryScene(ViewFixture &fixture) : holder(new StoryHolder(fixture))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }
    ~StoryScene() override { settleReads(); }

    void settleReads()
    {
        waitUntil([this] {
            for (StoryRecordPane *pane : findChildren<StoryRecordPane *>())
                if (pane->loading())
                    return false;
            return true;
        });
    }

    void show(QWidget *content)
    {
        layout()->addWidget(content);
        holder->setParent(this);
        settleReads();
    }

    StoryHolder *holder;
};

// The entry as the board shows it in `column`: what the record cannot
// reach without running the agents (a phase, a merge, where it stands in
// its stages) is put in place.
StoryEntry storyInColumn(const WorkSnapshot &snapshot, const QUuid &id, StoryColumn column)
{
    StoryEntry story = *snapshot.story(id);
    story.column = column;
    if (column == StoryColumn::planned)
        story.phase = 0;
    if (column == StoryColumn::inProgress || column == StoryColumn::done) {
        const auto subtask = [](std::int64_t index, SegmentState state, bool current, std::string label) {
            return StageSegment{Stage::story(StoryStage::subtasks), index, std::nullopt, state, std::move(label),
                                current};
        };
        const auto stage = [](StoryStage step, SegmentState state) {
            return StageSegment{Stage::story(step), std::nullopt, std::nullopt, state, Stage::story(step).title(),
                                false};
        };
        story.segments = {subtask(0, SegmentState::done, false, "Subtask 1"),
                          subtask(1, SegmentState::running, true, "Subtasks · 2 of 3"),
                          subtask(2, SegmentState::todo, false, "Subtask 3"),
                          stage(StoryStage::build, SegmentState::todo),
                          stage(StoryStage::review, SegmentState::todo),
                          stage(StoryStage::gate, SegmentState::todo),
                          stage(StoryStage::merged, SegmentState::todo)};
    }
    if (column == StoryColumn::done) {
        story.mergedAt = snapshot.now - 4h;
        for (StageSegment &segment : story.segments) {
            segment.state = SegmentState::done;
            segment.isCurrent = false;
        }
        story.chip.reset();
    }
    return story;
}

std::shared_ptr<ConversationRuntime> storyRuntime(ViewFixture &fixture)
{
    Conversation record = storyConversation(fixture, [](const Item &, const RoleConversation &) {});
    record.title = "Checkout";
    auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    runtime->put(ViewFixture::entry("you-1", "You", "Keep the basket when a card is declined, please."));
    runtime->put(ViewFixture::entry(
        "reply-1", "Assistant",
        "The decline now keeps the basket and says why: **the bank refused it**. I showed it on the web shop "
        "for your look."));
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    return runtime;
}

QWidget *storyRecord(ViewFixture &fixture, StoryColumn column)
{
    const StorySample sample = storySample(fixture);
    auto *scene = new StoryScene(fixture);
    const WorkSnapshot snapshot = runTask(WorkSnapshot::load(fixture.store, fixture.now, std::nullopt));
    QUuid id = sample.checkout;
    if (column == StoryColumn::unallocated)
        id = sample.unallocated;
    else if (column == StoryColumn::planned)
        id = sample.planned;
    else if (column == StoryColumn::done)
        id = sample.merged;
    scene->show(new StoryDetailPane(
        fixture.root(), fixture.store, std::make_shared<const WorkSnapshot>(snapshot),
        storyInColumn(snapshot, id, column), [](const std::string &) {}, false, {}, EmbeddedPopOut::alone(),
        &scene->holder->host.services));
    return scene;
}

// The unallocated story with the words for "Dig deeper" being written.
QWidget *storyDigging(ViewFixture &fixture)
{
    QWidget *scene = storyRecord(fixture, StoryColumn::unallocated);
    if (auto *pane = scene->findChild<StoryRecordPane *>()) {
        pane->pressDigDeeper();
        if (LifecycleWordsField *field = pane->wordsField())
            field->setText(QStringLiteral("Which address counts as the last one when an order was sent as a gift?"));
    }
    return scene;
}

QWidget *storyPopout(ViewFixture &fixture, bool windowed)
{
    const StorySample sample = storySample(fixture);
    auto *scene = new StoryScene(fixture);
    if (windowed)
        fixture.root().shared().setConversations({storyRuntime(fixture)});
    const WorkSnapshot snapshot = runTask(WorkSnapshot::load(fixture.store, fixture.now, std::nullopt));
    const QUuid id = windowed ? sample.checkout : sample.unallocated;
    const StoryColumn column = windowed ? StoryColumn::inProgress : StoryColumn::unallocated;
    scene->show(new StoryPopout(fixture.root(), fixture.store, std::make_shared<const WorkSnapshot>(snapshot),
        storyInColumn(snapshot, id, column), windowed,
        {[] {}, {}, [] {}, &scene->holder->host.services, &scene->holder->defaults}));
    return scene;
}

} // namespace

void addStoryScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("story");
    const QSize size(1240, 860);
    catalog.add({area, QStringLiteral("record-unallocated"), size,
                 [](ViewFixture &fixture) { return storyRecord(fixture, StoryColumn::unallocated); }});
    catalog.add({area, QStringLiteral("record-planned"), size,
                 [](ViewFixture &fixture) { return storyRecord(fixture, StoryColumn::planned); }});
    catalog.add({area, QStringLiteral("record-in-progress"), size,
                 [](ViewFixture &fixture) { return storyRecord(fixture, StoryColumn::inProgress); }});
    catalog.add({area, QStringLiteral("record-merged"), size,
                 [](ViewFixture &fixture) { return storyRecord(fixture, StoryColumn::done); }});
    catalog.add({area, QStringLiteral("record-dig-deeper"), size, storyDigging});
    catalog.add({area, QStringLiteral("popout-peek"), size,
                 [](ViewFixture &fixture) { return storyPopout(fixture, false); }});
    catalog.add({area, QStringLiteral("popout-window"), size,
                 [](ViewFixture &fixture) { return storyPopout(fixture, true); }});
}

} // namespace quorl::testing
