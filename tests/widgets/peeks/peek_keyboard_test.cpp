#include "support/user_input.h"
#include "widgets/layout/heads.h"
#include "widgets/peeks/keyboard_hold.h"
#include "widgets/peeks/peek.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::keyClick;
using Names = std::vector<std::string>;

QPushButton *peekButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(name, parent);
    button->setObjectName(name);
    return button;
}

// A page with controls of its own under a peek whose pop-outs hold a head
// with its close button (Escape), a field and a button, named after the
// pop-out.
class PeekKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(&page);
        auto *rows = new QVBoxLayout(&page);
        for (const char *name : {"first row", "second row"})
            rows->addWidget(peekButton(QString::fromLatin1(name), &page));
        rows->addStretch(1);
        peek = new LifecycleParts::Peek(&page, [this](const QUuid &id) { return popout(names.at(id)); });
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(testing::waitForWindowActive(&window));
    }

    QWidget *popout(const QString &name)
    {
        auto *card = new QWidget;
        card->setObjectName(name);
        auto *column = new QVBoxLayout(card);
        // A pop-out whose record is still loading shows nothing yet.
        if (name == QLatin1String("loading"))
            return card;
        column->addWidget(new LifecycleParts::PopoutHead({[] {}, [this] { peek->setId(std::nullopt); }}, nullptr,
                                                         nullptr, card));
        auto *field = new QLineEdit(card);
        field->setObjectName(name + QLatin1String(" field"));
        column->addWidget(field);
        column->addWidget(peekButton(name + QLatin1String(" button"), card));
        return card;
    }

    QUuid open(const QString &name)
    {
        const QUuid id = QUuid::createUuid();
        names[id] = name;
        peek->setId(id);
        return id;
    }

    static std::string focusedName()
    {
        const QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return "none";
        return (focused->objectName().isEmpty() ? focused->accessibleName() : focused->objectName()).toStdString();
    }

    // Where `presses` presses of the key take the focus, one by one.
    static Names pressed(Qt::Key key, Qt::KeyboardModifiers modifiers, int presses)
    {
        Names reached;
        for (int press = 0; press < presses; ++press) {
            keyClick(QApplication::focusWidget(), key, modifiers);
            reached.push_back(focusedName());
        }
        return reached;
    }

    QWidget window;
    QWidget page;
    LifecycleParts::Peek *peek = nullptr;
    std::map<QUuid, QString> names;
};

TEST_F(PeekKeyboardTest, APopoutTakesTheFocusKeepsTabInsideAndGivesItBackWhenItCloses)
{
    page.findChild<QWidget *>(QStringLiteral("second row"))->setFocus(Qt::TabFocusReason);
    open(QStringLiteral("order"));
    EXPECT_EQ(focusedName(), "Open in its own window") << "the focus goes into the pop-out as it opens";
    EXPECT_EQ(KeyboardHold::heldIn(window), peek->popout());

    // Round the pop-out's controls either way, never onto the page behind.
    EXPECT_EQ(pressed(Qt::Key_Tab, Qt::NoModifier, 4),
              (Names{"Close", "order field", "order button", "Open in its own window"}));
    EXPECT_EQ(pressed(Qt::Key_Backtab, Qt::ShiftModifier, 4),
              (Names{"order button", "order field", "Close", "Open in its own window"}));

    // Escape presses the head's close, which shows its press first: the
    // focus goes back to the row it left.
    keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testing::waitFor([&] { return !peek->id().has_value(); }));
    EXPECT_EQ(focusedName(), "second row");
    EXPECT_EQ(KeyboardHold::heldIn(window), nullptr);
    keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(focusedName(), "second row") << "Tab goes on along the page once the pop-out has gone";
}

TEST_F(PeekKeyboardTest, ANewPopoutTakesTheFocusFromTheOneLeavingAndClosingStillGivesItBackToThePage)
{
    page.findChild<QWidget *>(QStringLiteral("first row"))->setFocus(Qt::TabFocusReason);
    open(QStringLiteral("order"));
    page.findChild<QLineEdit *>(QStringLiteral("order field"))->setFocus(Qt::TabFocusReason);
    open(QStringLiteral("refund"));
    EXPECT_EQ(peek->popout()->objectName(), QStringLiteral("refund"));
    ASSERT_TRUE(peek->popout()->isAncestorOf(QApplication::focusWidget())) << focusedName();
    // The leaving pop-out still draws until its motion ends, but Tab skips
    // it.
    EXPECT_EQ(pressed(Qt::Key_Tab, Qt::NoModifier, 4),
              (Names{"Close", "refund field", "refund button", "Open in its own window"}));
    peek->setId(std::nullopt);
    EXPECT_EQ(focusedName(), "first row");
}

