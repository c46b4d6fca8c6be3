#include "lifecycle/pages/tests/lifecycle_tests_page.h"

#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QTimer>

namespace quorl {

std::optional<LifecycleTestsPage::FocusedLine> LifecycleTestsPage::focusedLine() const
{
    QWidget *control = QApplication::focusWidget();
    const int line = m_list ? m_list->lineHolding(control) : -1;
    if (line < 0 || std::size_t(line) >= m_lines.size())
        return std::nullopt;
    const TestListLine &shown = m_lines[std::size_t(line)];
    const auto *test = std::get_if<TestListLine::Test>(&shown.line);
    return FocusedLine{control, line, shown.id(), test ? std::optional(test->test) : std::nullopt};
}

void LifecycleTestsPage::refocus(const FocusedLine &focused)
{
    if ((focused.control && focused.control->isVisible()) || !m_list || !isVisible())
        return;
    // A list made anew would show only at the event loop's next turn, and a
    // hidden control takes no focus.
    m_list->show();
    int line = focused.test ? testLine(*focused.test) : -1;
    for (std::size_t index = 0; line < 0 && index < m_lines.size(); ++index)
        if (m_lines[index].id() == focused.id)
            line = int(index);
    if (line < 0)
        line = std::min(focused.line, int(m_lines.size()) - 1);
    m_list->focusLine(line);
}

void LifecycleTestsPage::focusRowAfterPeek(const QUuid &test)
{
    // A peek is opened from its test's row, or by the new test form's Add,
    // which has gone by the time the peek closes: the focus would be given
    // back to whatever took it as the form went (the list's frame), or stay
    // in the card on its way out and then be on nothing. It goes to the
    // test's row, unless it is there or has left the page.
    QWidget *focused = window()->focusWidget();
    if (focused && !isAncestorOf(focused))
        return;
    for (QWidget *row : findChildren<QWidget *>()) {
        if (row->property("test") != QVariant(test) || !row->isVisible())
            continue;
        if (focused && row->isAncestorOf(focused))
            return;
        if (auto *name = row->findChild<TestNameCell *>(); name && name->focusPolicy() & Qt::TabFocus)
            name->setFocus(Qt::PopupFocusReason);
        else
            focusFirstControl(*row);
        return;
    }
    // The row is not drawn yet (a new test's row comes with the record's
    // next reading, and a list made anew shows a turn later): it takes the
    // focus once it is drawn.
    m_rowAfterPeek = test;
    QTimer::singleShot(0, this, [this] { focusRowAwaited(); });
}

void LifecycleTestsPage::focusRowAwaited()
{
    if (!m_rowAfterPeek || !m_list || !isVisible())
        return;
    // Only while the focus still sits on nothing or on the list's frame:
    // where the person has put it since, it stays.
    QWidget *focused = window()->focusWidget();
    if (m_peek || (focused && focused != &m_list->scroll() && focused->isVisible())) {
        m_rowAfterPeek.reset();
        return;
    }
    const int line = testLine(*m_rowAfterPeek);
    if (line < 0)
        return;
    m_rowAfterPeek.reset();
    m_list->show();
    m_list->focusLine(line);
}

} // namespace quorl
