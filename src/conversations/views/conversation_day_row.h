#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"

#include <QTimeZone>
#include <QWidget>

namespace quorl {

// One day of a story's working stretches: the clock at its start, middle
// and end over a bar on which each stretch is a slice in its kind's colour,
// never narrower than one pixel. Read as one element, "Last 24 hours: " and
// the number of stretches.
class ConversationDayRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 12;

    explicit ConversationDayRow(ConversationLifecycle::Day day, QTimeZone zone = QTimeZone::systemTimeZone(),
                                QWidget *parent = nullptr);

    const ConversationLifecycle::Day &day() const { return m_day; }
    // Where each span lies on a bar of the width, in order.
    std::vector<QRectF> spanRects(double width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF bar() const;

    ConversationLifecycle::Day m_day;
    QTimeZone m_zone;
};

} // namespace quorl
