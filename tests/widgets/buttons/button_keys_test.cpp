#include "widgets/buttons/button_looks.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace quorl {
namespace {

// The focused button of the kit is pressed with Return and the keypad's
// Enter as with Space, as on the desktop, in an ordinary window; a dialog
// keeps its own rule, where Return presses the focused button once.
TEST(ButtonKeys, ReturnPressesTheFocusedButton)
{
    struct Case {
        const char *name;
        bool dialog;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const Case cases[] = {
        {"Return in a window", false, Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter in a window", false, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space in a window", false, Qt::Key_Space, Qt::NoModifier, 1},
        {"Ctrl+Return in a window", false, Qt::Key_Return, Qt::ControlModifier, 0},
        {"Return in a dialog", true, Qt::Key_Return, Qt::NoModifier, 1},
    };
    for (const Case &press : cases) {
        SCOPED_TRACE(press.name);
        std::unique_ptr<QWidget> window = press.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        auto *start = new QPushButton(QStringLiteral("Start discussion"));
        (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*start);
        auto *other = new QPushButton(QStringLiteral("Run"));
        (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*other);
        column->addWidget(start);
        column->addWidget(other);
        int clicks = 0;
        int others = 0;
        QObject::connect(start, &QPushButton::clicked, [&clicks] { ++clicks; });
        QObject::connect(other, &QPushButton::clicked, [&others] { ++others; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        start->setFocus();
        QTest::keyClick(start, press.key, press.modifiers);
        EXPECT_EQ(clicks, press.clicks);
        EXPECT_EQ(others, 0);
    }
}

} // namespace
} // namespace quorl
