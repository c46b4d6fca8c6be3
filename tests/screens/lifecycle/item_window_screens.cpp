#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/windows/item/item_brief.h"
#include "lifecycle/windows/item/item_window.h"
#include "record/project_store.h"
#include "record/types/item_finding.h"
#include "record/types/option.h"
#include "record/types/outcome_story.h"
#include "record/types/party.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"

#include <QSettings>
#include <QVBoxLayout>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

Item itemWindowSample(ViewFixture &f)
{
    Item item = f.addItem("Pay with a saved card");
    item.body = "Returning customers pick a card they saved last time, so checkout takes one step instead of four.";
    item.priority = ItemPriority::high;
    item.becomes = ItemShape::epic;
    item.prototype = PrototypeWish::required;
    return f.change(std::move(item));
}

QWidget *itemWindowBrief(ViewFixture &f, const Item &item)
{
    const ItemDetail detail = runTask(ItemDetail::load(item.id, f.store, f.now, f.london));
    return new ItemBrief(f.root(), detail, QuestionDrafts::shared(), ItemSectionRequest::shared());
}

QWidget *itemWindowNotStarted(ViewFixture &f)
{
    return itemWindowBrief(f, itemWindowSample(f));
}

QWidget *itemWindowDiscussion(ViewFixture &f)
{
    const Item item = itemWindowSample(f);
    const RoleConversation talk =
        f.addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, f.minutesAgo(60));
    f.add(ItemFinding(item.id, talk.id, "Most returning customers already have a card on file."));
    f.add(ItemFinding(item.id, talk.id, "The payment provider keeps the cards; we hold only a token."));
    const Question which = f.addQuestion(talk.id, "Which cards should be offered first?", f.minutesAgo(20));
    f.addInput(InputKind::answer, which.id, f.minutesAgo(20), item.id);
    f.add(Option(OptionAboutKind::question, which.id, 0, "The last one used", "Most people pay the same way again.",
                 false));
    f.add(Option(OptionAboutKind::question, which.id, 1, "The default card", "", false));
    const Question expiry = f.addQuestion(talk.id, "What happens when a saved card has expired?", f.minutesAgo(15));
    f.addInput(InputKind::answer, expiry.id, f.minutesAgo(15));
    return itemWindowBrief(f, item);
}

// The brief of an item whose planner was started again after its start
// failed, and has not answered yet.
QWidget *itemWindowStartingAgain(ViewFixture &f)
{
    const Item item = itemWindowSample(f);
    f.addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, f.minutesAgo(2));
    ItemDetail detail = runTask(ItemDetail::load(item.id, f.store, f.now, f.london));
    detail.plannerStarting = true;
    return new ItemBrief(f.root(), detail, QuestionDrafts::shared(), ItemSectionRequest::shared());
}

// What the window points to for as long as it lives: the conversation
// views' services and the split's place.
class ItemWindowScene final : public QWidget {
public:
    explicit ItemWindowScene(ViewFixture &f)
        : host(f.clock, f.app.hub, LifecycleReading{nullptr, f.london, "/home/ann"}),
          defaults(QString::fromStdString((f.projectRoot / "item-defaults.conf").string()), QSettings::IniFormat)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }

    ConversationViewFixture host;
    QSettings defaults;
};

QWidget *itemWindowOf(ViewFixture &f, const Item &item, bool planner)
{
    f.root().setRecord(f.store);
    if (planner) {
        const Conversation record = ViewFixture::conversation(ConversationRole::planner, subjectOf("item", item.id),
                                                              f.minutesAgo(60), f.projectRoot.string());
        f.root().shared().setConversations({std::make_shared<ConversationRuntime>(record, f.clock)});
    }
    auto *scene = new ItemWindowScene(f);
    auto *window = new ItemWindow(f.root(), f.store, item.id, {[] {}, &scene->host.services, &scene->defaults});
    runTask(window->load());
    scene->layout()->addWidget(window);
    return scene;
}

QWidget *itemWindowNew(ViewFixture &f)
{
    return itemWindowOf(f, itemWindowSample(f), false);
}

