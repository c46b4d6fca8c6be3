#include "app/app_model_fixture.h"
#include "app/model/app_shared.h"
#include "lifecycle/models/work_route.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QUuid routedStory = QUuid::fromString(QLatin1String("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));
const QUuid routedEpic = QUuid::fromString(QLatin1String("7d3c1b0e-2f4a-4c9e-8a51-0b6f9e2d4c13"));

// A page that takes the story requests it sees: on each announcement, and
// when it is shown.
struct StoriesPageStandIn {
    std::vector<QUuid> opened;
    void take()
    {
        WorkRoute &route = WorkRoute::shared();
        if (!route.story())
            return;
        opened.push_back(*route.story());
        route.setStory(std::nullopt);
    }
};

class WorkRouteTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override
    {
        root = makeRoot(false);
        session = root->openSession(makeProject("shop"));
        ASSERT_TRUE(session);
    }
    void TearDown() override
    {
        // The route outlives every test; leave it as the next one expects.
        WorkRoute &route = WorkRoute::shared();
        route.setEpic(std::nullopt);
        route.setStory(std::nullopt);
        route.setItem(std::nullopt);
        route.setItemSection(std::nullopt);
        route.setProjectManager(std::nullopt);
        root->shared().dirtyGovernanceEditors.clear();
    }

    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
};

TEST_F(WorkRouteTest, OpensAStoryOnTheStoriesPageOrWithinItsEpic)
{
    WorkRoute &route = WorkRoute::shared();
    route.open(routedStory, std::nullopt, *session);
    EXPECT_EQ(route.story(), routedStory);
    EXPECT_FALSE(route.epic());
    EXPECT_EQ(session->section(), WorkspaceSection::stories);

    route.setStory(std::nullopt);
    route.open(routedStory, routedEpic, *session);
    EXPECT_FALSE(route.story());
    EXPECT_EQ(route.epic(), (EpicRoute{routedEpic, EpicSection::storySection(routedStory)}));
    EXPECT_EQ(session->section(), WorkspaceSection::epics);
    EXPECT_FALSE(route.item());
    EXPECT_FALSE(route.projectManager());
}

TEST_F(WorkRouteTest, IsTakenOnceAndWaitsWhileTheSwitchIsRefused)
{
    WorkRoute &route = WorkRoute::shared();
    StoriesPageStandIn first;
    StoriesPageStandIn second;
    const QMetaObject::Connection firstWatch =
        QObject::connect(&route, &WorkRoute::storyChanged, [&] { first.take(); });
    route.open(routedStory, std::nullopt, *session);
    QObject::disconnect(firstWatch);
    second.take();
    EXPECT_EQ(first.opened, std::vector<QUuid>{routedStory});
    EXPECT_TRUE(second.opened.empty());
    EXPECT_FALSE(route.story());

    // Refused while an edit is unsaved: the request waits for the page.
    session->navigate(WorkspaceSection::home);
    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    route.open(routedStory, std::nullopt, *session);
    EXPECT_EQ(session->section(), WorkspaceSection::home);
    EXPECT_TRUE(session->issue());
    EXPECT_EQ(route.story(), routedStory);
    root->shared().dirtyGovernanceEditors.clear();
    session->navigate(WorkspaceSection::stories);
    second.take();
    EXPECT_EQ(second.opened, std::vector<QUuid>{routedStory});
    EXPECT_FALSE(route.story());
}

} // namespace
} // namespace quorl
