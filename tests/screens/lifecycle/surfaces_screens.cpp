#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "lifecycle/pages/surfaces/lifecycle_surfaces_page.h"
#include "lifecycle/pages/surfaces/surface_form.h"
#include "lifecycle/pages/surfaces/surface_popout.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "lifecycle/windows/surfaces/surface_detail_content.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/setup/scope.h"
#include "record/setup/scope_surface.h"
#include "record/setup/surface.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

// The session of a shop with four surfaces: a phone with a story in its
// one slot and one waiting, a browser with two slots, an idle simulator and
// an idle design surface; or none at all.
struct SurfacesSample {
    AppModel *session = nullptr;
    std::optional<QUuid> phone;
};

Item surfacesSampleStory(ProjectStore &store, const std::string &title, const QUuid &developer, Date at)
{
    Item story(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
               Resolution::story, at, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
               std::nullopt, false, PrototypeWish::optional);
    story.developerConversationID = developer;
    story = runTask(store.insert(std::move(story)));
    // Drafted and split into subtasks: what is shown is its build.
    runTask(store.insert(StageCompletion(Stage::story(StoryStage::draft), story.id, at, Party::person())));
    runTask(store.insert(StageCompletion(Stage::story(StoryStage::subtasks), story.id, at + 1h, Party::person())));
    return story;
}

Surface surfacesSampleSurface(ProjectStore &store, const std::string &name, SurfaceKind kind, std::string target,
                              std::int64_t slots, std::optional<std::string> install = std::nullopt)
{
    return runTask(store.insert(Surface(name, kind, std::move(target), slots, std::move(install), std::nullopt, false,
                                        std::nullopt, std::nullopt)));
}

Show surfacesSampleShow(ProjectStore &store, const Item &story, const Surface &surface, const QUuid &developer,
                        Date shownAt, std::optional<ShowVerdict> verdict = std::nullopt,
                        std::optional<Date> verdictAt = std::nullopt)
{
    return runTask(store.insert(Show(story.id, std::nullopt, surface.id, developer, "3f9c2a7", "the card form",
                                     std::nullopt, shownAt, verdict, verdictAt)));
}

