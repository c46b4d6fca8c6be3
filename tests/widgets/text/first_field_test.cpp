#include "widgets/text/first_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A window whose Tab order runs: a field outside the area, then inside it a
// button, a hidden, a disabled and a read-only field, and the two that may
// take the focus.
TEST(FirstFieldTest, FocusesTheFirstFieldInTabOrderThatCanBeTypedIn)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *outside = new QLineEdit(&window);
    column->addWidget(outside);
    auto *area = new QWidget(&window);
    column->addWidget(area);
    auto *stack = new QVBoxLayout(area);
    stack->addWidget(new QPushButton(QStringLiteral("Continue"), area));
    auto *hidden = new QLineEdit(area);
    stack->addWidget(hidden);
    hidden->hide();
    auto *disabled = new QLineEdit(area);
    disabled->setEnabled(false);
    stack->addWidget(disabled);
    auto *readOnly = new QLineEdit(area);
    readOnly->setReadOnly(true);
    stack->addWidget(readOnly);
    auto *name = new QLineEdit(area);
    stack->addWidget(name);
    auto *notes = new QPlainTextEdit(area);
    stack->addWidget(notes);
    window.show();
    QApplication::setActiveWindow(&window);
    outside->setFocus();

    EXPECT_TRUE(focusFirstField(*area));
    EXPECT_EQ(QApplication::focusWidget(), name);
    // Tab order, not the order of creation, decides.
    QWidget::setTabOrder(readOnly, notes);
    QWidget::setTabOrder(notes, name);
    EXPECT_TRUE(focusFirstField(*area));
    EXPECT_EQ(QApplication::focusWidget(), notes);

    for (QWidget *field : {static_cast<QWidget *>(name), static_cast<QWidget *>(notes)})
        field->hide();
    outside->setFocus();
    EXPECT_FALSE(focusFirstField(*area));
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

} // namespace
} // namespace quorl
