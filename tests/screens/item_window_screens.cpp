#include "app/model/app_model.h"
#include "lifecycle/views/item_section_request.h"
#include "lifecycle/views/question_drafts.h"
#include "record/project_store.h"
#include "record/types/item_finding.h"
#include "record/types/option.h"
#include "screens/screen_catalog.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "shell/views/item_brief.h"
#include "shell/views/item_window.h"
#include "support/views/conversation_view_fixture.h"
#include "support/run_task.h"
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

} // namespace

void addItemWindowScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("item-window");
    const QSize brief(595, 1037);
    catalog.add({area, QStringLiteral("brief-not-started"), brief, itemWindowNotStarted});
    catalog.add({area, QStringLiteral("brief-in-discussion"), brief, itemWindowDiscussion});
    const QSize window(1190, 1037);
    catalog.add({area, QStringLiteral("not-started"), window, itemWindowNew});
    catalog.add({area, QStringLiteral("in-discussion"), window, itemWindowTalking});
}

} // namespace quorl::testing
