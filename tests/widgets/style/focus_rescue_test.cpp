#include "widgets/style/focus_rescue.h"

#include "support/user_input.h"
#include "widgets/layout/layout_emptying.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A window with a field above a list of rows, each row a part of two
// buttons, and a field below; the list is drawn anew the ways the views
// draw theirs, with nothing done for the focus by the view.
class FocusRescueTest : public ::testing::Test {
public:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(above);
        column->addWidget(list);
        column->addWidget(below);
        new QVBoxLayout(list);
        fill();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    }

    static QWidget *makeRow(int at)
    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->addWidget(new QPushButton(QStringLiteral("Open %1").arg(at)));
        line->addWidget(new QPushButton(QStringLiteral("Remove %1").arg(at)));
        return row;
    }

    void fill(int rows = 3)
    {
        for (int at = 0; at < rows; ++at)
            list->layout()->addWidget(makeRow(at));
    }

    QPushButton *button(int row, int at) const
    {
        QLayoutItem *item = list->layout()->itemAt(row);
        if (!item || !item->widget())
            return nullptr;
        return qobject_cast<QPushButton *>(item->widget()->layout()->itemAt(at)->widget());
    }

    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }


    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *above = new QLineEdit;
    QWidget *list = new QWidget;
    QLineEdit *below = new QLineEdit;
};

// The focus on the second row's Remove: wherever the rows are drawn anew,
// the control standing in its place takes it, whether the rows went at
// once, a turn later, one by one or outright, or the part around them was
// hidden and another made in its place.
TEST_F(FocusRescueTest, TheControlStandingInTheFocusedOnesPlaceTakesTheFocus)
{
    struct Case {
        const char *name;
        std::function<void(FocusRescueTest &)> redraw;
    };
    const Case cases[] = {
        {"emptied at once", [](FocusRescueTest &test) {
             emptyLayout(*test.list->layout());
             test.fill();
         }},
        {"emptied a turn later", [](FocusRescueTest &test) {
             emptyLayoutLater(*test.list->layout());
             test.fill();
         }},
        {"its row replaced", [](FocusRescueTest &test) {
             auto &layout = static_cast<QBoxLayout &>(*test.list->layout());
             replaceInLayoutLater(layout, layout.itemAt(1)->widget(), makeRow(1));
         }},
        {"deleted outright by the view", [](FocusRescueTest &test) {
             for (QWidget *row : test.list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                 delete row;
             test.fill();
         }},
        {"rows hidden, new ones put after them", [](FocusRescueTest &test) {
             for (QWidget *row : test.list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                 row->hide();
             test.fill();
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        emptyLayout(*list->layout());
        fill();
        settle();
        button(1, 1)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button(1, 1)->hasFocus());
        test.redraw(*this);
        settle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(qobject_cast<QPushButton *>(focused)->text().toStdString(), "Remove 1");
        EXPECT_TRUE(focused->isVisible());
        EXPECT_EQ(focused->focusWidget(), focused);
    }
}

// Where the part holds fewer controls now, its last takes the focus; where
// it holds none, the control now standing in its place in the nearest part
// around it that holds one (the field below, come up into its place);
// where the view (or a closing peek) placed the focus itself, that stands.
TEST_F(FocusRescueTest, FewerControlsNoneOrAFocusPlacedMeanwhile)
{
    button(2, 1)->setFocus(Qt::TabFocusReason);
    emptyLayout(*list->layout());
    fill(1);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), button(0, 1));

    emptyLayout(*list->layout());
    settle();
    EXPECT_EQ(QApplication::focusWidget(), below);

    fill();
    settle();
    button(0, 0)->setFocus(Qt::TabFocusReason);
    emptyLayout(*list->layout());
    fill();
    below->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), below);
}

// A press that disables its own control and those after it while its work
// runs (the last row and the field below) would have Qt hand the focus on
// along the window, past each control as it is disabled, round to the
// window's first: it goes to the control now standing in the pressed one's
// place in the nearest part that holds one, the row above's last. A focus
// the view gives meanwhile stands.
TEST_F(FocusRescueTest, AControlDisabledByItsOwnPressLeavesTheFocusWhereItStood)
{
    QWidget *given = nullptr;
    QObject::connect(button(2, 0), &QPushButton::clicked, window.get(), [this, &given] {
        button(2, 0)->setEnabled(false);
        button(2, 1)->setEnabled(false);
        below->setEnabled(false);
        if (given)
            given->setFocus(Qt::OtherFocusReason);
    });
    for (QWidget *placed : {static_cast<QWidget *>(nullptr), static_cast<QWidget *>(button(0, 0))}) {
        SCOPED_TRACE(placed ? "the view gives the focus itself" : "the view does nothing for it");
        for (QWidget *control : std::initializer_list<QWidget *>{button(2, 0), button(2, 1), below})
            control->setEnabled(true);
        given = placed;
        button(2, 0)->setFocus(Qt::TabFocusReason);
        testing::keyClick(button(2, 0), Qt::Key_Space);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), placed ? placed : button(1, 1));
    }
}

// A window that closes takes its focus with it: nothing is placed, and
// nothing of it is reached once it has gone.
TEST_F(FocusRescueTest, AClosingWindowIsLeftAlone)
{
    button(1, 0)->setFocus(Qt::TabFocusReason);
    window->hide();
    settle();
    EXPECT_FALSE(window->isVisible());
    window->show();
    button(1, 0)->setFocus(Qt::TabFocusReason);
    window.reset();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

} // namespace
} // namespace quorl
