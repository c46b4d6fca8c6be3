#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "platform/views/focused_values.h"
#include "platform/views/scene_registry.h"
#include "shell/menus/commands_window.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// A project window: a content view that publishes its session.
std::unique_ptr<QWidget> publishingWindow(AppModel &session)
{
    auto window = std::make_unique<QWidget>();
    auto *content = new QWidget(window.get());
    new QVBoxLayout(window.get());
    window->layout()->addWidget(content);
    FocusedValues values;
    values.projectSession = &session;
    publishFocusedValues(content, values);
    window->show();
    return window;
}

void bringForward(QWidget &window)
{
    window.activateWindow();
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &window; }));
}

class CommandsWindowTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    CommandsWindowTest()
    {
        shop = makeProject("shop");
        docs = makeProject("docs");
        root = makeRoot(false);
        shopSession = root->openSession(shop);
        docsSession = root->openSession(docs);
    }

    QString captionOf(QWidget &window) const
    {
        auto *caption = window.findChild<QLabel *>(QStringLiteral("caption"));
        return caption ? caption->text() : QString();
    }

    fs::path shop;
    fs::path docs;
    std::unique_ptr<AppModel> root;
    AppModel *shopSession = nullptr;
    AppModel *docsSession = nullptr;
};

TEST_F(CommandsWindowTest, ListsTheCommandsOfTheProjectWindowLastInFront)
{
    auto checkout = listConversation(*root, "Checkout", shop.string());
    auto guide = listConversation(*root, "Style guide", docs.string());
    shopSession->setSelection(checkout->id());
    docsSession->setSelection(guide->id());

    SceneRegistry scenes;
    FrontProjectSession front(*root);
    declareCommandsScene(scenes, front);
    const Scene *scene = scenes.scene(QString::fromLatin1(CommandsWindow::sceneId));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->title, QStringLiteral("Slash Commands"));
    EXPECT_EQ(scene->kind, SceneKind::singleWindow);
    EXPECT_EQ(scene->minimumSize, QSize(600, 450));

    QWidget *opened = scenes.open(scene->id);
    const std::unique_ptr<QWidget> owned(opened);
    auto *window = qobject_cast<CommandsWindow *>(opened);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->shownSession(), root.get()) << "no project window has been in front";
    EXPECT_NE(window->findChild<QWidget *>(QStringLiteral("selectConversation")), nullptr);

    const auto shopWindow = publishingWindow(*shopSession);
    const auto docsWindow = publishingWindow(*docsSession);
    struct Step {
        QWidget *forward;
        AppModel *shown;
        const char *caption;
    };
    for (const Step &step : {Step{shopWindow.get(), shopSession, "Claude · Checkout"},
                             Step{opened, shopSession, "Claude · Checkout"},
                             Step{docsWindow.get(), docsSession, "Claude · Style guide"},
                             Step{opened, docsSession, "Claude · Style guide"}}) {
        bringForward(*step.forward);
        EXPECT_EQ(window->shownSession(), step.shown) << step.caption;
        EXPECT_EQ(captionOf(*window), QString::fromUtf8(step.caption));
    }

    root->closeSession(*docsSession);
    ASSERT_TRUE(testing::waitUntil([&] { return window->shownSession() == root.get(); }))
        << "a closed project hands the list back to the root";
    EXPECT_EQ(scenes.open(scene->id), opened) << "one window";
}

} // namespace
} // namespace quorl
