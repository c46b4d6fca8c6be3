#include "app/model/app_model.h"
#include "lifecycle/pages/tests/lifecycle_tests_page.h"
#include "lifecycle/pages/tests/test_forms.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "record/setup/test_scope.h"
#include "record/store_session.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "window_kit/window_trail.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

const QSize testsSceneSize(1180, 820);

// A shop's catalogue: tests of two apps and three features, some run green,
// one red and one flaky, two found by an agent and not yet approved.
struct TestsSample {
    AppModel *session = nullptr;
    std::optional<QUuid> found;
    std::optional<QUuid> approved;
};

TestsSample testsSample(ViewFixture &fixture, bool empty)
{
    TestsSample sample;
    static int drawings = 0;
    sample.session = openSceneSession(fixture.root(), fixture.app.makeProject("shop-" + std::to_string(++drawings)));
    if (!sample.session || !sample.session->record() || empty)
        return sample;
    ProjectStore &store = *sample.session->record();
    auto scope = [&store](const std::string &name, ScopeKind kind) {
        return runTask(store.perform([name, kind](StoreSession &session) {
                   return setScope(session, name, kind, {name == "Web" ? "web/**" : "admin/**"}, {});
               })).id;
    };
    const QUuid web = scope("Web", ScopeKind::app);
    const QUuid admin = scope("Admin", ScopeKind::app);
    const QUuid checkout = scope("checkout", ScopeKind::feature);
    const QUuid search = scope("search", ScopeKind::feature);
    const QUuid accounts = scope("accounts", ScopeKind::feature);
    auto test = [&store](const std::string &name, const std::string &kind, TestStatus status,
                         std::vector<QUuid> scopes, std::optional<std::int64_t> expected = std::nullopt) {
        std::optional<std::string> proves;
        if (status != TestStatus::discovered)
            proves = "that " + name + " works";
        ProjectTest made = runTask(store.insert(ProjectTest(name, kind, "npm test -- " + name, proves, status, expected,
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
        for (const QUuid &scopeID : scopes)
            runTask(store.insert(TestScope(made.id, scopeID)));
        return made;
    };
    auto ran = [&store, &fixture](const ProjectTest &made, Date at, TestResult result, std::int64_t ms,
                                  bool reran = false) {
        GateRun gate = runTask(store.insert(GateRun(GateKind::test, made.id, "abc1234", GateRequester::quorl, at,
                                                    at + std::chrono::milliseconds(ms),
                                                    result == TestResult::failed ? GateResult::red : GateResult::green)));
        runTask(store.insert(GateRunTest(gate.id, made.id, result, ms, reran)));
        (void)fixture;
    };
    const ProjectTest pay = test("pays by card", "e2e", TestStatus::approved, {web, checkout});
    ran(pay, fixture.now - 2h, TestResult::passed, 42000);
    sample.approved = pay.id;
    const ProjectTest basket = test("basket keeps items", "unit", TestStatus::approved, {web, checkout});
    ran(basket, fixture.now - 3h, TestResult::failed, 1800);
    const ProjectTest typo = test("search forgives typos", "unit", TestStatus::approved, {web, search});
    ran(typo, fixture.now - 26h, TestResult::passed, 2400, true);
    test("search ranks exact first", "unit", TestStatus::approved, {web, search}, 5000);
    const ProjectTest login = test("admin signs in", "e2e", TestStatus::approved, {admin, accounts});
    ran(login, fixture.now - 50h, TestResult::passed, 31000);
    test("home page renders", "visual", TestStatus::approved, {web});
    test("release smoke", "e2e", TestStatus::approved, {});
    sample.found = test("refund reaches the card", "e2e", TestStatus::discovered, {web, checkout}).id;
    test("password reset mail", "unit", TestStatus::discovered, {admin});
    return sample;
}

class TestsScene final : public QWidget {
public:
    TestsScene(ViewFixture &fixture, bool empty)
    {
        sample = testsSample(fixture, empty);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        if (!sample.session)
            return;
        page = new LifecycleTestsPage(*sample.session, {nullptr, &still, nullptr, nullptr, {}});
        column->addWidget(page);
        runTask(page->reload());
    }

    TestsSample sample;
    LifecycleTestsPage *page = nullptr;
    FixedMotion still{true};
};

QWidget *testsByFeature(ViewFixture &fixture)
{
    auto *scene = new TestsScene(fixture, false);
    if (!scene->page)
        return scene;
    scene->page->setGrouping(TestGrouping::feature);
    if (!scene->page->folders().empty())
        scene->page->toggle(scene->page->folders().front(), true, true);
    // The next drawing starts from the default again.
    scene->page->setGrouping(TestGrouping::app);
    scene->page->setGrouping(TestGrouping::feature);
    return scene;
}

QWidget *testsApprovePopover(ViewFixture &fixture)
{
    auto *scene = new TestsScene(fixture, false);
    if (scene->page && scene->sample.found) {
        for (const TestFolder &folder : scene->page->folders())
            if (folder.role == TestFolder::Role::discovered)
                scene->page->toggle(folder, true, false);
        for (int line = 0; line < int(scene->page->lines().size()); ++line)
            scene->page->lineRow(line);
        scene->page->setApproving(scene->sample.found);
        if (QPointer<ApproveTestForm> form = scene->page->approveForm())
            waitUntil([form] { return !form || form->loaded(); });
    }
    return scene;
}

QWidget *testsNewTestPopover(ViewFixture &fixture)
{
    auto *scene = new TestsScene(fixture, false);
    if (scene->page) {
        scene->page->setCreating(true);
        if (NewTestForm *form = scene->page->newTestForm()) {
            form->nameField().setText(QStringLiteral("refund reaches the card"));
            form->kindField().setText(QStringLiteral("e2e"));
        }
    }
    return scene;
}

QWidget *testsPopout(ViewFixture &fixture, bool found, bool editing, bool windowed)
{
    TestsSample sample = testsSample(fixture, false);
    if (!sample.session)
        return new QWidget;
    TestPopout::Hooks hooks;
    hooks.close = [] {};
    if (!windowed)
        hooks.open = [] {};
    QPointer<AppModel> model(sample.session);
    hooks.trail = [model](WindowPlace place) -> QWidget * {
        return model ? new WindowTrail(*model, std::move(place)) : nullptr;
    };
    auto *popout = new TestPopout(*sample.session, sample.session->record(), found ? *sample.found : *sample.approved,
                                  std::nullopt, windowed, std::move(hooks));
    runTask(popout->load());
    if (editing)
        popout->edit();
    return popout;
}

} // namespace

void addTestsScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("tests");
    catalog.add({area, QStringLiteral("page-by-app"), testsSceneSize,
                 [](ViewFixture &fixture) { return new TestsScene(fixture, false); }});
    catalog.add({area, QStringLiteral("page-by-feature"), testsSceneSize, testsByFeature});
    catalog.add({area, QStringLiteral("approve-popover"), testsSceneSize, testsApprovePopover});
    catalog.add({area, QStringLiteral("new-test-popover"), testsSceneSize, testsNewTestPopover});
    catalog.add({area, QStringLiteral("empty"), testsSceneSize,
                 [](ViewFixture &fixture) { return new TestsScene(fixture, true); }});
    catalog.add({area, QStringLiteral("popout-discovered"), testsSceneSize,
                 [](ViewFixture &fixture) { return testsPopout(fixture, true, false, false); }});
    catalog.add({area, QStringLiteral("popout-approved"), testsSceneSize,
                 [](ViewFixture &fixture) { return testsPopout(fixture, false, false, false); }});
    catalog.add({area, QStringLiteral("popout-editing"), testsSceneSize,
                 [](ViewFixture &fixture) { return testsPopout(fixture, false, true, false); }});
    catalog.add({area, QStringLiteral("own-window"), testsSceneSize,
                 [](ViewFixture &fixture) { return testsPopout(fixture, false, false, true); }});
}

} // namespace quorl::testing
