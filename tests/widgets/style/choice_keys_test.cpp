#include "widgets/style/choice_keys.h"

#include "support/user_input.h"
#include "widgets/cards/colour_swatches.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A button, the project colour's swatches and a button after them, in
// one window, as the setup sheet shows them.
class ChoiceKeysTest : public ::testing::Test {
public:
    void make(std::optional<std::string> chosen)
    {
        auto *column = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("Before"));
        before->setObjectName(QStringLiteral("Before"));
        swatches = new ColourSwatches(std::move(chosen));
        after = new QPushButton(QStringLiteral("After"));
        after->setObjectName(QStringLiteral("After"));
        column->addWidget(before);
        column->addWidget(swatches);
        column->addWidget(after);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(testing::waitForWindowActive(window.get()));
        before->setFocus(Qt::TabFocusReason);
    }

    static std::string focused()
    {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName().toStdString() : std::string("nothing");
    }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        testing::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton *before = nullptr;
    ColourSwatches *swatches = nullptr;
    QPushButton *after = nullptr;
};

TEST_F(ChoiceKeysTest, TheRowIsOneTabStopAtItsChoice)
{
    struct Case {
        std::optional<std::string> chosen;
        const char *stop;
    };
    for (const Case &each : {Case{std::string("#16a34a"), "swatchGreen"}, Case{std::nullopt, "swatchNone"},
                             Case{std::string("#abcdef"), "swatchNone"}}) {
        SCOPED_TRACE(each.stop);
        window = std::make_unique<QWidget>();
        make(each.chosen);
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), each.stop);
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), "After");
        press(Qt::Key_Backtab);
        EXPECT_EQ(focused(), each.stop);
        press(Qt::Key_Backtab);
        EXPECT_EQ(focused(), "Before");
    }
}

TEST_F(ChoiceKeysTest, ArrowsMoveInsideTheRowAndChooseAsAPressWould)
{
    make(std::string("#2563eb"));
    std::vector<std::optional<std::string>> chosen;
    QObject::connect(swatches, &ColourSwatches::chosen, swatches,
                     [&chosen](const std::optional<std::string> &value) { chosen.push_back(value); });
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "swatchBlue");
    struct Step {
        Qt::Key key;
        const char *lands;
    };
    // From Blue on to Indigo and back, back to None, and on from the row's
    // first goes nowhere.
    for (const Step &step : {Step{Qt::Key_Right, "swatchIndigo"}, Step{Qt::Key_Down, "swatchPurple"},
                             Step{Qt::Key_Left, "swatchIndigo"}, Step{Qt::Key_Up, "swatchBlue"},
                             Step{Qt::Key_Left, "swatchNone"}, Step{Qt::Key_Left, "swatchNone"}}) {
        press(step.key);
        EXPECT_EQ(focused(), step.lands);
    }
    EXPECT_EQ(chosen, (std::vector<std::optional<std::string>>{std::string("#4f46e5"), std::string("#7c3aed"),
                                                                std::string("#4f46e5"), std::string("#2563eb"),
                                                                std::nullopt}));
    EXPECT_EQ(swatches->selection(), std::nullopt);
    // The choice made by the keys is the row's stop now.
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "swatchNone");
}

} // namespace
} // namespace quorl
