#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "shell/launcher/recent_projects_view.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class Launcher : public ::testing::Test, protected testing::AppModelFixture {
protected:
    std::unique_ptr<AppModel> root = makeRoot(false, false);

    void list(const std::vector<std::string> &paths)
    {
        testing::replaceRecentProjects(*root, recentProjectEntries(paths));
    }
    // Lets the refresh asked for on showing, and the redraw after it, land.
    void settle()
    {
        testing::runTask(root->recentProjectsSettled());
        QCoreApplication::processEvents();
    }
    std::vector<RecentProjectRow *> rows(const RecentProjectsView &view) const
    {
        const auto found = view.findChildren<RecentProjectRow *>();
        return {found.begin(), found.end()};
    }
    QString problem(const RecentProjectsView &view) const
    {
        auto *line = view.findChild<QLabel *>(QStringLiteral("launcherProblem"));
        return line ? line->text() : QString();
    }
};

TEST_F(Launcher, AnEmptyListShowsTheWayInOnly)
{
    RecentProjectsView view(*root);
    view.resize(540, 540);
    view.show();
    settle();
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("launcherTitle")));
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("launcherSubtitle")));
    EXPECT_TRUE(view.findChild<QPushButton *>(QStringLiteral("recent-projects-open")));
    EXPECT_TRUE(view.findChild<QPushButton *>(QStringLiteral("recent-projects-create")));
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("recentHeader")));
    EXPECT_TRUE(rows(view).empty());
    EXPECT_TRUE(problem(view).isEmpty());
}

TEST_F(Launcher, ShowsTheStartUpProblemsBeforeAnyProjectWindowIsOpen)
{
    write(state / "scheduled-messages.json", "[");
    root = makeRoot(false, false);
    RecentProjectsView view(*root);
    view.resize(540, 640);
    view.show();
    settle();
    EXPECT_TRUE(problem(view).startsWith(QString::fromStdString("Scheduled messages could not be loaded from "
                                                                + (state / "scheduled-messages.json").string())))
        << problem(view).toStdString();
    // A problem of the launcher's own comes first.
    root->setIssue("The folder could not be read.");
    settle();
    EXPECT_EQ(problem(view), QStringLiteral("The folder could not be read."));
}

TEST_F(Launcher, TheCreateButtonAsksForAFolderAndOpensTheNewProjectWithItsSheet)
{
    const fs::path fresh = makeFolder("fresh");
    int asked = 0;
    chooseNewProjectFolder = [&](const NewProjectFolderRequest &) {
        ++asked;
        return std::optional<fs::path>(fresh);
    };
    root = makeRoot(false, false);
    RecentProjectsView view(*root);
    view.resize(540, 640);
    view.show();
    settle();
    auto *create = view.findChild<QPushButton *>(QStringLiteral("recent-projects-create"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->accessibleName(), QStringLiteral("recent-projects-create"));
    EXPECT_EQ(create->height(), 48);
    testing::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return root->session(fresh) != nullptr; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::is_directory(fresh / ".git"));
    EXPECT_TRUE(root->session(fresh)->pendingProjectSheet());
    testing::runTask(root->session(fresh)->refreshProjectSetup());
}

TEST_F(Launcher, ListsTheFirstFiveAndMarksAMissingFolder)
{
    const fs::path shop = makeProject("shop");
    write(shop / ".quorl" / "project.json", R"({"name": "Shop", "quorl": {"colour": "#1a2b3c"}})");
    std::vector<std::string> paths{shop.string(), (home / "gone").string()};
    for (int index = 3; index <= 7; ++index)
        paths.push_back(makeProject("p" + std::to_string(index)).string());
    list(paths);
    RecentProjectsView view(*root);
    view.resize(540, 700);
    view.show();
    settle();
    const auto shown = rows(view);
    ASSERT_EQ(shown.size(), 5u);
    QStringList names;
    for (auto *row : shown)
        names.push_back(row->text());
    EXPECT_EQ(names.join(u','), QStringLiteral("Shop,gone,p3,p4,p5"));
    EXPECT_EQ(shown[0]->toolTip(), QString::fromStdString(shop.string()));
    EXPECT_EQ(shown[0]->accessibleName(), QString::fromStdString("Shop, " + shop.string()));
    EXPECT_EQ(shown[1]->accessibleName(),
              QString::fromStdString("gone, " + (home / "gone").string() + ", folder unavailable"));
    EXPECT_GT(shown[1]->sizeHint().height(), shown[0]->sizeHint().height());
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("recentHeader")));

    // A missing folder is clicked like any other; the refusal shows below.
    testing::mouseClick(shown[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(problem(view), QString::fromStdString(AppModel::folderMissing(home / "gone")));
    const auto *line = view.findChild<QLabel *>(QStringLiteral("launcherProblem"));
    EXPECT_GT(line->palette().color(QPalette::WindowText).red(), 200);

    // A recent-projects problem takes the line while it lasts.
    root->shared().setRecentProjectsIssue("Recent projects could not be saved: disk full.");
    QCoreApplication::processEvents();
    EXPECT_EQ(problem(view), QStringLiteral("Recent projects could not be saved: disk full."));
    root->shared().setRecentProjectsIssue(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(problem(view), QString::fromStdString(AppModel::folderMissing(home / "gone")));
}

TEST_F(Launcher, ShowingItRebuildsTheEntriesFromTheirFolders)
{
    const fs::path shop = makeProject("shop");
    list({shop.string()});
    ASSERT_TRUE(root->shared().recentProjects().front().available);
    fs::remove_all(shop);
    RecentProjectsView view(*root);
    view.show();
    settle();
    EXPECT_FALSE(root->shared().recentProjects().front().available);
    ASSERT_EQ(rows(view).size(), 1u);
    EXPECT_TRUE(rows(view)[0]->accessibleName().endsWith(QStringLiteral(", folder unavailable")));
}

TEST_F(Launcher, RowsHighlightUnderThePointerAndMoreWhenPressed)
{
    list({makeProject("shop").string()});
    RecentProjectsView view(*root);
    view.resize(540, 540);
    view.show();
    settle();
    RecentProjectRow *row = rows(view).at(0);
    EXPECT_EQ(row->highlight(), 0.0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_EQ(row->highlight(), 0.65);
    row->setDown(true);
    EXPECT_EQ(row->highlight(), 1.0);
    row->setDown(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_EQ(row->highlight(), 0.0);
}

TEST(LauncherLayout, TheColumnKeepsItsMarginsBetweenItsBounds)
{
    const std::pair<int, int> cases[] = {{300, 280}, {344, 280}, {400, 336}, {484, 420}, {1200, 420}};
    for (const auto &[width, column] : cases)
        EXPECT_EQ(RecentProjectsView::columnWidth(width), column) << width;
}

TEST(LauncherLayout, ASwatchIsTheColourOrAFolder)
{
    EXPECT_EQ(ProjectSwatch::colour(std::string("#1a2b3c")), QColor(26, 43, 60));
    for (const std::optional<std::string> &hex :
         {std::optional<std::string>(), std::optional<std::string>("#"), std::optional<std::string>("#12zz56"),
          std::optional<std::string>("#123456789")})
        EXPECT_EQ(ProjectSwatch::colour(hex), std::nullopt) << hex.value_or("none");
}

} // namespace
} // namespace quorl
