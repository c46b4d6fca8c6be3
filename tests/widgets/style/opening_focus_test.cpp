#include "widgets/style/opening_focus.h"

#include "support/user_input.h"
#include "widgets/style/tab_order.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A window whose column scrolls: a tall text first, then the field
// "later", then "last"; its first field arrives only once the window is
// open, as a read brings it, at the top of the column.
struct OpeningWindow {
    OpeningWindow()
    {
        window->resize(400, 300);
        auto *outer = new QVBoxLayout(window.get());
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        passTabThrough(*scroll, QStringLiteral("Column"));
        auto *body = new QWidget;
        column = new QVBoxLayout(body);
        auto *tall = new QLabel(QStringLiteral("What the window is about."));
        tall->setMinimumHeight(900);
        column->addWidget(tall);
        later->setObjectName(QStringLiteral("later"));
        last->setObjectName(QStringLiteral("last"));
        column->addWidget(later);
        column->addWidget(last);
        scroll->setWidget(body);
        outer->addWidget(scroll);
        first->setObjectName(QStringLiteral("first"));
        focusFirstControlOnOpening(*window);
    }

    void open()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(testing::waitForWindowActive(window.get()));
        turns();
    }
    // The first field comes with the read.
    void arrive()
    {
        column->insertWidget(0, first);
        turns();
    }
    static void turns()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }
    static bool inView(QWidget &control)
    {
        auto *viewport = control.parentWidget()->parentWidget();
        return viewport->rect().contains(QRect(control.mapTo(viewport, QPoint(0, 0)), control.size()));
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QVBoxLayout *column = nullptr;
    QLineEdit *first = new QLineEdit;
    QLineEdit *later = new QLineEdit;
    QLineEdit *last = new QLineEdit;
};

TEST(OpeningFocus, TheWindowOpensOnItsFirstControlInSightAndOnTheOneThatArrivesAheadOfIt)
{
    OpeningWindow test;
    QLineEdit *first = test.first;
    QLineEdit *later = test.later;
    test.open();
    EXPECT_EQ(QApplication::focusWidget(), later) << "the first control there, below a tall text";
    EXPECT_TRUE(OpeningWindow::inView(*later)) << "scrolled into view";
    test.arrive();
    EXPECT_EQ(QApplication::focusWidget(), first) << "the control that arrived ahead of it";
    EXPECT_TRUE(OpeningWindow::inView(*first));
    testing::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), later) << "the first Tab reaches the next control";
}

// Once the window or the person has put the keyboard somewhere, a control
// arriving ahead of it leaves it there.
TEST(OpeningFocus, AFocusTheWindowOrThePersonGaveStands)
{
    struct Case {
        const char *name;
        // Before the window shows.
        std::function<void(OpeningWindow &)> before;
        // Once it is open.
        std::function<void(OpeningWindow &)> after;
        const char *focused;
    };
    const Case cases[] = {
        {"the window named its control before it showed", [](OpeningWindow &test) { test.last->setFocus(); },
         {}, "last"},
        {"the window gave it once open", {}, [](OpeningWindow &test) { test.last->setFocus(); }, "last"},
        {"the person pressed Tab", {},
         [](OpeningWindow &test) { testing::keyClick(test.later, Qt::Key_Tab); }, "last"},
        {"the person typed", {},
         [](OpeningWindow &test) { testing::keyClicks(test.later, QStringLiteral("x")); }, "later"},
        {"the person clicked into it", {},
         [](OpeningWindow &test) { testing::mouseClick(test.last, Qt::LeftButton); }, "last"},
        {"another window came forward and went again", {},
         [](OpeningWindow &test) {
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             ASSERT_TRUE(testing::waitForWindowActive(&other));
             OpeningWindow::turns();
             other.hide();
             QApplication::setActiveWindow(test.window.get());
             ASSERT_TRUE(testing::waitForWindowActive(test.window.get()));
         },
         "later"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        OpeningWindow test;
        if (each.before)
            each.before(test);
        test.open();
        if (each.after)
            each.after(test);
        OpeningWindow::turns();
        test.arrive();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), each.focused);
    }
}

} // namespace
} // namespace quorl
