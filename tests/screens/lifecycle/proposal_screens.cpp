#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/proposal/line_diff.h"
#include "lifecycle/views/proposal/proposal_sign_bar.h"
#include "lifecycle/views/proposal/proposal_view.h"
#include "screens/screen_catalog.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

const Date proposalDay = Date(std::chrono::milliseconds(1772409600000)) + 10h;

// The scenes act on no record: a button pressed in a scene shows the
// sentence of an unopened record.
class ProposalSceneActions final : public LifecycleActionSource {
public:
    std::shared_ptr<LifecycleActing> actions() override { throw QuorlError("No project record is open."); }
};

class ProposalScene final : public QWidget {
public:
    explicit ProposalScene(ProposalDocument document)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        view = new ProposalView(m_actions, std::move(document), nullptr, this);
        column->addWidget(view);
    }

    ProposalView *view = nullptr;

private:
    ProposalSceneActions m_actions;
};

ProposalDocument::Chunk proposalChunk(int n, std::string what, std::string judge, std::string notJudge,
                                      std::optional<std::string> surface, std::optional<SurfaceKind> kind)
{
    ProposalDocument::Chunk chunk;
    chunk.n = n;
    chunk.what = std::move(what);
    chunk.judge = std::move(judge);
    chunk.notJudge = std::move(notJudge);
    chunk.surface = std::move(surface);
    chunk.surfaceKind = kind;
    return chunk;
}

ProposalDocument firstPlan()
{
    ProposalDocument document;
    document.epicID = QUuid::createUuid();
    document.title = "Checkout that remembers the basket";
    document.paragraph = "People who leave the shop mid-purchase find their basket as they left it, and pay in "
                         "one step with a saved card.";
    document.leavesOut = "gift cards and split payments";
    document.kicker = "Waiting for your sign-off \u00b7 ~12 min";
    document.waiting = true;
    document.written = "written by the planner on 2 Mar";
    document.numbers = {{"phases", "2", "ordered by dependency", false},
                        {"stories", "3", "each a whole feature", false},
                        {"your sign-offs", "4", "4 subtasks, 1 a prototype", true},
                        {"testing", "~6 min", "phase gates \u00b7 release ~9 min", false},
                        {"starts", "at once", "on Start build", false}};
    document.surfaces = {"Web shop", "Phone app"};
    document.checks = {
        {true, "Every story has a story gate.", std::nullopt},
        {true, "No two stories share a test set.", std::string("Basket and Pay share basket total only.")},
        {true, "Phases are ordered by dependency.", std::string("Phase 2 builds on phase 1's src/basket.")},
        {false, "\u2018Saved card form\u2019 has no automated test of Payments.",
         std::string("Planner: The card form is checked by hand on the phone.")}};
    ProposalDocument::Story basket{QUuid::createUuid(), "Basket kept between visits", {"src/basket"},
                                   std::string("Stored per account, merged on sign-in"), {},
                                   "basket total, basket merge \u00b7 ~1m 30s", {}, StoryNotStarted::ready};
    basket.chunks = {proposalChunk(1, "Basket survives a closed tab", "the basket after reopening the shop",
                                   "the styling of the basket", std::string("Web shop"), SurfaceKind::browser),
                     proposalChunk(2, "Merge on sign-in", "", "prices of old items", std::nullopt, std::nullopt)};
    ProposalDocument::Story pay{QUuid::createUuid(), "Pay with a saved card", {"src/pay", "src/basket"},
                                std::nullopt, {}, "", {}, StoryNotStarted::ready};
    pay.chunks = {proposalChunk(1, "Saved card form", "the form on a phone", "", std::string("Phone app"),
                                SurfaceKind::phone)};
    pay.chunks[0].prototype = true;
    document.phases = {
        {"Phase 1", "Basket", "a basket outlives the visit",
         "Phase gate: 2 tests, ~2 min, on the epic tip once it merges.", std::nullopt, std::nullopt, std::nullopt,
         {basket}},
        {"Phase 2", "Payment", "one-step payment",
         "Phase gate: 1 test, ~4 min, on the epic tip once it merges. Starts when phase 1's gate is green.",
         std::nullopt, std::nullopt, std::nullopt, {pay}}};
    document.release = "Epic gate: the stories' tests together on the epic tip, ~9 min. Green, it is ready and handed "
                       "over to Releases.";
    document.questions = {{"Should a basket expire after 30 days?", std::string("I lean to 30 days, as the shop does now.")},
                          {"Keep the old checkout behind a switch?", std::nullopt}};
    return document;
}

ProposalDocument replanned()
{
    ProposalDocument document = firstPlan();
    document.kicker = "A re-plan waits for your sign-off";
    document.approved = true;
    document.replan = true;
    document.phases[0].stories[0].chunks[0].approvedAt = proposalDay;
    document.phases[1].stories[0].chunks[0].waiting = true;
    document.warnings = {"The coordinator has waited 2h for an answer."};
    document.replans = {
        {proposalDay, "Split payment into its own phase",
         LineDiff::lines("# Plan: Checkout\n\n## Phase 1: Basket\n- Basket kept between visits\n- Merge on sign-in\n"
                         "- Pay with a saved card\n\n## Notes\n- keep tests fast",
                         "# Plan: Checkout\n\n## Phase 1: Basket\n- Basket kept between visits\n- Merge on sign-in\n\n"
                         "## Phase 2: Payment\n- Pay with a saved card\n\n## Notes\n- keep tests fast")},
        {proposalDay + 24h, "Re-plan", {}}};
    return document;
}

ProposalDocument signedOffRunning()
{
    ProposalDocument document = firstPlan();
    document.kicker = "Signed off 2 Mar";
    document.waiting = false;
    document.signedOff = true;
    document.phases[0].result = "Phase gate running since 10:00";
    document.phases[0].resultTone = SegmentState::running;
    document.phases[0].running = QUuid::createUuid();
    document.releaseResult = "Epic gate running";
    document.releaseRunning = true;
    return document;
}

ProposalDocument outOfDate()
{
    ProposalDocument document = firstPlan();
    document.kicker = "Out of date";
    document.outOfDate = true;
    return document;
}

QWidget *writingScene()
{
    auto *scene = new ProposalScene(firstPlan());
    scene->view->signBar().openEditor();
    scene->view->signBar().setNote("Split the payment story: the saved card form is a story of its own.");
    return scene;
}

} // namespace

void addProposalScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("proposal");
    const QSize size{1240, 1500};
    catalog.add({area, QStringLiteral("first-plan-waiting"), size,
                 [](ViewFixture &) { return new ProposalScene(firstPlan()); }});
    catalog.add({area, QStringLiteral("replan-with-diff"), {1240, 2200},
                 [](ViewFixture &) { return new ProposalScene(replanned()); }});
    catalog.add({area, QStringLiteral("signed-off-gate-running"), size,
                 [](ViewFixture &) { return new ProposalScene(signedOffRunning()); }});
    catalog.add({area, QStringLiteral("out-of-date"), size, [](ViewFixture &) { return new ProposalScene(outOfDate()); }});
    catalog.add({area, QStringLiteral("writing-note"), size, [](ViewFixture &) { return writingScene(); }});
}

} // namespace quorl::testing
