#pragma once

#include "support/user_input.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace quorl::testing {

// A page shown in an active window with a control after it, as the status
// bar follows the page in a project window: the focus the page lets go of
// lands there. The page stays the test's own and leaves the window with it.
class PageInWindow {
public:
    explicit PageInWindow(QWidget &page) : m_page(&page)
    {
        auto *column = new QVBoxLayout(&m_window);
        column->addWidget(&page);
        column->addWidget(new QPushButton(QStringLiteral("After the page"), &m_window));
        m_window.resize(1180, 860);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }
    ~PageInWindow()
    {
        if (m_page)
            m_page->setParent(nullptr);
    }
    PageInWindow(const PageInWindow &) = delete;
    PageInWindow &operator=(const PageInWindow &) = delete;

    bool active() { return waitForWindowActive(&m_window); }

private:
    QWidget m_window;
    QPointer<QWidget> m_page;
};

} // namespace quorl::testing
