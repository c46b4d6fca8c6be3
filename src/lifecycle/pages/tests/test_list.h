#pragma once

#include <QScrollArea>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorl {

// The Tests page's list: the column head pinned above a scrolling column
// of rows of one height, of which only those in view are made, so a
// catalogue of thousands opens or closes a folder within a frame.
class TestList final : public QWidget {
    Q_OBJECT
public:
    // Makes the row of the line at a position; null draws nothing there.
    using MakeRow = std::function<QWidget *(int line, QWidget *parent)>;

    explicit TestList(QWidget *parent = nullptr);

    // Replaces the lines; rows already made are dropped.
    void setLines(int count, MakeRow make);
    int lineCount() const { return m_count; }
    // The row of the line, made now when it was not yet; null outside.
    QWidget *row(int line);
    int madeRows() const { return int(m_made.size()); }
    QScrollArea &scroll() const { return *m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeVisible();

    QScrollArea *m_scroll;
    QWidget *m_canvas;
    int m_count = 0;
    MakeRow m_make;
    std::map<int, QWidget *> m_made;
};

} // namespace quorl