QWidget *itemWindowTalking(ViewFixture &f)
{
    auto *brief = static_cast<ItemBrief *>(itemWindowDiscussion(f));
    const Item item = *runTask(f.store->fetch<Item>(brief->detail().id));
    delete brief;
    return itemWindowOf(f, item, true);
}

// The sample in discussion with its findings and the person's answer to
// the planner's first question, the planner's conversation beside it.
struct ItemWindowTalk {
    Item item;
    RoleConversation talk;
};
ItemWindowTalk itemWindowAnswered(ViewFixture &f)
{
    const Item item = itemWindowSample(f);
    const RoleConversation talk =
        f.addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, f.minutesAgo(90));
    f.add(ItemFinding(item.id, talk.id, "Most returning customers already have a card on file."));
    f.add(ItemFinding(item.id, talk.id, "The payment provider keeps the cards; we hold only a *token*."));
    Question which = f.addQuestion(talk.id, "Which cards should be offered first?", f.minutesAgo(60));
    which.answer = "The last one used";
    which.answeredBy = Party::person();
    which.answeredAt = f.minutesAgo(40);
    f.change(std::move(which));
    return {item, talk};
}

QWidget *itemWindowPrototypeReview(ViewFixture &f)
{
    const ItemWindowTalk sample = itemWindowAnswered(f);
    const Show show = f.addShow(sample.item.id, std::nullopt, f.addSurface("Storefront").id, sample.talk.id,
                                f.minutesAgo(10), std::nullopt,
                                "Checkout with the saved card picked\nand the others a tap away");
    f.addInput(InputKind::direction, show.id, f.minutesAgo(10), sample.item.id);
    return itemWindowOf(f, sample.item, true);
}

// The planner's proposal: an epic of three stories.
Item itemWindowProposed(ViewFixture &f, const ItemWindowTalk &sample)
{
    Item item = sample.item;
    item.outcome = ItemShape::epic;
    item.outcomeName = "Saved cards";
    item.outcomeProposedAt = f.minutesAgo(5);
    item = f.change(std::move(item));
    const char *stories[] = {"Save a card at checkout", "Pay with a saved card", "Manage saved cards"};
    for (std::int64_t n = 0; n < 3; ++n)
        f.add(OutcomeStory(item.id, n, stories[n]));
    return item;
}

QWidget *itemWindowAwaitingSignOff(ViewFixture &f)
{
    const Item item = itemWindowProposed(f, itemWindowAnswered(f));
    f.addInput(InputKind::signOff, item.id, f.minutesAgo(5));
    return itemWindowOf(f, item, true);
}

QWidget *itemWindowWrittenUp(ViewFixture &f)
{
    Item item = itemWindowProposed(f, itemWindowAnswered(f));
    item.signedOffAt = f.minutesAgo(3);
    item.resolution = Resolution::planned;
    item.resolvedAt = f.minutesAgo(3);
    item = f.change(std::move(item));
    f.addEpic("Saved cards", item.id);
    return itemWindowOf(f, item, true);
}

} // namespace

void addItemWindowScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("item-window");
    const QSize brief(595, 1037);
    catalog.add({area, QStringLiteral("brief-not-started"), brief, itemWindowNotStarted});
    catalog.add({area, QStringLiteral("brief-in-discussion"), brief, itemWindowDiscussion});
    catalog.add({area, QStringLiteral("brief-planner-starting"), brief, itemWindowStartingAgain});
    const QSize window(1190, 1037);
    catalog.add({area, QStringLiteral("not-started"), window, itemWindowNew});
    catalog.add({area, QStringLiteral("in-discussion"), window, itemWindowTalking});
    catalog.add({area, QStringLiteral("prototype-review"), window, itemWindowPrototypeReview});
    catalog.add({area, QStringLiteral("awaiting-sign-off"), window, itemWindowAwaitingSignOff});
    catalog.add({area, QStringLiteral("written-up"), window, itemWindowWrittenUp});
}

} // namespace quorl::testing
