#include "conversations/recording_actions.h"
#include "core/quorl_error.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/proposal/proposal_view.h"
#include "lifecycle/views/work/performance_chart_view.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/windows/epic/epic_performance_pane.h"
#include "lifecycle/windows/epic/epic_plan_pane.h"
#include "record/project_store.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"

#include <QLabel>

#include <coroutine>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::waitUntil;
using namespace std::chrono_literals;

// Reads held back one by one until the test lets them go on, each then
// reading the real record.
struct HeldReads {
    std::vector<std::coroutine_handle<>> waiting;
    int finished = 0;
    bool holdNext = false;

    void releaseFirst()
    {
        const auto held = waiting.front();
        waiting.erase(waiting.begin());
        held.resume();
    }
};

QCoro::Task<ProposalDocument> epicPanesHeldDocument(HeldReads *reads, EpicEntry epic,
    std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date now)
{
    if (std::exchange(reads->holdNext, false)) {
        struct Hold {
            HeldReads *reads;
            bool await_ready() const { return false; }
            void await_suspend(std::coroutine_handle<> handle) { reads->waiting.push_back(handle); }
            void await_resume() const {}
        };
        co_await Hold{reads};
    }
    auto reading = ProposalDocument::load(std::move(epic), std::move(snapshot), std::move(store), now);
    ProposalDocument document = co_await std::move(reading);
    ++reads->finished;
    co_return document;
}

// A real record with the epic "Checkout", planned, its build started.
class EpicPanesTest : public testing::ViewFixture {
protected:
    testing::Source source;
    Epic checkout = planned(addEpic("Checkout"));

    Epic planned(Epic epic)
    {
        epic.planHash = "0123abcd";
        epic.signedOffAt = minutesAgo(60);
        epic.buildStartedAt = minutesAgo(30);
        epic.pickedUpAt = minutesAgo(30);
        return change(epic);
    }
    std::shared_ptr<const WorkSnapshot> snapshot(Date at)
    {
        return std::make_shared<const WorkSnapshot>(testing::runTask(WorkSnapshot::load(store, at, std::nullopt)));
    }
    static EpicEntry entry(const std::shared_ptr<const WorkSnapshot> &shown, const QUuid &id)
    {
        return *shown->epic(id);
    }
    static QString noteOf(WorkPaneHeader *header)
    {
        return header && header->note() ? header->note()->text() : QString();
    }
};

TEST_F(EpicPanesTest, TheApprovedPlansNoteLowersSignedOffAndSaysWhenThereWasNoReplan)
{
    struct Case {
        const char *label;
        std::optional<std::string> kicker;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {"nothing loaded", std::nullopt, std::nullopt},
        {"no re-plan", "Signed off 3 Jan", QStringLiteral("signed off 3 Jan \u00b7 no re-plan since")},
        {"re-planned", "Signed off 3 Jan \u00b7 re-plan 5 Jan", QStringLiteral("signed off 3 Jan \u00b7 re-plan 5 Jan")},
        {"every occurrence", "Signed off, Signed off", QStringLiteral("signed off, signed off \u00b7 no re-plan since")},
        {"case-sensitive re-plan", "Signed off 3 Jan \u00b7 Re-plan", QStringLiteral("signed off 3 Jan \u00b7 Re-plan \u00b7 no re-plan since")},
    };
    for (const Case &c : cases) {
        std::optional<ProposalDocument> document;
        if (c.kicker) {
            document.emplace();
            document->kicker = *c.kicker;
        }
        EXPECT_EQ(EpicPlanPane::approvedNote(document), c.note) << c.label;
    }
}

TEST_F(EpicPanesTest, ThePerformanceNoteSaysFinalOnlyForAReadyEpicNoLongerLive)
{
    struct Case {
        const char *label;
        bool live;
        bool ready;
        const char *note;
    };
    const Case cases[] = {{"live and ready", true, true, "last 24 hours"},
                          {"neither", false, false, "last 24 hours"},
                          {"ready, not live", false, true, "final \u00b7 its last 24 hours"},
                          {"live, not ready", true, false, "last 24 hours"}};
    for (const Case &c : cases) {
        EpicEntry epic;
        epic.live = c.live;
        if (c.ready)
            epic.readyAt = now;
        EXPECT_EQ(EpicPerformancePane::note(epic), QString::fromUtf8(c.note)) << c.label;
    }
}

