#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quorl::testing {

// Counts the moves and resizes of the widgets inside `part` while it
// lives: a part that lays out its rows once for each row it adds shows a
// count that grows with the square of the rows.
class LayoutPasses final : public QObject {
public:
    explicit LayoutPasses(QWidget &part) : m_part(part) { QApplication::instance()->installEventFilter(this); }
    ~LayoutPasses() override { QApplication::instance()->removeEventFilter(this); }
    LayoutPasses(const LayoutPasses &) = delete;
    LayoutPasses &operator=(const LayoutPasses &) = delete;

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && receiver->isWidgetType()
            && m_part.isAncestorOf(static_cast<QWidget *>(receiver)))
            ++m_count;
        return false;
    }

private:
    QWidget &m_part;
    int m_count = 0;
};

} // namespace quorl::testing
