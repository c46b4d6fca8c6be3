#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Body = LifecycleDetailWindow::Body;

TEST(LifecycleDetailWindowBody, ComparesTheProjectFoldersInTheirStandardForm)
{
    const std::optional<fs::path> shop = fs::path("/work/shop");
    struct Case {
        const char *name;
        std::optional<fs::path> project;
        bool recordOpen;
        std::optional<std::string> issue;
        std::string target;
        Body body;
    };
    const Case cases[] = {
        {"the same folder", shop, true, std::nullopt, "/work/shop", Body::content},
        {"a trailing slash", shop, true, std::nullopt, "/work/shop/", Body::content},
        {"another spelling", shop, true, std::nullopt, "/work/./tools/../shop", Body::content},
        {"another folder", shop, true, std::nullopt, "/work/shop-two", Body::notOpen},
        {"the record failed", shop, false, std::string("The record is damaged."), "/work/shop/", Body::recordIssue},
        {"no record and no issue", shop, false, std::nullopt, "/work/shop", Body::notOpen},
        {"no project", std::nullopt, false, std::string("The record is damaged."), "/work/shop", Body::notOpen},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(LifecycleDetailWindow::body(test.project, test.recordOpen, test.issue, test.target), test.body);
    }
}

class LifecycleDetailWindowTest : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(LifecycleDetailWindowTest, ShowsItsContentForAnOpenProjectSpeltWithATrailingSlash)
{
    const fs::path project = makeProject("shop");
    auto root = makeRoot(false);
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    const QUuid item = QUuid::createUuid();
    std::vector<QUuid> made;
    LifecycleDetailWindow::Contents contents;
    contents.item = [&made](AppModel &, const LifecycleDetailTarget &target, std::function<void()>, QWidget *parent) {
        made.push_back(target.id);
        return new QLabel(QStringLiteral("Item"), parent);
    };
    SceneRegistry scenes;
    LifecycleDetailWindow window(*session, {project.string() + "/", LifecycleDetailTarget::Kind::item, item, {}},
                                 contents, &scenes);
    EXPECT_EQ(window.shown(), Body::content);
    EXPECT_EQ(made, std::vector<QUuid>{item});
    EXPECT_TRUE(askProjectManager(window.content()).stage) << "the buttons inside reach the project's host";
    EXPECT_GE(window.minimumSize().width(), 760);

    LifecycleDetailWindow elsewhere(*session, {"/elsewhere", LifecycleDetailTarget::Kind::test, item, {}}, contents,
                                    &scenes);
    EXPECT_EQ(elsewhere.shown(), Body::notOpen);
    auto *issue = qobject_cast<LifecycleRecordIssue *>(elsewhere.content());
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->text().text(), QStringLiteral("Its project is not open."));
}

} // namespace
} // namespace quorl