TEST_F(EpicPanesTest, AnEpicWithoutAPlanShowsNoPlanYetEvenOnceItsDocumentLoads)
{
    Epic bare = addEpic("Basket");
    const auto shown = snapshot(now);
    EpicPlanPane pane(source, store, shown, entry(shown, bare.id));
    EXPECT_FALSE(pane.header());
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    EXPECT_TRUE(pane.document().has_value());
    EXPECT_FALSE(pane.proposalView());
    auto *none = pane.findChild<QWidget *>(QStringLiteral("noPlan"));
    ASSERT_TRUE(none);
    auto *header = none->findChild<WorkPaneHeader *>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->label()->text(), QStringLiteral("Plan"));
    EXPECT_EQ(noteOf(header), QStringLiteral("none"));
    EXPECT_EQ(none->findChild<QLabel *>()->text(), QStringLiteral("No plan yet"));
}

TEST_F(EpicPanesTest, AStartedBuildShowsTheApprovedHeaderAtOnceAndItsNoteOnceTheDocumentLoads)
{
    const auto shown = snapshot(now);
    EpicPlanPane pane(source, store, shown, entry(shown, checkout.id));
    ASSERT_TRUE(pane.header());
    EXPECT_EQ(pane.header()->label()->text(), QStringLiteral("Plan as approved"));
    EXPECT_FALSE(pane.header()->note());
    EXPECT_TRUE(pane.findChild<QWidget *>(QStringLiteral("loading")));
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    ASSERT_TRUE(pane.proposalView());
    EXPECT_EQ(pane.proposalView()->document().title, "Checkout");
    EXPECT_EQ(noteOf(pane.header()), *EpicPlanPane::approvedNote(pane.document()));
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("loading")));
}

TEST_F(EpicPanesTest, AnOlderSnapshotsReadThatEndsLastNeverReplacesTheNewerPlan)
{
    HeldReads reads;
    const auto read
        = [&reads](EpicEntry epic, std::shared_ptr<const WorkSnapshot> of, std::shared_ptr<ProjectStore> from,
              Date at) { return epicPanesHeldDocument(&reads, std::move(epic), std::move(of), std::move(from), at); };
    reads.holdNext = true;
    const auto older = snapshot(now);
    EpicPlanPane pane(source, store, older, entry(older, checkout.id), read);
    ASSERT_EQ(reads.waiting.size(), 1u);

    Epic renamed = checkout;
    renamed.title = "Checkout v2";
    change(renamed);
    const auto newer = snapshot(now + 1min);
    pane.setSnapshot(newer, entry(newer, checkout.id));
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    ASSERT_TRUE(pane.document().has_value());
    EXPECT_EQ(pane.document()->title, "Checkout v2");

    int ended = 0;
    QObject::connect(&pane, &EpicPlanPane::readEnded, [&] { ++ended; });
    reads.releaseFirst();
    // The older read runs on to its end against the store before it is dropped.
    ASSERT_TRUE(waitUntil([&] { return reads.finished == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(pane.document()->title, "Checkout v2");
    EXPECT_EQ(pane.proposalView()->document().title, "Checkout v2");
}

TEST_F(EpicPanesTest, AFailedFirstReadShowsItsSentenceAndAFailedReloadKeepsTheChart)
{
    bool failing = true;
    const auto read = [&failing](EpicEntry epic, std::shared_ptr<const WorkSnapshot> of,
                          std::shared_ptr<ProjectStore> from, Date at) -> QCoro::Task<PerformanceChart> {
        if (failing)
            throw QuorlError("This epic is no longer in the record.");
        return PerformanceChart::epic(std::move(epic), std::move(of), std::move(from), at);
    };
    const auto first = snapshot(now);
    EpicPerformancePane pane(clock, store, first, entry(first, checkout.id), read);
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    auto *issue = pane.findChild<LifecycleRecordIssue *>();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->text().text(), QStringLiteral("This epic is no longer in the record."));
    EXPECT_EQ(noteOf(pane.header()), QStringLiteral("last 24 hours"));

    failing = false;
    const auto second = snapshot(now + 1min);
    pane.setSnapshot(second, entry(second, checkout.id));
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    ASSERT_TRUE(pane.chartView());
    EXPECT_FALSE(pane.error().has_value());
    EXPECT_FALSE(pane.findChild<LifecycleRecordIssue *>());

    // The chart view keeps its own switch across a new chart.
    pane.chartView()->setFold(false);
    failing = true;
    const auto third = snapshot(now + 2min);
    pane.setSnapshot(third, entry(third, checkout.id));
    // What was on screen stays while the read runs and after it fails.
    EXPECT_TRUE(pane.chartView());
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    EXPECT_TRUE(pane.error().has_value());
    ASSERT_TRUE(pane.chartView());
    EXPECT_FALSE(pane.findChild<LifecycleRecordIssue *>());

    failing = false;
    const auto fourth = snapshot(now + 3min);
    pane.setSnapshot(fourth, entry(fourth, checkout.id));
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    EXPECT_FALSE(pane.error().has_value());
    EXPECT_FALSE(pane.chartView()->fold());
}

} // namespace
} // namespace quorl
