#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/engine/record_builders.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/pages/releases/release_settings_pane.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/epic/epic_section_list.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/story/story_popout.h"
#include "lifecycle/windows/work/work_popout_window.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/releases/release.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/kept_focus.h"
#include "support/git_setup.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;

// A real session of the project "shop" with the epic "Checkout" and its
// story "Basket" in its record.
class WorkPopoutWindowTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path project = makeProject("shop");
    std::unique_ptr<AppModel> root = makeRoot(false);
    AppModel *session = root->openSession(project);
    std::shared_ptr<ProjectStore> store = settledRecord(*session);
    testing::ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    Epic checkout = testing::runTask(store->insert(testing::epicRecord("Checkout")));
    Item basket = inCheckout(testing::itemRecord("Basket", Resolution::story));

    void SetUp() override
    {
        ASSERT_TRUE(store);
        session->pageActions = std::make_shared<RecordOnlyActions>(store);
    }
    Item inCheckout(Item story)
    {
        story.epicID = checkout.id;
        return testing::runTask(store->insert(std::move(story)));
    }
    WorkPopoutTarget target(std::string path)
    {
        WorkPopoutTarget value;
        value.project = std::move(path);
        return value;
    }
    std::unique_ptr<WorkPopoutWindow> shown(WorkPopoutTarget value)
    {
        auto window = std::make_unique<WorkPopoutWindow>(*session, std::move(value),
                                                         WorkPopoutWindow::Services{&host.services, nullptr});
        window->show();
        return window;
    }
    static bool settled(const WorkPopoutWindow &window)
    {
        return window.body() != WorkPopoutWindow::Body::loading;
    }
    // Puts the keyboard on `control` and lets `read` bring a read of
    // `board`. A read that brought news draws the control's part anew: the
    // control standing in its place in `part` has the keyboard. A reload
    // that found the record as it was draws nothing: the control itself
    // stays, with the keyboard.
    static void expectKeyboardKept(QWidget &control, LifecycleLoading &board, bool news,
                                   const std::function<void()> &read, const std::function<QWidget *()> &part)
    {
        const QPointer<QWidget> was(&control);
        const testing::ControlLook look(control);
        control.setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), &control);
        const std::int64_t loads = board.generation();
        QSignalSpy announced(&board, &LifecycleLoading::published);
        read();
        if (news) {
            // Gone once its part is drawn from the read.
            ASSERT_TRUE(waitUntil([&] { return !was; }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return board.generation() > loads && !announced.isEmpty(); }));
            QApplication::processEvents();
            ASSERT_TRUE(was) << "drawn anew from a read that brought nothing new";
            EXPECT_EQ(QApplication::focusWidget(), was.data());
        }
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the keyboard is on nothing";
        EXPECT_EQ(testing::ControlLook(*focused), look);
        EXPECT_TRUE(focused->isVisible());
        EXPECT_TRUE(part()->isAncestorOf(focused));
    }
    static QString line(const WorkPopoutWindow &window)
    {
        auto *issue = window.findChild<LifecycleRecordIssue *>();
        auto *text = issue ? issue->findChild<QLabel *>() : nullptr;
        return text ? text->text() : QString();
    }
};

TEST_F(WorkPopoutWindowTest, TheTargetsProjectPathIsComparedInItsStandardForm)
{
    const std::string folder = project.string();
    struct Case {
        const char *name;
        std::string path;
        WorkPopoutWindow::Body body;
    };
    std::string upper = folder;
    upper.back() = char(std::toupper(static_cast<unsigned char>(upper.back())));
    const std::vector<Case> cases{
        {"as opened", folder, WorkPopoutWindow::Body::epic},
        {"a trailing slash", folder + "/", WorkPopoutWindow::Body::epic},
        {"a dot part", (project.parent_path() / "." / project.filename()).string(), WorkPopoutWindow::Body::epic},
        {"a dot-dot part", (project / ".." / project.filename()).string(), WorkPopoutWindow::Body::epic},
        {"another letter case", upper, WorkPopoutWindow::Body::notOpen},
    };
    for (const Case &c : cases) {
        WorkPopoutTarget value = target(c.path);
        value.epic = checkout.id;
        auto window = shown(value);
        ASSERT_TRUE(waitUntil([&] { return settled(*window); })) << c.name;
        EXPECT_EQ(window->body(), c.body) << c.name;
        if (c.body == WorkPopoutWindow::Body::notOpen)
            EXPECT_EQ(line(*window), QStringLiteral("Its project is not open.")) << c.name;
        else
            EXPECT_TRUE(window->epicWindow()) << c.name;
    }
}

