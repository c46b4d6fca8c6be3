#pragma once

#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "conversations/conversation_git.h"
#include "core/workspace_section.h"
#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/types/item.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimeZone>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {

// A project's workspace window over a real session of the root model, on
// the offscreen platform.
class WorkspaceViewTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceViewTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
        testing::runTask(session->recordSettled());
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

    // As view(), counting the overview's finished loads from the first:
    // each load's last step publishes.
    std::unique_ptr<WorkspaceView, Closing> countedView(AppModel &model, int &finished)
    {
        std::unique_ptr<WorkspaceView, Closing> made(
            new WorkspaceView(model, host.services, scenes, git, QTimeZone("Europe/London")));
        QObject::connect(&made->lifecycle(), &LifecycleLoading::published, made.get(), [&finished] { ++finished; });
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

    // The program's own pages in a shown, active view opened on Home.
    std::unique_ptr<WorkspaceView, Closing> lifecycleView(testing::RecordingDocuments &documents)
    {
        session->setSection(WorkspaceSection::home);
        auto shown = view(*session);
        shown->setSectionPages(lifecycleSectionPages(documents, {&scenes, &host.services}));
        QApplication::setActiveWindow(shown.get());
        EXPECT_TRUE(testing::waitForWindowActive(shown.get()));
        return shown;
    }

    void insertItem(const std::string &title, ItemPriority priority, std::int64_t rank) const
    {
        testing::runTask(session->record()->insert(Item(title, "", priority, rank, ItemSourceKind::person, 1,
                                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, false, PrototypeWish::optional)));
    }

    template<typename T = QWidget>
    static T *named(const QWidget &parent, const char *name)
    {
        return parent.findChild<T *>(QString::fromLatin1(name));
    }

    std::filesystem::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
    testing::ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
};

} // namespace quorl
