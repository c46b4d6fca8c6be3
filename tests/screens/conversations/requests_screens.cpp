#include "app/agents/approval.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/recording_actions.h"
#include "conversations/views/prompts/conversation_delivery_recovery.h"
#include "conversations/views/prompts/conversation_green_light_prompt.h"
#include "conversations/views/prompts/conversation_questions_bar.h"
#include "conversations/views/prompts/conversation_requests.h"
#include "conversations/views/prompts/conversation_review_prompt.h"
#include "lifecycle/views/show_opener.h"
#include "record/types/option.h"
#include "screens/sample_approval.h"
#include "screens/screen_catalog.h"
#include "screens/story_conversation.h"
#include "support/run_task.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/inert_desktop_files.h"
#include "support/views/view_fixture.h"

#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace quorl::testing {

namespace {

// Keeps what a scene's widgets point to alive for as long as they are:
// the runtime of a requests bar, and the lifecycle model, its source and
// the show opener of the prompts.
class RequestsHolder final : public QObject {
public:
    RequestsHolder(QObject *parent, ViewFixture &fixture)
        : QObject(parent), lifecycle(fixture.clock, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        source.store = fixture.store;
        source.folder = fixture.projectRoot;
    }

    std::shared_ptr<ConversationRuntime> runtime;
    Source source;
    ConversationLifecycleModel lifecycle;
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
};

QWidget *requestsPage(QVBoxLayout *&layout, int margin = 0)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QVBoxLayout(root);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return root;
}

JSONValue storageQuestion()
{
    return JSONValue::makeObject(
        {{"question", "Which database should the shop use?"},
         {"header", "Storage"},
         {"options", JSONValue::makeArray(
                         {JSONValue::makeObject({{"label", "SQLite (Recommended)"}, {"description", "One file"}}),
                          JSONValue::makeObject({{"label", "Postgres"}, {"description", "A server to run"}})})}});
}

Approval bash()
{
    return sampleApproval("Bash", JSONValue::makeObject({{"command", "npm test -- --watch=false"},
                                                  {"cwd", "/home/ann/shop"},
                                                  {"reason", "Run the tests before the commit."}}));
}

QWidget *requests(ViewFixture &fixture, Approvals approvals, std::optional<QUuid> selected = std::nullopt)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = requestsPage(layout);
    auto *holder = new RequestsHolder(root, fixture);
    holder->runtime = fixture.runtime("Checkout");
    holder->runtime->setApprovals(std::move(approvals));
    holder->runtime->setSelectedApprovalID(selected);
    layout->addWidget(new ConversationRequests(fixture.root(), holder->runtime));
    layout->addStretch(1);
    return root;
}

QWidget *recoveryCards(ViewFixture &fixture)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = requestsPage(layout, 16);
    layout->setSpacing(10);
    auto *holder = new RequestsHolder(root, fixture);
    holder->runtime = fixture.runtime("Checkout");
    using State = OutgoingMessage::State;
    holder->runtime->setOutgoing(
        {{"M-1",
          "Rename the checkout button to “Pay now” and move it above the basket summary, so it is the first "
          "thing people see on a small screen.",
          State::unknown, std::nullopt},
         {"M-2", "", State::rejected, std::nullopt}});
    for (const OutgoingMessage &message : holder->runtime->outgoing())
        layout->addWidget(new ConversationDeliveryRecovery(*holder->runtime, message));
    layout->addStretch(1);
    return root;
}

RequestsHolder *loaded(QWidget *root, ViewFixture &fixture, const Conversation &record)
{
    auto *holder = new RequestsHolder(root, fixture);
    runTask(holder->lifecycle.load(fixture.store, fixture.projectRoot, record, record.id));
    return holder;
}

QWidget *review(ViewFixture &fixture, InputKind kind, bool writing)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = requestsPage(layout);
    const Conversation record = storyConversation(fixture, [&](const Item &story, const RoleConversation &row) {
        const Surface site = fixture.add(Surface("Staging site", SurfaceKind::browser, "http://localhost:5173", 1,
                                                 std::nullopt, std::nullopt, false, "google-chrome.desktop",
                                                 "Profile 1"));
        const Show show = fixture.add(Show(story.id, std::nullopt, site.id, row.id, "abc123",
                                           "The pay button sits above the basket", "/checkout/review",
                                           fixture.minutesAgo(20), std::nullopt, std::nullopt));
        fixture.addInput(kind, show.id, fixture.minutesAgo(20));
    });
    RequestsHolder *holder = loaded(root, fixture, record);
    if (writing)
        holder->lifecycle.setWriting(kind == InputKind::direction ? InputVerdict::redirect : InputVerdict::sentBack);
    layout->addWidget(new ConversationReviewPrompt(holder->source, holder->lifecycle,
                                                   *holder->lifecycle.facts()->review, holder->opener,
                                                   holder->browsers.catalog, [](const InputPopoutTarget &) {}));
    layout->addStretch(1);
    return root;
}

