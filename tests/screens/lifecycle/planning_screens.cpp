#include "app/model/app_model.h"
#include "lifecycle/pages/planning/item_menu.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/pages/planning/new_item_popup.h"
#include "record/project_store.h"
#include "record/setup/surface.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/outcome_story.h"
#include "record/types/prototype.h"
#include "record/types/role_conversation.h"
#include "record/types/stretch.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using Grouping = LifecyclePlanningPage::Grouping;

class PlanningSample {
public:
    PlanningSample(ProjectStore &store, Date now) : m_store(store), m_now(now) {}

    Item item(const std::string &title, ItemPriority priority, std::int64_t rank, ItemSourceKind source,
              std::int64_t seen = 1, std::optional<Date> first = std::nullopt, std::optional<Date> last = std::nullopt)
    {
        return runTask(m_store.insert(Item(title, "", priority, rank, source, seen, first, last, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, false, PrototypeWish::optional)));
    }
    RoleConversation planner(const Item &item)
    {
        return runTask(m_store.insert(RoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id,
                                                       Provider::claude, std::nullopt, m_now - 2h, std::nullopt)));
    }
    void waiting(InputKind kind, const QUuid &about, std::optional<QUuid> surface = std::nullopt)
    {
        runTask(m_store.insert(Input(kind, about, surface, std::nullopt, m_now - 30min, Party::quorl(), std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
    }
    void working(const Item &item)
    {
        runTask(m_store.insert(Stretch(StretchSubjectKind::story, item.id, StretchKind::working, m_now - 10min,
                                       std::nullopt)));
    }
    template<typename T>
    T add(T record)
    {
        return runTask(m_store.insert(std::move(record)));
    }
    Date now() const { return m_now; }

private:
    ProjectStore &m_store;
    Date m_now;
};

// A shop's open items: found by the scans, added by the person and
// deferred by a story, at every stage of their shaping.
void fillPlanningSample(ProjectStore &store, Date now)
{
    PlanningSample sample(store, now);
    const Surface phone = sample.add(Surface("Pixel 8", SurfaceKind::phone, "adb:pixel", 1, std::nullopt,
                                             std::nullopt, false, std::nullopt, std::nullopt));
    sample.item("Checkout throws on an empty basket", ItemPriority::unsorted, 0, ItemSourceKind::errors, 5,
                now - 50h, now - 40min);
    sample.item("Slow search results page in the evening", ItemPriority::unsorted, 1, ItemSourceKind::logs, 14,
                now - 20 * 24h, now - 3h);

    Item login = sample.item("Sign in with a passkey", ItemPriority::high, 0, ItemSourceKind::person);
    const RoleConversation loginTalk = sample.planner(login);
    (void)loginTalk;
    sample.waiting(InputKind::answer, login.id);
    sample.waiting(InputKind::answer, login.id);

    Item basket = sample.item("Remember the basket across devices", ItemPriority::high, 1, ItemSourceKind::feedback, 3,
                              now - 4 * 24h, now - 26h);
    sample.planner(basket);
    sample.working(basket);
    sample.add(Prototype(basket.id, PrototypeMode::worktree, "/work/shop/envs/env-2", std::nullopt,
                         std::string("sync through the account"), std::nullopt));

    Item dark = sample.item("Dark mode for the order history", ItemPriority::normal, 0, ItemSourceKind::person);
    sample.planner(dark);
    sample.add(Prototype(dark.id, PrototypeMode::scratch, "/tmp/dark", phone.id, std::nullopt, std::nullopt));
    sample.waiting(InputKind::direction, dark.id, phone.id);

    Item invoices = sample.item("Invoices as PDF with the shop's logo", ItemPriority::normal, 1,
                                ItemSourceKind::person);
    sample.planner(invoices);
    invoices.outcome = ItemShape::epic;
    invoices.outcomeName = "Invoices";
    invoices.outcomeProposedAt = now - 1h;
    invoices = runTask(store.update(invoices));
    for (int n = 0; n < 3; ++n)
        sample.add(OutcomeStory(invoices.id, n, "Invoice part " + std::to_string(n + 1)));
    sample.waiting(InputKind::signOff, invoices.id);

    Item gifts = sample.item("Gift cards at checkout", ItemPriority::low, 0, ItemSourceKind::story);
    sample.add(Event(now - 5h, EventKind::itemDeferred, EventSubjectKind::item, gifts.id, std::nullopt, std::nullopt,
                     std::string("from Pay by card")));
    sample.planner(gifts);
    gifts.outcome = ItemShape::story;
    gifts.outcomeName = "Gift cards";
    gifts.outcomeProposedAt = now - 3h;
    gifts.signedOffAt = now - 2h;
    gifts = runTask(store.update(gifts));
    sample.working(gifts);

    sample.item("Show delivery times on the product page", ItemPriority::low, 1, ItemSourceKind::person);
}

// The page over the sample, loaded before it is drawn.
class PlanningScene final : public QWidget {
public:
    PlanningScene(ViewFixture &fixture, Grouping grouping)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        AppModel &root = fixture.root();
        // Each scene is drawn twice over one state folder: a folder of its
        // own for each drawing keeps the record from growing.
        static int drawings = 0;
        session = openSceneSession(root, fixture.app.makeProject("shop-" + std::to_string(++drawings)));
        if (!session || !session->record())
            return;
        fillPlanningSample(*session->record(), fixture.now);
        page = new LifecyclePlanningPage(*session, {});
        page->setGrouping(grouping);
        column->addWidget(page);
        runTask(page->reload());
    }

    // A child drawn over the page where the window would show it.
    void place(QWidget &shown, QPoint at)
    {
        shown.setParent(this, Qt::Widget);
        shown.adjustSize();
        shown.move(at);
        shown.show();
        shown.raise();
    }

    AppModel *session = nullptr;
    LifecyclePlanningPage *page = nullptr;
};

QWidget *planningPage(ViewFixture &fixture, Grouping grouping)
{
    return new PlanningScene(fixture, grouping);
}

QWidget *planningNewItem(ViewFixture &fixture)
{
    auto *scene = new PlanningScene(fixture, Grouping::none);
    if (!scene->page)
        return scene;
    // The form as "New item" shows it, drawn in place rather than as a
    // pop-up window.
    NewItemPopup &popup = scene->page->newItemPopup();
    popup.clear();
    popup.setTitle(QStringLiteral("Pay with a saved card"));
    popup.setDescription(QStringLiteral("Returning customers pick a card they saved last time, so checkout takes "
                                        "one step instead of four."));
    popup.setBecomes(ItemShape::story);
    popup.setPrototype(PrototypeWish::required);
    scene->place(popup, QPoint(19, 44));
    return scene;
}

// The form as the program shows it: "New item" opens it, emptied, as a
// pop-up window under its button.
QWidget *openNewItemWindow(QWidget &built)
{
    auto &scene = static_cast<PlanningScene &>(built);
    if (!scene.page)
        return nullptr;
    NewItemPopup &popup = scene.page->newItemPopup();
    popup.setParent(scene.page, Qt::Popup);
    scene.page->startNewItem();
    return &popup;
}

QWidget *planningItemMenu(ViewFixture &fixture)
{
    auto *scene = new PlanningScene(fixture, Grouping::none);
    if (!scene->page || scene->page->rows().size() < 3)
        return scene;
    auto *menu = new QMenu(scene);
    menu->setObjectName(QStringLiteral("itemMenu"));
    scene->page->menu(scene->page->rows()[2]).fill(*menu);
    scene->place(*menu, QPoint(640, 230));
    if (auto *picker = menu->findChild<QMenu *>(QStringLiteral("priorityPicker")))
        scene->place(*picker, QPoint(640 + menu->width() + 4, 230 + 28));
    return scene;
}

QWidget *planningDeleteConfirmation(ViewFixture &fixture)
{
    auto *scene = new PlanningScene(fixture, Grouping::none);
    if (!scene->page || scene->page->rows().size() < 3)
        return scene;
    QMessageBox *box = LifecyclePlanningPage::deleteConfirmation(scene->page->rows()[2], nullptr);
    box->setWindowFlags(Qt::Widget);
    box->setAutoFillBackground(true);
    scene->place(*box, QPoint(380, 260));
    return scene;
}

// The confirmation as the program asks it, a dialog of the page's window.
QWidget *openDeleteWindow(QWidget &built)
{
    auto &scene = static_cast<PlanningScene &>(built);
    if (!scene.page || scene.page->rows().size() < 3)
        return nullptr;
    scene.page->askToDelete(scene.page->rows()[2]);
    return scene.page->deleteDialog();
}

} // namespace

void addPlanningScreens(ScreenCatalog &catalog)
{
    const QSize size(1180, 820);
    const QString area = QStringLiteral("planning");
    catalog.add({area, QStringLiteral("page"), size, [](ViewFixture &f) { return planningPage(f, Grouping::none); }});
    catalog.add({area, QStringLiteral("page-by-priority"), size,
                 [](ViewFixture &f) { return planningPage(f, Grouping::priority); }});
    catalog.add({area, QStringLiteral("page-by-source"), size,
                 [](ViewFixture &f) { return planningPage(f, Grouping::source); }});
    catalog.add({area, QStringLiteral("page-by-stage"), size,
                 [](ViewFixture &f) { return planningPage(f, Grouping::stage); }});
    catalog.add({area, QStringLiteral("new-item"), size, planningNewItem, true, openNewItemWindow});
    catalog.add({area, QStringLiteral("item-menu"), size, planningItemMenu});
    catalog.add({area, QStringLiteral("delete-confirmation"), size, planningDeleteConfirmation, true,
                 openDeleteWindow});
}

} // namespace quorl::testing
