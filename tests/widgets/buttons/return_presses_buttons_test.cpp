#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/return_presses_buttons.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace quorl {
namespace {

// The focused button is pressed with Return and the keypad's Enter as with
// Space, as on the desktop, in an ordinary window, whether it has a look of
// the kit or none (the terminal's "Open Shared View" took only Space); in a
// dialog too, where Qt pressed the dialog's default button, or nothing, for
// a focused button that is not pressed by Return of itself (a sheet's Create
// and Cancel, whose Return belongs to its fields).
TEST(ReturnPressesButtons, ReturnPressesTheFocusedButton)
{
    const ReturnPressesButtons returnPresses;
    struct Case {
        const char *name;
        bool dialog;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
        bool otherIsTheDefault = false;
    };
    const Case cases[] = {
        {"Return in a window", false, Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter in a window", false, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space in a window", false, Qt::Key_Space, Qt::NoModifier, 1},
        {"Ctrl+Return in a window", false, Qt::Key_Return, Qt::ControlModifier, 0},
        {"Return in a dialog", true, Qt::Key_Return, Qt::NoModifier, 1},
        {"Return in a dialog on a button not its default", true, Qt::Key_Return, Qt::NoModifier, 1, true},
        {"Enter in a dialog on a button not its default", true, Qt::Key_Enter, Qt::KeypadModifier, 1, true},
    };
    for (const bool kitLook : {true, false}) {
        for (const Case &press : cases) {
            SCOPED_TRACE(press.name);
            SCOPED_TRACE(kitLook ? "a look of the kit" : "Qt's own look");
            std::unique_ptr<QWidget> window = press.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
            auto *column = new QVBoxLayout(window.get());
            auto *start = new QPushButton(QStringLiteral("Start discussion"));
            auto *other = new QPushButton(QStringLiteral("Run"));
            if (kitLook) {
                (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*start);
                (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*other);
            }
            column->addWidget(start);
            column->addWidget(other);
            if (press.otherIsTheDefault) {
                start->setAutoDefault(false);
                other->setAutoDefault(false);
                other->setDefault(true);
            }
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
    // A card drawn as a button of its own is pressed as a push button is; a
    // choice is not, and its form keeps Return (a sheet adds what it holds).
    QWidget form;
    auto *card = new QToolButton(&form);
    auto *choice = new QPushButton(QStringLiteral("A story"), &form);
    choice->setCheckable(true);
    int cardClicks = 0;
    int choiceClicks = 0;
    QObject::connect(card, &QToolButton::clicked, [&cardClicks] { ++cardClicks; });
    QObject::connect(choice, &QPushButton::clicked, [&choiceClicks] { ++choiceClicks; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    choice->setFocus();
    QTest::keyClick(choice, Qt::Key_Return);
    EXPECT_EQ(cardClicks, 1);
    EXPECT_EQ(choiceClicks, 0);
    EXPECT_FALSE(choice->isChecked());

    // A held key presses the button once, as Space does.
    QWidget window;
    auto *held = new QPushButton(QStringLiteral("Run"), &window);
    int clicks = 0;
    QObject::connect(held, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    held->setFocus();
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(held, &repeated);
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace quorl