QWidget *questionsBar(ViewFixture &fixture, bool open)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = requestsPage(layout);
    const Conversation record = storyConversation(fixture, [&](const Item &story, const RoleConversation &row) {
        const Question pay = fixture.addQuestion(row.id, "Should the pay button stay visible while the basket "
                                                         "scrolls, or only at the end of the list?",
                                                 fixture.minutesAgo(12));
        Question stored = pay;
        stored.stance = "Keep it visible: people on small screens lose it otherwise.";
        fixture.change(stored);
        fixture.add(Option(OptionAboutKind::question, pay.id, 0, "Always visible", "", true));
        fixture.add(Option(OptionAboutKind::question, pay.id, 1, "At the end", "", false));
        fixture.addInput(InputKind::answer, pay.id, fixture.minutesAgo(12), story.id);
        const Question copy = fixture.addQuestion(row.id, "Which wording for the empty basket?", fixture.minutesAgo(8));
        fixture.addInput(InputKind::answer, copy.id, fixture.minutesAgo(8));
    });
    RequestsHolder *holder = loaded(root, fixture, record);
    auto *bar = new ConversationQuestionsBar(holder->source, holder->lifecycle, holder->lifecycle.facts()->questions);
    bar->setOpen(open);
    bar->turning().setCurrentTime(bar->turning().duration());
    layout->addWidget(bar);
    layout->addStretch(1);
    return root;
}

QWidget *greenLight(ViewFixture &fixture)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = requestsPage(layout);
    auto *holder = new RequestsHolder(root, fixture);
    layout->addWidget(new ConversationGreenLightPrompt(
        holder->source, holder->lifecycle,
        {QUuid::createUuid(), "Payments", true,
         "Refunds move to phase 2; the card form gains a saved-card story and loses the PayPal one."},
        [](const InputPopoutTarget &) {}));
    layout->addWidget(new ConversationGreenLightPrompt(holder->source, holder->lifecycle,
                                                       {QUuid::createUuid(), "Checkout", false, std::nullopt},
                                                       [](const InputPopoutTarget &) {}));
    layout->addStretch(1);
    return root;
}

} // namespace

void addRequestsScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("requests");
    catalog.add({area, QStringLiteral("one-request"), {720, 260},
                 [](ViewFixture &fixture) { return requests(fixture, {bash()}); }});
    catalog.add({area, QStringLiteral("three-requests"), {720, 460}, [](ViewFixture &fixture) {
                     const Approval asked = sampleApproval("Questions", JSONValue(), {storageQuestion()});
                     return requests(fixture,
                                     {bash(), asked,
                                      sampleApproval("Questions", JSONValue(),
                                              {JSONValue::makeObject({{"question", "Ship the release tonight?"}})},
                                              "the coordinator")},
                                     asked.id);
                 }});
    catalog.add({area, QStringLiteral("held"), {720, 280}, [](ViewFixture &fixture) {
                     const std::vector<JSONValue> asked{
                         JSONValue::makeObject({{"question", "Ship the release tonight?"}}),
                         JSONValue::makeObject({{"question", "Who signs it off?"}})};
                     return requests(fixture, {sampleApproval("Questions", JSONValue(), asked, "the coordinator")});
                 }});
    catalog.add({area, QStringLiteral("response-error"), {720, 300}, [](ViewFixture &fixture) {
                     Approval failed = bash();
                     failed.responseError =
                         "Response not confirmed: Provider connection closed. Your answers are still here.";
                     return requests(fixture, {failed});
                 }});
    catalog.add({area, QStringLiteral("recovery-cards"), {720, 260},
                 [](ViewFixture &fixture) { return recoveryCards(fixture); }});
    for (const auto &[name, kind, writing] :
         {std::tuple{"review-look", InputKind::look, false}, std::tuple{"review-look-writing", InputKind::look, true},
          std::tuple{"review-direction", InputKind::direction, false},
          std::tuple{"review-direction-writing", InputKind::direction, true}})
        catalog.add({area, QString::fromLatin1(name), {720, 150},
                     [kind, writing](ViewFixture &fixture) { return review(fixture, kind, writing); }});
    catalog.add({area, QStringLiteral("questions-folded"), {720, 120},
                 [](ViewFixture &fixture) { return questionsBar(fixture, false); }});
    catalog.add({area, QStringLiteral("questions-open"), {720, 360},
                 [](ViewFixture &fixture) { return questionsBar(fixture, true); }});
    catalog.add({area, QStringLiteral("green-light-replan"), {720, 260},
                 [](ViewFixture &fixture) { return greenLight(fixture); }});
}

} // namespace quorl::testing
