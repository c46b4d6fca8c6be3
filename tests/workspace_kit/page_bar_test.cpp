#include "support/user_input.h"
#include "workspace_kit/page_bar.h"
#include "workspace_kit/page_bar_face.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using PageBar::FaceButton;

TEST(PageBarTest, ButtonsRunTheirActionOnlyWhileEnabled)
{
    int runs = 0;
    std::unique_ptr<QWidget> buttons[] = {
        std::unique_ptr<QWidget>(PageBar::action(u"Run"_s, {}, [&] { ++runs; })),
        std::unique_ptr<QWidget>(PageBar::newButton(u"New story"_s, [&] { ++runs; })),
        std::unique_ptr<QWidget>(PageBar::icon(u"arrow.up"_s, u"Move up"_s, std::nullopt, [&] { ++runs; })),
    };
    for (auto &button : buttons) {
        runs = 0;
        button->show();
        EXPECT_EQ(button->sizeHint().height(), 26);
        testing::mouseClick(button.get(), Qt::LeftButton);
        EXPECT_EQ(runs, 1);
        button->setEnabled(false);
        testing::mouseClick(button.get(), Qt::LeftButton);
        EXPECT_EQ(runs, 1);
    }
    const auto *created = static_cast<FaceButton *>(buttons[1].get());
    EXPECT_EQ(created->look().symbol, u"plus"_s);
    EXPECT_EQ(created->look().title, u"New story"_s);
    // A title beside a symbol takes more room than the title alone.
    std::unique_ptr<QWidget> plain(PageBar::action(u"New story"_s, {}, {}));
    EXPECT_GT(created->sizeHint().width(), plain->sizeHint().width());
    EXPECT_EQ(buttons[2]->toolTip(), u"Move up"_s);
}

TEST(PageBarTest, ToggleFlipsThePagesValueOnEachClick)
{
    bool value = false;
    std::unique_ptr<QWidget> toggle(PageBar::toggle(u"Done"_s, Binding<bool>::to(value)));
    toggle->show();
    const auto *face = static_cast<FaceButton *>(toggle.get());
    testing::mouseClick(toggle.get(), Qt::LeftButton);
    EXPECT_TRUE(value);
    EXPECT_TRUE(face->isOn());
    EXPECT_TRUE(face->isChecked());
    testing::mouseClick(toggle.get(), Qt::LeftButton);
    EXPECT_FALSE(value);
    value = true;
    EXPECT_TRUE(face->isOn());
}

TEST(PageBarTest, SearchWritesEveryEditAndClears)
{
    QString text;
    int submits = 0;
    std::unique_ptr<QWidget> search(PageBar::search(u"Search"_s, Binding<QString>::to(text), 320, [&] { ++submits; }));
    search->show();
    EXPECT_EQ(search->size(), QSize(320, 26));
    auto *field = search->findChild<QLineEdit *>();
    auto *clear = search->findChild<QToolButton *>();
    ASSERT_TRUE(field && clear);
    EXPECT_FALSE(clear->isVisible());
    testing::keyClicks(field, u" "_s);
    EXPECT_EQ(text, u" "_s);
    EXPECT_TRUE(clear->isVisible());
    testing::keyClicks(field, u"ab"_s);
    EXPECT_EQ(text, u" ab"_s);
    testing::keyClick(field, Qt::Key_Return);
    testing::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submits, 2);
    EXPECT_EQ(text, u" ab"_s);
    EXPECT_EQ(search->size(), QSize(320, 26));
    testing::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(text, u""_s);
    EXPECT_EQ(field->text(), u""_s);
    EXPECT_FALSE(clear->isVisible());

    // Tab leaves the field for the next control: the clear button inside
    // it is out of the chain.
    QWidget page;
    auto *row = new QHBoxLayout(&page);
    QWidget *inPage = PageBar::search(u"Search"_s, Binding<QString>::to(text), 200);
    auto *next = new QLineEdit(&page);
    row->addWidget(inPage);
    row->addWidget(next);
    page.show();
    QApplication::setActiveWindow(&page);
    auto *pageField = inPage->findChild<QLineEdit *>();
    testing::keyClicks(pageField, u"a"_s);
    ASSERT_TRUE(inPage->findChild<QToolButton *>()->isVisible());
    pageField->setFocus();
    testing::keyClick(pageField, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);

    // Escape clears a field that holds text, before the window's own
    // Escape (a pop-out's close) takes it; in an empty field it goes on.
    int escapes = 0;
    auto *windowEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &page);
    QObject::connect(windowEscape, &QShortcut::activated, [&] { ++escapes; });
    ASSERT_TRUE(testing::waitForWindowActive(&page));
    pageField->setFocus();
    testing::keyClick(pageField, Qt::Key_Escape);
    EXPECT_EQ(text, u""_s);
    EXPECT_EQ(pageField->text(), u""_s);
    EXPECT_FALSE(inPage->findChild<QToolButton *>()->isVisible());
    EXPECT_EQ(escapes, 0);
    testing::keyClick(pageField, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(pageField->accessibleName(), u"Search"_s) << "named for a screen reader, not only by its placeholder";

    // Without a closure Return changes nothing.
    QString other = u"kept"_s;
    std::unique_ptr<QWidget> bare(PageBar::search(u"Search"_s, Binding<QString>::to(other), 200));
    testing::keyClick(bare->findChild<QLineEdit *>(), Qt::Key_Return);
    EXPECT_EQ(other, u"kept"_s);
}

