#pragma once

#include "lifecycle/views/lifecycle_table.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QContextMenuEvent;
class QEnterEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace quorl {

namespace LifecycleParts {
class MoreMenu;
}

// One row: its cells at their columns and, with a menu, the actions
// button. The whole cells area is one click target; the row reports the
// pointer's coming and going to its table.
class LifecycleTable::RowView final : public QWidget {
public:
    RowView(LifecycleTable &table, int index);

    int index() const { return m_index; }
    const QString &id() const { return m_id; }
    // What a screen reader reads the row by: its name, never its identity,
    // which is the record's id.
    QString readName(int index) const { return m_table.m_rows.name ? m_table.m_rows.name(index) : QString(); }
    const QString &key() const { return m_key; }

    // The same content shown at another place of the table's rows.
    void move(int index);
    // Every row has an actions button; a screen reader tells them apart by
    // the row each stands in.
    void nameActions();
    // The row shown at `index` of a new list with what that list says of
    // it, in this same widget: the keyboard focus on the row or its actions
    // stays where it is, ring and all, while the list around it is made
    // anew. A control of an old cell that had the focus hands it to the row.
    void refill(int index);

    // The row's height at the column widths, measured again only when the
    // widths changed: placing a long table must not measure every row on
    // every step of a scroll.
    double measuredHeight(const std::vector<std::pair<double, double>> &spans);
    void place(const QRect &frame, const std::vector<std::pair<double, double>> &spans);
    const std::vector<QWidget *> &cells() const { return m_cells; }
    LifecycleParts::MoreMenu *actions() const { return m_actions; }
    // What Tab reaches in the row, in its order: the row itself when it is
    // a list item, then its controls.
    const std::vector<QWidget *> &tabStops() const { return m_tabStops; }

    // The content's height at the column widths.
    double contentHeight(const std::vector<std::pair<double, double>> &spans) const;
    void layoutCells(const std::vector<std::pair<double, double>> &spans);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void makeCells();
    // The row itself when it takes the focus, then its cells' controls in
    // the cells' order, then its actions.
    void findTabStops();
    // Cells draw their own colours; a title follows the row's.
    void follow();

    LifecycleTable &m_table;
    int m_index;
    QString m_id;
    QString m_key;
    std::vector<std::pair<double, double>> m_measuredAt;
    double m_height = 0;
    bool m_laidOut = false;
    std::vector<QWidget *> m_cells;
    LifecycleParts::MoreMenu *m_actions = nullptr;
    std::vector<QWidget *> m_tabStops;
};

} // namespace quorl