SurfacesSample surfacesSample(ViewFixture &fixture, bool filled)
{
    SurfacesSample sample;
    // Each scene is drawn twice over one state folder: a folder of its own
    // for each drawing keeps the record from growing.
    static int drawings = 0;
    sample.session = openSceneSession(fixture.root(), fixture.app.makeProject("surfaces-" + std::to_string(++drawings)));
    if (!sample.session || !sample.session->record() || !filled)
        return sample;
    ProjectStore &store = *sample.session->record();
    const Date now = fixture.now;
    const QUuid developer = runTask(store.insert(RoleConversation(ConversationRole::developer, std::nullopt,
                                                                  std::nullopt, Provider::claude, std::nullopt,
                                                                  now - 3h)))
                                .id;
    const Item card = surfacesSampleStory(store, "Pay by card at checkout", developer, now - 3h);
    const Item search = surfacesSampleStory(store, "Search with typos forgiven", developer, now - 3h);
    const Item avatars = surfacesSampleStory(store, "Profiles with avatars", developer, now - 3h);
    const Surface phone = surfacesSampleSurface(store, "Test phone", SurfaceKind::phone, "00008110-001A2B3C4D5E", 1,
                                                std::string("make install-phone"));
    const Surface web = surfacesSampleSurface(store, "Checkout web", SurfaceKind::browser, "http://localhost:3000", 2);
    surfacesSampleSurface(store, "Pixel simulator", SurfaceKind::simulator, "iOS 17.4", 1);
    surfacesSampleSurface(store, "Figma review", SurfaceKind::design, "https://figma.com/file/shop", 1);
    const Scope checkout = runTask(store.insert(Scope("Checkout", ScopeKind::feature)));
    runTask(store.insert(ScopeSurface(checkout.id, phone.id)));
    surfacesSampleShow(store, avatars, phone, developer, now - 30h, ShowVerdict::approved, now - 29h);
    surfacesSampleShow(store, search, phone, developer, now - 29h - 30min, ShowVerdict::sentBack, now - 28h);
    surfacesSampleShow(store, avatars, phone, developer, now - 4h, ShowVerdict::directionRight, now - 3h - 20min);
    const Show showing = surfacesSampleShow(store, card, phone, developer, now - 50min);
    surfacesSampleShow(store, search, phone, developer, now - 35min);
    surfacesSampleShow(store, avatars, web, developer, now - 15min);
    Input look(InputKind::look, showing.id, phone.id, std::nullopt, now - 50min, Party::quorl(), std::nullopt,
               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    runTask(store.insert(std::move(look)));
    sample.phone = phone.id;
    return sample;
}

// The page over the sample, loaded before it is drawn, with the peek
// settled at once.
class SurfacesScene final : public QWidget {
public:
    SurfacesScene(ViewFixture &fixture, bool filled)
    {
        sample = surfacesSample(fixture, filled);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        if (!sample.session)
            return;
        page = new LifecycleSurfacesPage(*sample.session, {nullptr, &still});
        column->addWidget(page);
        runTask(page->reload());
    }
    SurfacesSample sample;
    LifecycleSurfacesPage *page = nullptr;
    FixedMotion still{true};
};

// The page with the new-surface form where its popover hangs, under the
// button; the popover itself is a window of its own.
QWidget *newSurface(ViewFixture &fixture, SurfaceKind kind)
{
    auto *scene = new SurfacesScene(fixture, true);
    if (!scene->page)
        return scene;
    auto *popover = new QFrame(scene);
    popover->setObjectName(QStringLiteral("newSurfacePopover"));
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(0, 0, 0, 0);
    auto *form = new SurfaceForm(scene->sample.session->record(), scene->sample.session->shared().browserCatalog(), {});
    column->addWidget(form);
    if (kind == SurfaceKind::phone) {
        form->fields().kind().setCurrentIndex(0);
        form->fields().name().setText(QStringLiteral("phone-vpt"));
        form->fields().target().setText(QStringLiteral("00008110-001A2B3C4D5E"));
        Q_EMIT form->fields().target().textEdited(form->fields().target().text());
    } else {
        form->fields().name().setText(QStringLiteral("Staging web"));
        Q_EMIT form->fields().name().textEdited(form->fields().name().text());
    }
    popover->adjustSize();
    popover->move(12, 44);
    popover->raise();
    return scene;
}

QWidget *surfacePeek(ViewFixture &fixture)
{
    auto *scene = new SurfacesScene(fixture, true);
    if (scene->page && scene->sample.phone) {
        scene->page->setPeek(scene->sample.phone);
        if (SurfacePopout *popout = scene->page->popout())
            runTask(popout->load());
    }
    return scene;
}

// The phone in its own window, with the project's trail in its head.
QWidget *surfaceOwnWindow(ViewFixture &fixture)
{
    SurfacesSample sample = surfacesSample(fixture, true);
    if (!sample.session || !sample.phone)
        return new QWidget;
    LifecycleDetailWindow::Contents contents;
    contents.surface = surfaceDetailContent();
    auto *window = new LifecycleDetailWindow(
        *sample.session,
        {sample.session->project()->string(), LifecycleDetailTarget::Kind::surface, *sample.phone, std::nullopt},
        contents, nullptr);
    if (auto *popout = window->findChild<SurfacePopout *>())
        runTask(popout->load());
    return window;
}

} // namespace

void addSurfacesScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("surfaces"), QStringLiteral("tiles"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return new SurfacesScene(fixture, true); }});
    catalog.add({QStringLiteral("surfaces"), QStringLiteral("empty"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return new SurfacesScene(fixture, false); }});
    catalog.add({QStringLiteral("surfaces"), QStringLiteral("new-surface-browser"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return newSurface(fixture, SurfaceKind::browser); }});
    catalog.add({QStringLiteral("surfaces"), QStringLiteral("new-surface-phone"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return newSurface(fixture, SurfaceKind::phone); }});
    catalog.add({QStringLiteral("surfaces"), QStringLiteral("popout"), QSize(1180, 820), surfacePeek});
    catalog.add({QStringLiteral("surfaces"), QStringLiteral("own-window"), QSize(1180, 820), surfaceOwnWindow});
}

} // namespace quorl::testing
