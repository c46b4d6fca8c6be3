#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace quorl {

// Where a widget inside a scroll area shows, for a widget that makes only
// the parts of it that show: the scroll area's viewport (the window,
// outside one) that clips it, and every widget between, whose moves and
// resizes (a scroll, a layout above) change what shows and call `changed`.
// It follows the widget's ancestors each time the widget shows and again
// when the widget is put elsewhere. A member of the widget, declared last,
// so that it is gone before the widget's own parts are. Main thread only.
class ShownPart final : public QObject {
    Q_OBJECT

public:
    ShownPart(QWidget &widget, std::function<void()> changed);

    // The part of the widget that shows, in its own coordinates; none
    // before it first shows.
    std::optional<QRect> visible() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void forget();

    QWidget &m_widget;
    std::function<void()> m_changed;
    QPointer<QWidget> m_clip;
    std::vector<QPointer<QWidget>> m_followed;
};

// The last of rows, given by their tops with the end of the content last,
// that starts at or above y; the first for a y above them all.
int rowStartingAtOrAbove(const std::vector<int> &tops, int y);

} // namespace quorl
