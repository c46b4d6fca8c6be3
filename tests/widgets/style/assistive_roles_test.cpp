#include "widgets/style/assistive_roles.h"

#include "support/user_input.h"

#include <QPushButton>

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

} // namespace
} // namespace quorl