// A pop-out draws its head and body anew once its record has loaded, and
// whenever the record changes: the focus stays in it, on the first control
// of what replaced the one it was on.
TEST_F(PeekKeyboardTest, APopoutDrawnAnewUnderTheFocusKeepsItInside)
{
    page.findChild<QWidget *>(QStringLiteral("second row"))->setFocus(Qt::TabFocusReason);
    open(QStringLiteral("order"));
    QWidget *card = peek->popout();
    ASSERT_EQ(focusedName(), "Open in its own window");
    while (QLayoutItem *item = card->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    card->layout()->addWidget(peekButton(QStringLiteral("drawn anew"), card));
    card->layout()->addWidget(peekButton(QStringLiteral("and again"), card));
    ASSERT_TRUE(testing::waitFor([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(focusedName(), "drawn anew");
    EXPECT_EQ(pressed(Qt::Key_Tab, Qt::NoModifier, 2), (Names{"and again", "drawn anew"}));
}

// A pop-out opened while its record loads has nothing to take the focus,
// which stays on the page; when the page is then drawn anew (the record
// changed), Qt hands the focus on along the page behind, where Tab would
// walk the page. The pop-out takes it once it has something to hold it.
TEST_F(PeekKeyboardTest, AFocusedPageControlThatGoesUnderAPopoutHandsTheFocusIntoIt)
{
    QWidget *second = page.findChild<QWidget *>(QStringLiteral("second row"));
    second->setFocus(Qt::TabFocusReason);
    open(QStringLiteral("loading"));
    ASSERT_EQ(focusedName(), "second row") << "nothing in the pop-out to take it yet";
    QWidget *card = peek->popout();
    card->layout()->addWidget(peekButton(QStringLiteral("loaded"), card));
    second->hide();
    ASSERT_TRUE(testing::waitFor([] { return focusedName() == "loaded"; })) << focusedName();
    EXPECT_EQ(pressed(Qt::Key_Tab, Qt::NoModifier, 2), (Names{"loaded", "loaded"})) << "Tab stays inside";
}

// A pop-out opened while its record loads, over a page drawn anew before the
// record arrives: the row made in the opener's place takes the focus for a
// moment, which is no choice of the person's, and the pop-out takes it once
// it has something to hold it.
TEST_F(PeekKeyboardTest, TheFocusAPageDrawnAnewHandsOnIsNoChoiceOfThePersons)
{
    page.findChild<QWidget *>(QStringLiteral("second row"))->setFocus(Qt::TabFocusReason);
    open(QStringLiteral("loading"));
    auto &rows = static_cast<QBoxLayout &>(*page.layout());
    QWidget *second = page.findChild<QWidget *>(QStringLiteral("second row"));
    rows.removeWidget(second);
    delete second;
    rows.insertWidget(1, peekButton(QStringLiteral("second row"), &page));
    ASSERT_TRUE(testing::waitFor([] { return focusedName() == "second row"; })) << focusedName();
    QWidget *card = peek->popout();
    card->layout()->addWidget(peekButton(QStringLiteral("loaded"), card));
    ASSERT_TRUE(testing::waitFor([] { return focusedName() == "loaded"; })) << focusedName();
}

// The page behind an open pop-out is drawn anew as its record changes, its
// rows with it: closing gives the focus to the row made in the place of the
// one that opened the pop-out, by Escape or by its Close, not to nothing.
TEST_F(PeekKeyboardTest, ClosingGivesTheFocusToTheRowMadeInTheOpenersPlace)
{
    for (const char *closing : {"Escape", "Close"}) {
        SCOPED_TRACE(closing);
        page.findChild<QWidget *>(QStringLiteral("second row"))->setFocus(Qt::TabFocusReason);
        open(QStringLiteral("order"));
        ASSERT_EQ(focusedName(), "Open in its own window");
        auto &rows = static_cast<QBoxLayout &>(*page.layout());
        for (QWidget *row : page.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            rows.removeWidget(row);
            delete row;
        }
        rows.insertWidget(0, peekButton(QStringLiteral("first row"), &page));
        rows.insertWidget(1, peekButton(QStringLiteral("second row"), &page));
        QApplication::processEvents();
        if (std::string(closing) == "Escape")
            keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            for (QAbstractButton *button : peek->popout()->findChildren<QAbstractButton *>())
                if (button->objectName() == QLatin1String("Close") || button->accessibleName() == QLatin1String("Close"))
                    button->click();
        ASSERT_TRUE(testing::waitFor([&] { return !peek->id().has_value(); }));
        ASSERT_TRUE(testing::waitFor([] { return QApplication::focusWidget() != nullptr; }));
        EXPECT_EQ(focusedName(), "second row");
    }
}

} // namespace
} // namespace quorl