TEST(PageBarTest, SegmentsMarkEveryEqualValueAndRewriteOnClick)
{
    int selection = 2;
    int writes = 0;
    Binding<int> binding{[&] { return selection; }, [&](int value) {
                             selection = value;
                             ++writes;
                         }};
    std::unique_ptr<QWidget> row(PageBar::segments<int>(binding, {{1, u"Board"_s}, {2, u"List"_s}, {2, u"Also list"_s}}));
    row->show();
    EXPECT_EQ(row->height(), 26);
    EXPECT_EQ(row->accessibleName(), u"View"_s);
    testing::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(4, 13));
    EXPECT_EQ(selection, 1);
    testing::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(4, 13));
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(writes, 2);
    testing::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(row->width() - 4, 13));
    EXPECT_EQ(selection, 2);
}

TEST(PageBarTest, SegmentsAreOneKeyboardControlThatSaysItsChoice)
{
    int selection = 1;
    Binding<int> binding{[&] { return selection; }, [&](int value) { selection = value; }};
    std::unique_ptr<QWidget> row(
        PageBar::segments<int>(binding, {{1, u"Preview"_s}, {2, u"Edit"_s}, {3, u"Details"_s}}));
    row->show();
    ASSERT_TRUE(testing::waitForWindowExposed(row.get()));
    EXPECT_TRUE(row->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row.get())->text(QAccessible::Value), u"Preview"_s);
    struct Case {
        Qt::Key key;
        int chosen;
    };
    // The arrows stop at either end rather than wrapping round.
    const Case cases[] = {{Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Right, 3},
                          {Qt::Key_Home, 1}, {Qt::Key_End, 3},   {Qt::Key_Up, 2},    {Qt::Key_Down, 3}};
    for (const Case &test : cases) {
        testing::keyClick(row.get(), test.key);
        EXPECT_EQ(selection, test.chosen) << test.key;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row.get())->text(QAccessible::Value), u"Details"_s);
    // A choice made elsewhere is what the control says once it is drawn.
    selection = 2;
    row->repaint();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row.get())->text(QAccessible::Value), u"Edit"_s);
}

struct MenuItem {
    QString text;
    bool checked;
    bool separator;
    bool operator==(const MenuItem &) const = default;
};

std::vector<MenuItem> openMenu(QWidget *control)
{
    testing::mouseClick(control, Qt::LeftButton);
    auto *menu = control->findChild<QMenu *>();
    std::vector<MenuItem> items;
    if (!menu)
        return items;
    for (QAction *action : menu->actions())
        items.push_back({action->text(), action->isChecked(), action->isSeparator()});
    return items;
}

void choose(QWidget *control, const QString &text)
{
    auto *menu = control->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    for (QAction *action : menu->actions())
        if (action->text() == text && !action->isSeparator()) {
            action->trigger();
            menu->close();
            delete menu;
            return;
        }
    FAIL() << text.toStdString();
}

TEST(PageBarTest, FilterOffersAnyThenItsOptions)
{
    std::optional<QString> selection;
    std::unique_ptr<QWidget> control(
        PageBar::filter(Binding<std::optional<QString>>::to(selection), u"Any kind"_s, QStringList{u"idea"_s, u"finding"_s}));
    control->show();
    const auto *face = static_cast<FaceButton *>(control.get());
    const int width = control->sizeHint().width();
    EXPECT_EQ(control->accessibleName(), u"Any kind"_s);
    EXPECT_EQ(face->look().shown(), u"Any kind"_s);
    EXPECT_EQ(openMenu(control.get()), (std::vector<MenuItem>{{u"Any kind"_s, true, false},
                                                              {u""_s, false, true},
                                                              {u"idea"_s, false, false},
                                                              {u"finding"_s, false, false}}));
    choose(control.get(), u"finding"_s);
    EXPECT_EQ(selection, u"finding"_s);
    EXPECT_EQ(face->look().shown(), u"finding"_s);
    EXPECT_EQ(control->sizeHint().width(), width);
    EXPECT_EQ(openMenu(control.get())[3], (MenuItem{u"finding"_s, true, false}));
    choose(control.get(), u"Any kind"_s);
    EXPECT_EQ(selection, std::nullopt);

    // A value in none of the options shows the any label and checks nothing.
    selection = u"request"_s;
    EXPECT_EQ(face->look().shown(), u"Any kind"_s);
    for (const MenuItem &item : openMenu(control.get()))
        EXPECT_FALSE(item.checked) << item.text.toStdString();
}

TEST(PageBarTest, ChoiceShowsTheFirstMatchingLabelAtOneWidth)
{
    int selection = 7;
    std::unique_ptr<QWidget> control(
        PageBar::choice<int>(Binding<int>::to(selection), {{1, u"By epic"_s}, {1, u"Same value"_s}, {2, u"By a longer name"_s}}));
    const auto *face = static_cast<FaceButton *>(control.get());
    const int width = control->sizeHint().width();
    EXPECT_EQ(face->look().shown(), u""_s);
    selection = 1;
    EXPECT_EQ(face->look().shown(), u"By epic"_s);
    EXPECT_EQ(control->sizeHint().width(), width);
    control->show();
    EXPECT_EQ(openMenu(control.get()).size(), 3u);
    choose(control.get(), u"By a longer name"_s);
    EXPECT_EQ(selection, 2);
}

} // namespace
} // namespace quorl
