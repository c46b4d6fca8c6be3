#include "widgets/style/assistive_roles.h"

#include "support/user_input.h"
#include "support/views/assistive_events.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A painted tab or row runs on the keys that run a focused control: Return,
// Enter (which the keypad marks as its own) and Space; held with another
// modifier, or any other key, the key goes on to the control. A push
// button outside a dialog takes no Return of its own.
TEST(AssistiveRoles, PaintedTabsAndRowsRunOnReturnEnterAndSpace)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool runs;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, true},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
        {"a letter", Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Case &test : cases) {
        QWidget list;
        auto *tab = new QPushButton(QStringLiteral("Tests"), &list);
        auto *row = new QWidget(&list);
        announceAsTab(*tab);
        int tabPresses = 0;
        int rowRuns = 0;
        QObject::connect(tab, &QPushButton::clicked, &list, [&tabPresses] { ++tabPresses; });
        announceAsRow(*row, QStringLiteral("pays by card"), [&rowRuns] { ++rowRuns; });
        list.show();
        testing::keyClick(tab, test.key, test.modifiers);
        testing::keyClick(row, test.key, test.modifiers);
        EXPECT_EQ(tabPresses, test.runs ? 1 : 0) << test.name << " on a tab";
        EXPECT_EQ(rowRuns, test.runs ? 1 : 0) << test.name << " on a row";
    }
}

// A page switch tells a screen reader's bridge that the tab chosen is now
// selected and the one left is not, as events the bridge reads the
// selection from; a checked state would say nothing, as tabs are never
// checked.
TEST(AssistiveRoles, APageSwitchTellsTheChosenTabSelectedAndTheOneLeftNot)
{
    QWidget list;
    auto *column = new QVBoxLayout(&list);
    QButtonGroup group;
    std::vector<QPushButton *> tabs;
    for (const char *name : {"Planning", "Tests", "Releases"}) {
        // Announced before its text is set, as a tab's constructor does.
        auto *tab = new QPushButton(&list);
        announceAsTab(*tab);
        tab->setText(QLatin1String(name));
        tab->setCheckable(true);
        group.addButton(tab);
        column->addWidget(tab);
        tabs.push_back(tab);
    }
    tabs[0]->setChecked(true);
    list.show();
    testing::AssistiveEvents events;
    testing::keyClick(tabs[1], Qt::Key_Space);
    const auto toldOf = [&events](const QObject *tab, QAccessible::Event type) {
        std::vector<bool> selected;
        for (const testing::AssistiveEvents::Told &told : events.told())
            if (told.object == tab && told.type == type)
                selected.push_back(told.state.selected);
        return selected;
    };
    EXPECT_EQ(toldOf(tabs[1], QAccessible::SelectionAdd), std::vector<bool>{true});
    EXPECT_EQ(toldOf(tabs[0], QAccessible::SelectionRemove), std::vector<bool>{false});
    EXPECT_TRUE(toldOf(tabs[2], QAccessible::SelectionAdd).empty());
    EXPECT_TRUE(toldOf(tabs[2], QAccessible::SelectionRemove).empty());
    // A tab pressed again while chosen tells nothing new.
    events.clear();
    testing::keyClick(tabs[1], Qt::Key_Space);
    EXPECT_TRUE(toldOf(tabs[1], QAccessible::SelectionAdd).empty());
}

