#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace quorl {

// Keeps the Tab order of every window in reading order: the order of its
// widget tree, each part's controls together where the part stands, and
// the parts of a layout, or the panes of a splitter, in the order it shows
// them. Qt puts a widget made or moved into a window at the end of the
// window's Tab order, so a part made after the parts around it (a page that
// replaces another, rows that arrive with their data) would otherwise be
// reached after everything drawn below it. A part no layout places that lies over
// the parts a layout does (a card floating over the lower part of a page)
// is read where its top edge stands among them; the parts of a widget that
// places them all by hand (two panes side by side) are read top to bottom,
// then from the leading edge, and those at one place keep the order they
// were given among themselves. One for the whole application, made once at
// the start.
class ReadingTabOrder final : public QObject {
    Q_OBJECT

public:
    explicit ReadingTabOrder(QObject *parent = nullptr);
    ~ReadingTabOrder() override;

    // Puts the controls of `window` in reading order now.
    static void order(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void orderLater(QWidget &window);
    void orderPending();

    // Windows that gained a part since their order was last kept; they are
    // ordered once the code that builds them has run.
    std::vector<QPointer<QWidget>> m_pending;
};

} // namespace quorl