TEST_F(WorkPopoutWindowTest, AnEpicOpensOnTheTargetsSectionAndFollowsThePicks)
{
    WorkPopoutTarget value = target(project.string());
    value.epic = checkout.id;
    value.section = EpicSection::storySection(basket.id);
    auto window = shown(value);
    ASSERT_TRUE(waitUntil([&] { return window->epicWindow() != nullptr; }));
    EXPECT_EQ(window->epicWindow()->section(), EpicSection::storySection(basket.id));
    window->epicWindow()->setSection(EpicSection{EpicSection::Kind::settings, std::nullopt});
    EXPECT_EQ(window->section(), (EpicSection{EpicSection::Kind::settings, std::nullopt}));

    // Without a section it opens on the coordinator.
    WorkPopoutTarget plain = target(project.string());
    plain.epic = checkout.id;
    auto other = shown(plain);
    ASSERT_TRUE(waitUntil([&] { return other->epicWindow() != nullptr; }));
    EXPECT_EQ(other->epicWindow()->section(), (EpicSection{EpicSection::Kind::coordinator, std::nullopt}));
}

TEST_F(WorkPopoutWindowTest, TheEpicWinsOverTheStoryWhileItIsInTheRecord)
{
    WorkPopoutTarget value = target(project.string());
    value.epic = checkout.id;
    value.story = basket.id;
    auto window = shown(value);
    ASSERT_TRUE(waitUntil([&] { return settled(*window); }));
    EXPECT_EQ(window->body(), WorkPopoutWindow::Body::epic);

    testing::runTask(store->perform([id = checkout.id](StoreSession &session) { session.remove<Epic>(id); }));
    ASSERT_TRUE(waitUntil([&] { return window->body() == WorkPopoutWindow::Body::story; }));
    EXPECT_TRUE(window->storyPopout());

    testing::runTask(store->perform([id = basket.id](StoreSession &session) { session.remove<Item>(id); }));
    ASSERT_TRUE(waitUntil([&] { return window->body() == WorkPopoutWindow::Body::gone; }));
    EXPECT_EQ(line(*window), QStringLiteral("This is no longer in the record."));
}

// The board reads the record again every 5 s, equal or not, and with every
// change the record announces. An epic's head and sidebar are drawn anew
// from each read that brought news, and the control at the keyboard's place
// takes it, so the next keys go on from where the person was; a reload that
// found the record as it was leaves the window as it stands.
TEST_F(WorkPopoutWindowTest, AnEpicKeepsTheKeyboardAtItsPlaceThroughTheBoardsReads)
{
    WorkPopoutTarget value = target(project.string());
    value.epic = checkout.id;
    auto window = shown(value);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    ASSERT_TRUE(waitUntil([&] { return window->epicWindow() != nullptr; }));
    struct Case {
        const char *name;
        bool news;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"an equal read", false, [this] { clock.advance(std::chrono::seconds(5)); }},
        {"news elsewhere", true,
         [this] { testing::runTask(store->insert(testing::itemRecord("Invoice", Resolution::story))); }},
        {"an equal read after news", false, [this] { clock.advance(std::chrono::seconds(5)); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        EpicWindow *epic = window->epicWindow();
        ASSERT_NE(epic, nullptr);
        const std::vector<EpicNavButton *> &entries = epic->sectionList()->buttons();
        ASSERT_GE(entries.size(), 2u);
        expectKeyboardKept(*entries[1], window->board().loading(), each.news, each.read, [epic] { return epic; });
    }
}

// A merged story still has its window, in the epic or out of one.
TEST_F(WorkPopoutWindowTest, AMergedStoryOpensInItsWindow)
{
    const Item alone = testing::runTask(store->insert(testing::itemRecord("Invoice", Resolution::story)));
    for (const Item *story : {static_cast<const Item *>(&basket), &alone}) {
        testing::runTask(store->insert(
            StageCompletion(Stage::story(StoryStage::merged), story->id, clock.now(), Party::quorl())));
        WorkPopoutTarget value = target(project.string());
        value.story = story->id;
        auto window = shown(value);
        ASSERT_TRUE(waitUntil([&] { return settled(*window); })) << story->title;
        EXPECT_EQ(window->body(), WorkPopoutWindow::Body::story) << story->title << ": " << line(*window).toStdString();
        EXPECT_TRUE(window->storyPopout()) << story->title;
    }
}

TEST_F(WorkPopoutWindowTest, ATargetOfTheProjectAloneIsNoLongerInTheRecordOnceLoaded)
{
    auto window = shown(target(project.string()));
    EXPECT_EQ(window->body(), WorkPopoutWindow::Body::loading);
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("loading")));
    ASSERT_TRUE(waitUntil([&] { return settled(*window); }));
    EXPECT_EQ(window->body(), WorkPopoutWindow::Body::gone);
    EXPECT_EQ(line(*window), QStringLiteral("This is no longer in the record."));
}

