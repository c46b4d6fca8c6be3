#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"
#include "window_kit/window_head.h"
#include "window_kit/window_trail.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorl {
namespace {

TEST(WindowTrailTest, TitlesJoinTheProjectThePlaceAndTheItem)
{
    struct Case {
        WindowPlace place;
        std::string title;
    };
    const Case cases[] = {
        {WindowPlace(WorkspaceSection::home), "Shop | Home"},
        {WindowPlace(WorkspaceSection::tests), "Shop | Tests"},
        {WindowPlace(WorkspaceSection::processes), "Shop | Services"},
        {WindowPlace(WorkspaceSection::conversations, std::string("Fix the login flow")),
            "Shop | Conversations | Fix the login flow"},
        {WindowPlace(WorkspaceSection::conversations, std::string()), "Shop | Conversations | "},
        {WindowPlace(std::nullopt, "Project manager", std::nullopt), "Shop | Project manager"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowTrail::title("Shop", c.place), c.title);
    EXPECT_EQ(WindowPlace(WorkspaceSection::epics), WindowPlace(WorkspaceSection::epics, "Epics", std::nullopt));
    EXPECT_NE(WindowPlace(WorkspaceSection::epics), WindowPlace(std::nullopt, "Epics", std::nullopt));
}

class WindowTrailCrumbs : public ::testing::Test, protected testing::AppModelFixture { };

TEST_F(WindowTrailCrumbs, ASectionCrumbMovesTheWorkspaceBeforeBringingItsWindowForward)
{
    const auto project = makeProject("Shop");
    auto root = makeRoot(false);
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    std::vector<std::pair<std::filesystem::path, WorkspaceSection>> opened;
    root->shared().openProjectWindow = [&](const std::filesystem::path &folder, std::optional<WorkspaceSection>) {
        opened.emplace_back(folder, session->section());
    };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *trail
        = new WindowTrail(*session, WindowPlace(WorkspaceSection::stories, std::string("Cart")), std::nullopt, &window);
    column->addWidget(trail);
    window.resize(600, 120);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Shop | Stories | Cart"));
    auto *place = trail->findChild<QWidget *>(QStringLiteral("placeCrumb"));
    auto *projectCrumb = trail->findChild<QWidget *>(QStringLiteral("projectCrumb"));
    ASSERT_TRUE(place && projectCrumb);
    EXPECT_EQ(place->toolTip(), QStringLiteral("Show Stories"));
    EXPECT_EQ(projectCrumb->toolTip(), QStringLiteral("Show the project's window"));
    EXPECT_EQ(trail->findChild<QWidget *>(QStringLiteral("itemText"))->toolTip(), QStringLiteral("Cart"));
    testing::mouseClick(place, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(project, WorkspaceSection::stories));
    testing::mouseClick(projectCrumb, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);

    // Without a project the section still moves; no window opens.
    auto *bare = new WindowTrail(*root, WindowPlace(WorkspaceSection::tests), std::nullopt, &window);
    column->addWidget(bare);
    bare->show();
    QCoreApplication::processEvents();
    testing::mouseClick(bare->findChild<QWidget *>(QStringLiteral("placeCrumb")), Qt::LeftButton);
    EXPECT_EQ(root->section(), WorkspaceSection::tests);
    testing::mouseClick(bare->findChild<QWidget *>(QStringLiteral("projectCrumb")), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);
}

// The crumbs are links a keyboard reaches: Tab stops on each, Return and
// Space follow them, and the focus stays on its crumb as the trail is
// drawn anew with a change of the session.
TEST_F(WindowTrailCrumbs, TabReachesTheCrumbsAndTheKeyboardFollowsThem)
{
    const auto project = makeProject("Shop");
    auto root = makeRoot(false);
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    int opened = 0;
    root->shared().openProjectWindow
        = [&](const std::filesystem::path &, std::optional<WorkspaceSection>) { ++opened; };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    column->addWidget(before);
    auto *trail
        = new WindowTrail(*session, WindowPlace(WorkspaceSection::stories, std::string("Cart")), std::nullopt, &window);
    column->addWidget(trail);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(testing::waitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    testing::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), trail->findChild<QWidget *>(QStringLiteral("projectCrumb")));
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Shop"));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *place = trail->findChild<QWidget *>(QStringLiteral("placeCrumb"));
    ASSERT_EQ(QApplication::focusWidget(), place);

    // Each link keeps its text out of the band along its edges where the
    // ring is drawn, so a focused link's ring never crosses its words.
    for (QWidget *crumb : {trail->findChild<QWidget *>(QStringLiteral("projectCrumb")), place}) {
        const QImage face = crumb->grab().toImage();
        const int band = FocusRing::width * int(face.devicePixelRatio());
        const QRgb ground = face.pixel(0, 0);
        int crossed = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const bool inBand = x < band || y < band || x >= face.width() - band || y >= face.height() - band;
                crossed += inBand && face.pixel(x, y) != ground ? 1 : 0;
            }
        EXPECT_EQ(crossed, 0) << crumb->accessibleName().toStdString();
    }

