#include "app/model/app_model.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/windows/item/item_brief.h"
#include "lifecycle/windows/item/item_window.h"
#include "record/operations/planning_operations.h"
#include "record/project_store.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/style/assistive_roles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorl {
namespace {

// What a screen reader reads of the item window and of its brief's
// controls, through the accessible interfaces assistive technology asks.
class ItemWindowReadingTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    QSettings defaults{QString::fromStdString((projectRoot / "defaults.conf").string()), QSettings::IniFormat};

    void SetUp() override
    {
        announceWindowsAsFrames();
        model.pageActions = std::make_shared<RecordOnlyActions>(store);
    }
};

TEST_F(ItemWindowReadingTest, TheWindowItsSectionHeadersAndItsSettingsReadAsWhatTheyAre)
{
    const Item item = addItem("Login page");
    testing::runTask(store->perform([id = item.id](StoreSession &session) {
        return setPlanning(session, id, ItemShape::epic, PrototypeWish::required);
    }));
    ItemWindow window(model, store, item.id, ItemWindow::Hooks{[] {}, nullptr, &defaults});
    window.resize(1190, 1037);
    window.show();
    ASSERT_TRUE(testing::waitUntil([&] { return window.detail() || window.error(); }));
    ASSERT_NE(window.brief(), nullptr);

    const auto named = [&](const char *name) { return window.findChild<QWidget *>(QLatin1String(name)); };
    const auto header = [&](ItemSection section) -> QWidget * {
        QWidget *frame = window.brief()->findChild<QWidget *>(QString::fromUtf8(rawValue(section)));
        return frame ? frame->findChild<QAbstractButton *>(QStringLiteral("sectionHeader")) : nullptr;
    };
    struct Case {
        const char *what;
        std::function<QWidget *()> find;
        QAccessible::Role role;
        QString name;
        // The value a setting reads; none where the control has none.
        QString value;
        // Whether a section header reads as expanded.
        bool expanded;
    };
    const Case cases[] = {
        {"the window", [&] { return static_cast<QWidget *>(&window); }, QAccessible::Window, {}, {}, false},
        {"the settings header", [&] { return header(ItemSection::settings); }, QAccessible::Button,
         QStringLiteral("Settings"), {}, true},
        {"the description header", [&] { return header(ItemSection::description); }, QAccessible::Button,
         QStringLiteral("Description"), {}, true},
        {"the priority", [&] { return named("priorityChoice"); }, QAccessible::ComboBox, QStringLiteral("Priority"),
         QStringLiteral("Normal"), false},
        {"the shape", [&] { return named("becomesChoice"); }, QAccessible::ComboBox, QStringLiteral("Becomes"),
         QStringLiteral("An epic"), false},
        {"the prototype", [&] { return named("prototypeChoice"); }, QAccessible::ComboBox, QStringLiteral("Prototype"),
         QStringLiteral("Required"), false},
    };
    for (const Case &test : cases) {
        QWidget *control = test.find();
        ASSERT_NE(control, nullptr) << test.what;
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(read, nullptr) << test.what;
        EXPECT_EQ(read->role(), test.role) << test.what;
        if (!test.name.isEmpty())
            EXPECT_EQ(read->text(QAccessible::Name), test.name) << test.what;
        EXPECT_EQ(read->text(QAccessible::Value), test.value) << test.what;
        const QAccessible::State state = read->state();
        EXPECT_FALSE(state.checkable) << test.what << " reads as a check box";
        if (test.role == QAccessible::Button) {
            EXPECT_TRUE(state.expandable) << test.what;
            EXPECT_EQ(bool(state.expanded), test.expanded) << test.what;
        }
    }
}

// A section header folded reads as collapsed, and opened again as expanded.
TEST_F(ItemWindowReadingTest, ASectionHeaderReadsAsCollapsedOnceFolded)
{
    ItemWindow window(model, store, addItem("Login page").id, ItemWindow::Hooks{[] {}, nullptr, &defaults});
    window.resize(1190, 1037);
    window.show();
    ASSERT_TRUE(testing::waitUntil([&] { return window.detail() || window.error(); }));
    QWidget *frame = window.brief()->findChild<QWidget *>(QString::fromUtf8(rawValue(ItemSection::settings)));
    ASSERT_NE(frame, nullptr);
    auto *header = frame->findChild<QAbstractButton *>(QStringLiteral("sectionHeader"));
    ASSERT_NE(header, nullptr);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(header);
    for (const bool expanded : {false, true}) {
        header->click();
        EXPECT_EQ(bool(read->state().expanded), expanded);
        EXPECT_EQ(bool(read->state().collapsed), !expanded);
    }
}

} // namespace
} // namespace quorl