TEST_F(WorkPopoutWindowTest, AReleaseTargetGetsTheReleasesOwnWindow)
{
    WorkPopoutTarget value = target(project.string() + "/");
    value.release = QUuid::createUuid();
    value.epic = checkout.id;
    auto window = shown(value);
    EXPECT_EQ(window->body(), WorkPopoutWindow::Body::release);
    ASSERT_TRUE(window->releaseWindow());
    ASSERT_TRUE(waitUntil([&] { return window->releaseWindow()->body() != ReleasePopoutWindow::Body::loading; }));
    EXPECT_NE(window->releaseWindow()->body(), ReleasePopoutWindow::Body::notOpen);
    EXPECT_FALSE(window->epicWindow());
}

// The release's window reads the record again every 5 s, equal or not, and
// its head, its sidebar and its settings are drawn anew from each read that
// brought news: the control at the keyboard's place in each takes it. A
// reload that found the releases as they were draws nothing anew.
TEST_F(WorkPopoutWindowTest, AReleaseKeepsTheKeyboardAtItsPlaceThroughTheBoardsReads)
{
    // The releases' read asks git about the project's branches.
    testing::writeTestFile(project / "README.md", "# Shop\n");
    testing::setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    testing::setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
    testing::setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Start")});
    const Release release = testing::runTask(store->insert(testing::releaseRecord()));
    WorkPopoutTarget value = target(project.string());
    value.release = release.id;
    auto window = shown(value);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    ASSERT_TRUE(waitUntil([&] { return window->releaseWindow()->release() != nullptr; }))
        << int(window->releaseWindow()->body()) << " " << line(*window).toStdString();
    ReleaseWindow *shownRelease = window->releaseWindow()->release();
    shownRelease->setSection(ReleaseSection::settings);
    const auto part = [shownRelease](bool head) -> QWidget * {
        return head ? static_cast<QWidget *>(shownRelease->head()) : shownRelease->findChild<ReleaseSettingsPane *>();
    };
    struct Case {
        const char *name;
        bool head;
        bool news;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"the head, an equal read", true, false, [this] { clock.advance(std::chrono::seconds(5)); }},
        {"the settings, an equal read", false, false, [this] { clock.advance(std::chrono::seconds(5)); }},
        {"the settings, news elsewhere", false, false,
         [this] { testing::runTask(store->insert(testing::itemRecord("Invoice", Resolution::story))); }},
        {"the settings, another release", false, true,
         [this] { testing::runTask(store->insert(testing::releaseRecord())); }},
        {"the head, another release", true, true,
         [this] { testing::runTask(store->insert(testing::releaseRecord())); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_EQ(window->releaseWindow()->release(), shownRelease);
        ASSERT_NE(part(each.head), nullptr);
        // A part drawn anew shows on the loop's next turn.
        ASSERT_TRUE(waitUntil([&] { return testing::firstShownControl(*part(each.head)) != nullptr; }));
        expectKeyboardKept(*testing::firstShownControl(*part(each.head)), window->releaseWindow()->board().loading(),
                           each.news, each.read,
                           [&part, head = each.head] { return part(head); });
    }
}

TEST_F(WorkPopoutWindowTest, OpeningOneSubjectTwiceGivesOneWindow)
{
    SceneRegistry scenes;
    declareWorkPopoutScene(scenes, *root, {&host.services, nullptr});
    WorkPopoutTarget atPlan = target(project.string());
    atPlan.epic = checkout.id;
    atPlan.section = EpicSection{EpicSection::Kind::plan, std::nullopt};
    WorkPopoutTarget atRetro = atPlan;
    atRetro.section = EpicSection{EpicSection::Kind::retro, std::nullopt};
    QWidget *first = scenes.open(QString::fromLatin1(WorkPopoutWindow::scene), windowValue(atPlan));
    QWidget *second = scenes.open(QString::fromLatin1(WorkPopoutWindow::scene), windowValue(atRetro));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(scenes.windows(QString::fromLatin1(WorkPopoutWindow::scene)).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return first->findChild<EpicWindow *>() != nullptr; }));
    first->close();
}

} // namespace
} // namespace quorl