// What a screen reader reads of each kind of control, asked the way it
// asks: a plain part first asked while it stood alone and then placed in a
// window reads as the same part placed from the start (never as a frame),
// a window alone as a frame, a toggle as a button pressed while it is on,
// a tab as selected while its page is shown.
TEST(AssistiveRoles, EachControlReadsAsWhatItIsWhenAndWhereverFirstAsked)
{
    announceWindowsAsFrames();
    struct Read {
        QAccessible::Role role;
        bool pressed;
        bool selected;
        bool checked;
    };
    const auto read = [](QWidget &widget) {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(&widget);
        return Read{interface->role(), bool(interface->state().pressed), bool(interface->state().selected),
                    bool(interface->state().checked)};
    };
    QWidget window;
    new QVBoxLayout(&window);
    const auto placed = [&window](QWidget *part) {
        window.layout()->addWidget(part);
        return part;
    };
    QWidget *placedPlain = placed(new QWidget);
    QWidget *placedFrame = placed(new QFrame);
    // Asked once while it stands alone, then placed.
    const auto askedAlone = [&placed](QWidget *part) {
        QAccessible::queryAccessibleInterface(part)->role();
        return placed(part);
    };
    // Announced first thing, as the kit's controls are.
    const auto toggle = [&placed](bool on) {
        auto *button = new QPushButton;
        announceAsToggle(*button);
        button->setText(QStringLiteral("Files"));
        button->setCheckable(true);
        button->setChecked(on);
        return placed(button);
    };
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
        std::function<Read()> expected;
    };
    const Case cases[] = {
        {"a window alone", [] { return new QWidget; },
         [] { return Read{QAccessible::Window, false, false, false}; }},
        {"a part first asked alone, then placed", [&] { return askedAlone(new QWidget); },
         [&] { return read(*placedPlain); }},
        {"a framed part first asked alone, then placed", [&] { return askedAlone(new QFrame); },
         [&] { return read(*placedFrame); }},
        {"a toggle that is on", [&] { return toggle(true); },
         [] { return Read{QAccessible::Button, true, false, true}; }},
        {"a toggle that is off", [&] { return toggle(false); },
         [] { return Read{QAccessible::Button, false, false, false}; }},
        {"the tab of the page shown",
         [&] {
             auto *tab = new QPushButton(&window);
             announceAsTab(*tab);
             tab->setText(QStringLiteral("Tests"));
             tab->setCheckable(true);
             tab->setChecked(true);
             return tab;
         },
         [] { return Read{QAccessible::PageTab, false, true, false}; }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<QWidget> alone;
        QWidget *widget = test.make();
        if (!widget->parentWidget())
            alone.reset(widget);
        const Read got = read(*widget);
        const Read expected = test.expected();
        EXPECT_EQ(got.role, expected.role);
        EXPECT_EQ(got.pressed, expected.pressed);
        EXPECT_EQ(got.selected, expected.selected);
        EXPECT_EQ(got.checked, expected.checked);
    }
    EXPECT_NE(read(*placedPlain).role, QAccessible::Window);
}

// A popover shown is one of the application's windows to a screen reader,
// with what it shows inside it, and goes once hidden; a menu is told the
// way Qt tells it.
TEST(AssistiveRoles, APopoverShownIsAWindowOfTheApplicationWithWhatItShows)
{
    announceWindowsAsFrames();
    QWidget owner;
    owner.show();
    auto *popover = new QFrame(&owner, Qt::Popup);
    auto *create = new QPushButton(QStringLiteral("Create"));
    (new QVBoxLayout(popover))->addWidget(create);
    QMenu menu(&owner);
    menu.addAction(QStringLiteral("Open"));
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    const auto windowAt = [application](const QObject *window) {
        for (int index = 0; index < application->childCount(); ++index)
            if (application->child(index)->object() == window)
                return index;
        return -1;
    };
    EXPECT_EQ(windowAt(popover), -1);
    popover->show();
    menu.popup(QPoint(0, 0));
    const int at = windowAt(popover);
    ASSERT_GE(at, 0);
    EXPECT_EQ(application->indexOfChild(QAccessible::queryAccessibleInterface(popover)), at);
    EXPECT_EQ(windowAt(&menu), -1);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(popover);
    ASSERT_EQ(read->childCount(), 1);
    EXPECT_EQ(read->child(0)->object(), create);
    EXPECT_EQ(read->child(0)->text(QAccessible::Name), QStringLiteral("Create"));
    menu.hide();
    popover->hide();
    EXPECT_EQ(windowAt(popover), -1);
}

} // namespace
} // namespace quorl
