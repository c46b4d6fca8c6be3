#include "widgets/style/focus_place.h"

#include "support/user_input.h"
#include "support/views/focus_ring_shown.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/focus_ring.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A window with a field and a part of three buttons below it, which is
// drawn anew as the pages and pop-outs draw theirs: its buttons emptied out
// of its layout and made again in the same order.
class FocusPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(part);
        new QHBoxLayout(part);
        fill();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(testing::waitForWindowActive(&window));
    }

    void fill()
    {
        for (const char *text : {"Run now", "Edit", "Retire"})
            part->layout()->addWidget(new QPushButton(QString::fromLatin1(text)));
    }

    QPushButton *button(int at) const
    {
        return qobject_cast<QPushButton *>(part->layout()->itemAt(at)->widget());
    }

    // Draws the part anew, keeping the focus at its place.
    void redraw(const std::function<void(QLayout &)> &empty)
    {
        const std::optional<FocusPlace> focused = focusedPlace(*part);
        empty(*part->layout());
        fill();
        if (focused)
            focusAtPlace(*part, *focused);
    }

    FocusRing ring;
    QWidget window;
    QLineEdit *field = new QLineEdit;
    QWidget *part = new QWidget;
};

// The control standing where the focused one stood takes the focus as that
// one had it: without a ring where a click had put it there, whose ring
// would show where the person had only clicked, and with one where the
// keyboard had, which shows where the keyboard now is.
TEST_F(FocusPlaceTest, TheControlInTheFocusedOnesPlaceIsRingedOnlyWhereTheKeyboardHadPutTheFocus)
{
    struct Placing {
        const char *name;
        std::function<void(QPushButton &)> place;
        bool ringed;
    };
    const Placing placings[] = {
        {"a click", [](QPushButton &edit) { testing::mouseClick(&edit, Qt::LeftButton); }, false},
        {"Tab",
         [this](QPushButton &) {
             field->setFocus(Qt::TabFocusReason);
             testing::keyClick(field, Qt::Key_Tab);
             testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         },
         true},
        {"Shift+Tab from the next",
         [this](QPushButton &) {
             button(2)->setFocus(Qt::TabFocusReason);
             testing::keyClick(button(2), Qt::Key_Backtab, Qt::ShiftModifier);
         },
         true},
    };
    struct Emptying {
        const char *name;
        std::function<void(QLayout &)> empty;
    };
    const Emptying emptyings[] = {
        {"deleted at once", [](QLayout &layout) { emptyLayout(layout); }},
        {"hidden and deleted later", [](QLayout &layout) { emptyLayoutLater(layout); }},
    };
    for (const Placing &placing : placings)
        for (const Emptying &emptying : emptyings) {
            SCOPED_TRACE(std::string(placing.name) + ", " + emptying.name);
            placing.place(*button(1));
            ASSERT_EQ(QApplication::focusWidget(), button(1));
            ASSERT_EQ(ring.ringed() == button(1), placing.ringed);
            redraw(emptying.empty);
            // Drawn anew a second time, as a run's writes read the record
            // again after the click's own change.
            redraw(emptying.empty);
            QApplication::processEvents();
            QPushButton *edit = button(1);
            ASSERT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(ring.ringed() == edit, placing.ringed);
            EXPECT_EQ(testing::paintsFocusRing(*edit), placing.ringed);
            // The keyboard moving on rings where it goes, whichever way the
            // focus came.
            testing::keyClick(edit, Qt::Key_Tab);
            EXPECT_EQ(ring.ringed(), button(2));
        }
}

// Where the focus stood outside the part, drawing it anew leaves the focus
// there, and the redraw runs once whether there was a place to keep or not.
TEST_F(FocusPlaceTest, ARedrawKeepingTheFocusRunsOnceAndGivesNoneWhereNoneStoodInThePart)
{
    // The button the focus stands on before the redraw and after it; none
    // for the field.
    struct Case {
        const char *name;
        std::optional<int> focused;
    };
    const Case cases[] = {{"on the field above", std::nullopt}, {"on the part's second", 1}};
    const auto control = [this](std::optional<int> at) -> QWidget * {
        return at ? static_cast<QWidget *>(button(*at)) : field;
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        control(each.focused)->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control(each.focused));
        int runs = 0;
        redrawKeepingFocus(*part, [&] {
            ++runs;
            emptyLayoutLater(*part->layout());
            fill();
        });
        QApplication::processEvents();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(QApplication::focusWidget(), control(each.focused));
    }
}

// A part put in the place of another takes the focus at the place it had
// in the old one; there is none to take where there was no old part, or
// where the focus stood outside it, and none to give where no new part
// came.
TEST_F(FocusPlaceTest, AReplacedPartGivesTheFocusAtItsPlaceToTheOneThatReplacesIt)
{
    struct Case {
        const char *name;
        bool hadOld;
        bool focusInOld;
        bool makesNew;
    };
    const Case cases[] = {
        {"replaced with the focus in it", true, true, true},
        {"replaced with the focus on the field", true, false, true},
        {"made where there was none", false, true, true},
        {"taken away", true, true, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget *focused = each.focusInOld ? button(2) : static_cast<QWidget *>(field);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focused);
        QWidget *old = part;
        int runs = 0;
        replaceKeepingFocus(each.hadOld ? old : nullptr, [&]() -> QWidget * {
            ++runs;
            auto *fresh = new QWidget;
            new QHBoxLayout(fresh);
            delete window.layout()->replaceWidget(old, fresh);
            old->hide();
            old->deleteLater();
            part = fresh;
            fill();
            return each.makesNew ? fresh : nullptr;
        });
        // What the replacement itself gives, before the application's
        // rescue places a focus it gave none of.
        QWidget *given = QApplication::focusWidget();
        QApplication::processEvents();
        EXPECT_EQ(runs, 1);
        QWidget *now = QApplication::focusWidget();
        if (!each.focusInOld)
            EXPECT_EQ(now, field);
        else if (each.hadOld && each.makesNew)
            EXPECT_EQ(now, button(2));
        else
            EXPECT_FALSE(given && part->isAncestorOf(given));
    }
}

} // namespace
} // namespace quorl
