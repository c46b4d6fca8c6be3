#include "shell/views/workspace_view.h"

#include "app/model/app_model.h"
#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/workspace_catalog.h"
#include "conversations/conversation_git.h"
#include "conversations/views/conversation_view.h"
#include "platform/views/scene_registry.h"
#include "shell/views/conversations_section.h"
#include "shell/views/unavailable_content.h"
#include "shell/views/workspace_header.h"
#include "shell/views/workspace_status_bar.h"
#include "support/views/conversation_view_fixture.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using S = WorkspaceSection;

class WorkspaceViewTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceViewTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
        scenes.declare(Scene{QStringLiteral("conversation"), QStringLiteral("Conversation"), SceneKind::windowGroup,
                             QSize(1100, 820), QSize(), SceneStyle::hiddenTitleBar,
                             [](const std::optional<WindowValue> &) { return new QWidget; }});
    }

    // A view that lets its catalog's read of the folder end before it goes.
    struct Closing {
        void operator()(WorkspaceView *view) const
        {
            testing::waitUntil([view] { return !view->catalog().loading(); });
            delete view;
        }
    };

    std::unique_ptr<WorkspaceView, Closing> view(AppModel &model)
    {
        std::unique_ptr<WorkspaceView, Closing> made(
            new WorkspaceView(model, host.services, scenes, git, QTimeZone("Europe/London")));
        made->resize(1180, 820);
        made->show();
        settle();
        return made;
    }

    // Lets the turns after a change run, and every view's catalog load end:
    // its git read runs on a thread of its own, which a loaded machine may
    // not finish within a few turns.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(testing::waitUntil([] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                QList<WorkspaceView *> views = window->findChildren<WorkspaceView *>();
                if (auto *view = dynamic_cast<WorkspaceView *>(window))
                    views.append(view);
                for (const WorkspaceView *view : views)
                    if (view->catalog().loading())
                        return false;
            }
            return true;
        }));
        QCoreApplication::processEvents();
    }

    void settings(const std::string &json) const { write(project / ".quorl" / "project.json", json); }

    template<typename T = QWidget>
    static T *named(const QWidget &parent, const char *name)
    {
        return parent.findChild<T *>(QString::fromLatin1(name));
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
    testing::ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
};

