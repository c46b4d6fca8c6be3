#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_manager.h"
#include "conversations/views/conversation_view.h"
#include "lifecycle/windows/project_manager/project_manager_dock.h"
#include "lifecycle/windows/project_manager/project_manager_launcher.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "screens/project_manager_sample.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl::testing {

std::shared_ptr<ConversationRuntime> projectManagerConversation(ViewFixture &fixture)
{
    using namespace std::chrono_literals;
    Conversation record = Conversation::create(Provider::claude, fixture.projectRoot.string(), fixture.now - 20min);
    record.title = "Project manager";
    record.role = ConversationRole::projectManager;
    auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    runtime->put(ViewFixture::entry("you-1", "You", "Review Services: is anything running that should have "
                                                    "stopped?"));
    runtime->put(ViewFixture::entry("reply-1", "Assistant",
                                    "Two services run: **web** on port 5173 for the checkout story and **api** on "
                                    "3000, which you started. Neither should have stopped; the old `storybook` of "
                                    "the closed worktree is already gone."));
    fixture.root().shared().setConversations({runtime});
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    return runtime;
}

namespace {

using namespace std::chrono_literals;

AppModel &managerSession(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    AppModel *opened = openSceneSession(root, fixture.projectRoot);
    return opened ? *opened : root;
}

// A stand-in for a project window's content: the canvas, a page's title
// and a status bar along the bottom, over which the dock floats.
class DockHost final : public QWidget {
public:
    explicit DockHost(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        setObjectName(QStringLiteral("dockHost"));
        host.motion.set(true);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 0, 0);
        auto *title = new ThemedLabel(QStringLiteral("Services"), QuorlTheme::ink, QuorlTheme::font(26, QFont::DemiBold),
                                      this);
        column->addWidget(title, 0, Qt::AlignTop | Qt::AlignLeft);
        column->addStretch(1);
    }

    ~DockHost() override
    {
        if (dock && dock->conversationView()) {
            ConversationView *view = dock->conversationView();
            waitUntil([view] { return view->lifecycleLoadsEnded() == view->lifecycleLoads(); });
        }
    }

    ConversationViewFixture host;
    SceneRegistry scenes;
    ProjectManagerDock *dock = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
        painter.fillRect(QRectF(0, height() - 28.8, width(), 28.8), QuorlTheme::header.in(palette()));
    }
};

QWidget *dockOver(ViewFixture &fixture)
{
    auto *scene = new DockHost(fixture);
    AppModel &session = managerSession(fixture);
    projectManagerConversation(fixture);
    scene->dock = new ProjectManagerDock(session, session.projectManager(), scene->host.services, &scene->scenes, scene);
    session.projectManager().setOpen(true);
    return scene;
}

// The right end of a status bar with the launcher in it.
QWidget *managerLauncher(ViewFixture &fixture, bool open, bool busy)
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("launcherStrip"));
    strip->setAutoFillBackground(true);
    QPalette colours = strip->palette();
    colours.setColor(QPalette::Window, QuorlTheme::header.in(colours));
    strip->setPalette(colours);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 0, 0, 0);
    row->addWidget(new ThemedLabel(QStringLiteral("shop"), QuorlTheme::ink, QuorlTheme::font(14.4), strip));
    row->addStretch(1);
    ProjectManagerPanel &panel = managerSession(fixture).projectManager();
    panel.setOpen(open);
    auto *button = new ProjectManagerLauncher(&panel, strip);
    button->setBusy(busy);
    row->addWidget(button);
    return strip;
}

} // namespace

void addProjectManagerScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("project-manager");
    const QSize strip(360, 29);
    catalog.add({area, QStringLiteral("launcher-closed"), strip,
                 [](ViewFixture &fixture) { return managerLauncher(fixture, false, false); }});
    catalog.add({area, QStringLiteral("launcher-open"), strip,
                 [](ViewFixture &fixture) { return managerLauncher(fixture, true, false); }});
    catalog.add({area, QStringLiteral("launcher-busy"), strip,
                 [](ViewFixture &fixture) { return managerLauncher(fixture, false, true); }});
    catalog.add({area, QStringLiteral("dock-small"), QSize(400, 500), dockOver});
    catalog.add({area, QStringLiteral("dock-large"), QSize(1600, 1200), dockOver});
}

} // namespace quorl::testing