    session->navigate(WorkspaceSection::home);
    QCoreApplication::processEvents();
    QWidget *drawnAgain = trail->findChild<QWidget *>(QStringLiteral("placeCrumb"));
    EXPECT_EQ(QApplication::focusWidget(), drawnAgain) << "the focus stays on its crumb as the trail is drawn anew";
    // So too while another window is in front: the window's own focus comes
    // back to the crumb drawn anew once it is in front again.
    {
        QWidget other;
        auto *field = new QPushButton(QStringLiteral("Elsewhere"), &other);
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(testing::waitForWindowActive(&other));
        field->setFocus(Qt::TabFocusReason);
        session->navigate(WorkspaceSection::planning);
        QCoreApplication::processEvents();
        ASSERT_NE(trail->findChild<QWidget *>(QStringLiteral("placeCrumb")), drawnAgain);
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(testing::waitForWindowActive(&window));
        drawnAgain = trail->findChild<QWidget *>(QStringLiteral("placeCrumb"));
        EXPECT_EQ(QApplication::focusWidget(), drawnAgain) << "the crumb keeps the focus of a window behind";
    }
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        testing::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(session->section(), WorkspaceSection::stories);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(trail->findChild<QWidget *>(QStringLiteral("itemText"))->focusPolicy(), Qt::NoFocus)
        << "the item's own name is no link";
}

// Drawn anew, the crumbs keep their place in the window's Tab order, where
// the trail stands, rather than going to its end as widgets made later
// would: after the control before the trail, or first in the window.
TEST_F(WindowTrailCrumbs, CrumbsDrawnAnewKeepTheirPlaceInTheTabOrder)
{
    const auto project = makeProject("Shop");
    auto root = makeRoot(false);
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    for (const bool controlBefore : {true, false}) {
        SCOPED_TRACE(controlBefore ? "a control before the trail" : "the trail first");
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        if (controlBefore)
            column->addWidget(new QPushButton(QStringLiteral("Before"), &window));
        auto *trail = new WindowTrail(
            *session, WindowPlace(WorkspaceSection::stories, std::string("Cart")), std::nullopt, &window);
        column->addWidget(trail);
        column->addWidget(new QPushButton(QStringLiteral("After"), &window));
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(testing::waitForWindowActive(&window));
        const auto crumbs = [trail] {
            std::vector<QPointer<QWidget>> found;
            for (QWidget *piece : trail->findChildren<QWidget *>())
                if (piece->objectName() == QStringLiteral("projectCrumb")
                    || piece->objectName() == QStringLiteral("placeCrumb"))
                    found.emplace_back(piece);
            return found;
        };
        for (const WorkspaceSection section : {WorkspaceSection::home, WorkspaceSection::planning}) {
            const std::vector<QPointer<QWidget>> before = crumbs();
            session->navigate(section);
            // The trail is drawn anew on a turn of its own, and its new
            // links show on a later one, however busy the machine.
            ASSERT_TRUE(testing::waitUntil([&] {
                const auto now = crumbs();
                return std::all_of(before.begin(), before.end(), [](const auto &old) { return old.isNull(); })
                    && now.size() == 2
                    && std::all_of(now.begin(), now.end(), [](const auto &crumb) { return crumb->isVisible(); });
            })) << "the trail is drawn anew with its two links shown";
            QStringList order;
            for (QWidget *at = window.nextInFocusChain(); at != &window; at = at->nextInFocusChain())
                if (at->isVisible() && (at->focusPolicy() & Qt::TabFocus))
                    order.append(
                        at->objectName().isEmpty() ? static_cast<QPushButton *>(at)->text() : at->objectName());
            const QStringList expected = controlBefore
                ? QStringList{QStringLiteral("Before"), QStringLiteral("projectCrumb"), QStringLiteral("placeCrumb"),
                    QStringLiteral("After")}
                : QStringList{QStringLiteral("projectCrumb"), QStringLiteral("placeCrumb"), QStringLiteral("After")};
            EXPECT_EQ(
                order.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
            EXPECT_EQ(trail->focusPolicy(), Qt::NoFocus) << "the trail itself is no stop";
        }
    }
}

TEST_F(WindowTrailCrumbs, TheWindowHeadStandsInTheProjectsColoursWithItsTrailAndControls)
{
    const auto project = makeProject("Shop");
    auto root = makeRoot(false);
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    auto *close = new QPushButton(QStringLiteral("Done"));
    LifecycleParts::WindowHead head(*session, WindowPlace(WorkspaceSection::processes), close);
    head.resize(700, 46);
    head.show();
    EXPECT_EQ(head.background(), ProjectPalette().background);
    EXPECT_EQ(head.height(), 46);
    EXPECT_EQ(close->parentWidget(), &head) << "the window's own controls stand at its trailing end";

    EXPECT_NE(head.findChild<WindowTrail *>(), nullptr);
}

} // namespace
} // namespace quorl