TEST_F(WorkspaceViewTest, BannersShowOnlyForTheJSONBooleanTrueGalleryFirst)
{
    struct Case {
        JSONValue value;
        bool shown;
    };
    const std::vector<Case> cases{{true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
    for (const Case &c : cases)
        EXPECT_EQ(WorkspaceView::bannerShown({{WorkspaceView::galleryKey, c.value}}, WorkspaceView::galleryKey),
                  c.shown)
            << c.value.encode();
    EXPECT_FALSE(WorkspaceView::bannerShown({}, WorkspaceView::galleryKey));

    settings(R"({"nativePreviewGallery": "true", "nativeLifecycleTrial": true})");
    auto shown = view(*session);
    EXPECT_FALSE(named(*shown, "galleryBanner")->isVisible());
    EXPECT_TRUE(named(*shown, "trialBanner")->isVisible());

    settings(R"({"nativePreviewGallery": true, "nativeLifecycleTrial": true})");
    session->setWorkspaceRevision(session->workspaceRevision() + 1);
    settle();
    QWidget *gallery = named(*shown, "galleryBanner");
    QWidget *trial = named(*shown, "trialBanner");
    ASSERT_TRUE(gallery->isVisible());
    ASSERT_TRUE(trial->isVisible());
    EXPECT_LT(gallery->y(), trial->y());
    EXPECT_EQ(named<QLabel>(*gallery, "galleryBannerText")->text(),
              QString::fromUtf8(WorkspaceView::galleryBanner));
}

TEST_F(WorkspaceViewTest, IssueLineDismissesAndUnreadableFilesAreCounted)
{
    EXPECT_EQ(WorkspaceView::unreadableTitle(1), "1 project files could not be read");
    EXPECT_EQ(WorkspaceView::unreadableTitle(12), "12 project files could not be read");

    session->setIssue("The record could not be opened.");
    auto shown = view(*session);
    ASSERT_TRUE(named(*shown, "issueLine")->isVisible());
    EXPECT_EQ(named<QLabel>(*shown, "issueText")->text(), QStringLiteral("The record could not be opened."));
    EXPECT_FALSE(named(*shown, "unreadableFiles")->isVisible());
    settings("{ not json");
    session->navigate(S::planning);
    settle();
    ASSERT_TRUE(named(*shown, "unreadableFiles")->isVisible());
    ASSERT_EQ(shown->catalog().snapshot().issues.size(), 1u);
    EXPECT_EQ(named<QLabel>(*shown, "unreadableTitle")->text(), QStringLiteral("1 project files could not be read"));
    auto *disclosure = named<QAbstractButton>(*shown, "unreadableDisclosure");
    EXPECT_FALSE(named(*shown, "unreadableList")->isVisible());
    disclosure->click();
    EXPECT_TRUE(named(*shown, "unreadableList")->isVisible());
    EXPECT_EQ(named<QLabel>(*shown, "unreadableList")->text(),
              QString::fromStdString(shown->catalog().snapshot().issues.front()));
    named<QPushButton>(*shown, "dismissIssue")->click();
    settle();
    EXPECT_EQ(session->issue(), std::nullopt);
    EXPECT_FALSE(named(*shown, "issueLine")->isVisible());
}

TEST_F(WorkspaceViewTest, EnteringConversationsRefreshesOnlyANotConnectedSelectionOnce)
{
    auto waiting = listConversation(*root, "Waiting", project.string());
    auto connected = listConversation(*root, "Connected", project.string());
    connected->setConnection("Connected");
    session->setSection(S::home);
    auto shown = view(*session);

    struct Case {
        std::optional<QUuid> selection;
        int refreshes;
    };
    const std::vector<Case> cases{{std::nullopt, 0}, {connected->id(), 0}, {waiting->id(), 1}};
    for (const Case &c : cases) {
        session->navigate(S::home);
        settle();
        session->setSelection(c.selection);
        const int before = client.refreshes;
        const int loads = shown->catalogLoads();
        session->navigate(S::conversations);
        settle();
        EXPECT_EQ(client.refreshes - before, c.refreshes);
        EXPECT_EQ(client.explicitReloads.empty() || !client.explicitReloads.back(), true);
        EXPECT_EQ(shown->catalogLoads(), loads) << "entering the conversations reloads nothing";
    }

    const int loads = shown->catalogLoads();
    session->navigate(S::planning);
    settle();
    EXPECT_EQ(shown->catalogLoads(), loads + 1) << "any other section reloads the catalog";
}

TEST_F(WorkspaceViewTest, EachSelectionGetsAFreshConversationViewAndNoneAnInvitation)
{
    auto first = listConversation(*root, "First", project.string());
    auto second = listConversation(*root, "Second", project.string());
    session->setSection(S::conversations);
    session->setSelection(std::nullopt);
    auto shown = view(*session);
    ConversationsSection *section = shown->conversations();
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->emptyState(), nullptr);
    EXPECT_NE(named(*section->emptyState(), "newConversation"), nullptr);
    EXPECT_NE(named(*section->emptyState(), "openProject"), nullptr);
    EXPECT_GE(section->sidebar()->width(), ConversationsSection::sidebarMinimum);
    EXPECT_LE(section->sidebar()->width(), ConversationsSection::sidebarMaximum);

    session->setSelection(first->id());
    settle();
    QPointer<ConversationView> firstView = section->conversationView();
    ASSERT_TRUE(firstView);
    EXPECT_EQ(firstView->runtime(), first);
    session->setSelection(second->id());
    settle();
    EXPECT_FALSE(firstView) << "the earlier view is gone";
    ASSERT_NE(section->conversationView(), nullptr);
    EXPECT_EQ(section->conversationView()->runtime(), second);
    EXPECT_FALSE(section->conversationView()->options().preview);
}

TEST_F(WorkspaceViewTest, WithoutAProjectPagesAskForOneAndMissingPagesSayWhy)
{
    root->setSection(S::conversations);
    auto shown = view(*root);
    ConversationsSection *section = shown->conversations();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(named(*section->emptyState(), "newConversation"), nullptr);
    EXPECT_NE(named(*section->emptyState(), "openProject"), nullptr);

    for (S prompting : {S::patterns, S::principles, S::git}) {
        root->navigate(prompting);
        settle();
        EXPECT_EQ(shown->page()->objectName(), QStringLiteral("openProjectPrompt"));
    }
    root->navigate(S::planning);
    settle();
    ASSERT_EQ(shown->page()->objectName(), QStringLiteral("pageMissing"));
    EXPECT_EQ(named<QLabel>(*shown->page(), "unavailableTitle")->text(), QStringLiteral("Planning"));
    EXPECT_EQ(named<QLabel>(*shown->page(), "unavailableDescription")->text(),
              QString::fromLatin1(WorkspaceView::pageMissing));

    auto withProject = view(*session);
    session->navigate(S::git);
    settle();
    EXPECT_EQ(withProject->page()->objectName(), QStringLiteral("pageMissing"));
}

TEST_F(WorkspaceViewTest, CannotBeMadeSmallerThanItsMinimum)
{
    auto shown = view(*session);
    EXPECT_EQ(shown->minimumSize(), QSize(1100, 650));
    shown->resize(800, 400);
    EXPECT_GE(shown->width(), 1100);
    EXPECT_GE(shown->height(), 650);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

class WorkspaceStatusBarTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceStatusBarTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
    }

    static QStringList items(QMenu &menu)
    {
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << action->text();
        return texts;
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
};

TEST_F(WorkspaceStatusBarTest, NamesTheProjectAndOffersTheEditorOnlyWhenInstalled)
{
    std::optional<fs::path> editor;
    WorkspaceStatusBar bar(*session, &scenes, {}, [&] { return editor; });
    EXPECT_EQ(WorkspaceStatusBar::projectTitle(*session), QStringLiteral("shop"));
    EXPECT_EQ(WorkspaceStatusBar::projectHelp(*session),
              QStringLiteral("Project settings · ~/shop"));
    EXPECT_EQ(bar.openElsewhereButtons().size(), 1u);
    std::unique_ptr<QMenu> menu(bar.projectMenu(nullptr));
    EXPECT_EQ(items(*menu), (QStringList{QStringLiteral("Open Project Folder"), QStringLiteral("Open Project…"),
                                        QStringLiteral("Recent Projects…")}));

    editor = fs::path("/usr/share/applications/code.desktop");
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(bar.openElsewhereButtons().size(), 2u) << "found again once the application is active";
    menu.reset(bar.projectMenu(nullptr));
    EXPECT_EQ(items(*menu), (QStringList{QStringLiteral("Open Project Folder"), QStringLiteral("Open in VS Code"),
                                        QStringLiteral("Open Project…"), QStringLiteral("Recent Projects…")}));
}

TEST_F(WorkspaceStatusBarTest, AWindowWithoutAProjectSaysSoAndOpensNothing)
{
    int reveals = 0;
    const WorkspaceStatusBar::ProjectActions actions{[&] { ++reveals; }, [&] { ++reveals; }};
    const auto installed = [] { return std::optional<fs::path>("/usr/bin/code"); };
    WorkspaceStatusBar bare(*root, &scenes, actions, installed);
    EXPECT_EQ(WorkspaceStatusBar::projectTitle(*root), QStringLiteral("No project open"));
    EXPECT_EQ(WorkspaceStatusBar::projectHelp(*root), QStringLiteral("No project open"));
    EXPECT_FALSE(bare.openElsewhere()->isEnabled());
    std::unique_ptr<QMenu> menu(bare.projectMenu(nullptr));
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QStringLiteral("Open Project Folder"))
            || action->text() == QStringLiteral("Open in VS Code"))
            action->trigger();
    EXPECT_EQ(reveals, 0);

    WorkspaceStatusBar bar(*session, &scenes, actions, installed);
    for (QWidget *button : bar.openElsewhereButtons())
        qobject_cast<QAbstractButton *>(button)->click();
    EXPECT_EQ(reveals, 2);
}

TEST_F(WorkspaceStatusBarTest, TheHomeFolderReadsAsATildeInTheTooltip)
{
    const fs::path inside = makeProject("dev/app");
    AppModel *nested = root->openSession(inside);
    ASSERT_NE(nested, nullptr);
    const QString help = WorkspaceStatusBar::projectHelp(*nested);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Project settings · ~"))) << help.toStdString();
    EXPECT_TRUE(help.endsWith(QStringLiteral("/dev/app"))) << help.toStdString();
}

} // namespace
} // namespace quorl
