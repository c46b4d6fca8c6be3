#include "app/model/app_model.h"
#include "platform/views/focused_values.h"
#include "platform/views/project_manager_action.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

FocusedValues publishing(AppModel *session)
{
    FocusedValues values;
    values.projectSession = session;
    return values;
}

// A project window: a content view that publishes its session.
std::unique_ptr<QWidget> projectWindow(AppModel &session)
{
    auto window = std::make_unique<QWidget>();
    auto *content = new QWidget(window.get());
    new QVBoxLayout(window.get());
    window->layout()->addWidget(content);
    publishFocusedValues(content, publishing(&session));
    window->show();
    return window;
}

class FocusedValuesTest : public ViewFixture {
protected:
    AppModelFixture otherApp;
    std::unique_ptr<AppModel> other = otherApp.makeRoot(false);
};

TEST_F(FocusedValuesTest, TheReaderSeesTheActiveWindowsValues)
{
    FocusedValueTracker tracker;
    QSignalSpy changes(&tracker, &FocusedValueTracker::changed);
    const auto first = projectWindow(root());
    const auto second = projectWindow(*other);
    for (const auto &[window, session] : {std::pair{first.get(), &root()}, std::pair{second.get(), other.get()}}) {
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
        EXPECT_EQ(tracker.current().projectSession, session);
    }
    EXPECT_GE(changes.count(), 2);
}

TEST_F(FocusedValuesTest, NothingIsFocusedWithoutAWindowOrWhenItPublishesNothing)
{
    FocusedValueTracker tracker;
    {
        const auto window = projectWindow(root());
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    }
    ASSERT_TRUE(waitUntil([] { return !QApplication::activeWindow(); }));
    EXPECT_EQ(tracker.current().projectSession, nullptr);

    QWidget plain;
    plain.show();
    plain.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &plain; }));
    const FocusedValues values = tracker.current();
    EXPECT_EQ(values.projectSession, nullptr);
    EXPECT_EQ(values.transcriptViewport, nullptr);
    EXPECT_FALSE(values.conversationCommands);
}

TEST_F(FocusedValuesTest, AValueLeavesWithTheViewThatPublishedIt)
{
    QWidget window;
    auto *content = new QWidget(&window);
    publishFocusedValues(content, publishing(&root()));
    publishFocusedValues(content, publishing(other.get()));
    EXPECT_EQ(focusedValuesOf(&window).projectSession, other.get());
    delete content;
    EXPECT_EQ(focusedValuesOf(&window).projectSession, nullptr);
}

TEST(ProjectManagerAction, AViewFindsItsNearestHostOrTheDefault)
{
    QWidget outer;
    auto *inner = new QWidget(&outer);
    auto *view = new QWidget(inner);
    std::vector<std::string> asked;
    const ProjectManagerAction fallback = askProjectManager(view);
    fallback.run(std::string("ignored"));
    EXPECT_FALSE(fallback.stage);

    setProjectManagerAction(&outer, {[&asked](const std::optional<std::string> &) { asked.push_back("outer"); }, {}});
    setProjectManagerAction(inner, {[&asked](const std::optional<std::string> &request) {
                                        asked.push_back("inner " + request.value_or(""));
                                    },
                                    [&asked](const std::optional<SetupPart> &) { asked.push_back("stage"); }});
    const ProjectManagerAction found = askProjectManager(view);
    found.run(std::string("plan"));
    ASSERT_TRUE(found.stage);
    found.stage(SetupPart::readme);
    askProjectManager(&outer).run(std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::string>{"inner plan", "stage", "outer"}));
}

} // namespace
} // namespace quorl::testing
