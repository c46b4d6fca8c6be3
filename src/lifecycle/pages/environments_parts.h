#pragma once

#include "workspace/environment_disk.h"

#include <QTimeZone>
#include <QWidget>

#include <vector>

class QLabel;

namespace quorl {

class LifecycleTable;
struct LifecycleFact;
struct ProjectQueueSettings;

namespace EnvironmentsParts {

// One figure box: its title, value and note, as the window shows them.
struct Figure {
    QString title;
    QString value;
    QString note;
    bool attention = false;

    bool operator==(const Figure &) const = default;
};

// The four figures of a snapshot: environments, disposable disk, free space
// and the room for more.
std::vector<Figure> figures(const EnvironmentsSnapshot &snapshot);

// The facts of the commands section: the two commands and when isolation
// was last proven ("d MMM HH:mm" in British English).
std::vector<LifecycleFact> commandFacts(const EnvironmentsSnapshot &snapshot, const QTimeZone &zone);

// The label of the disk section over the bar of `disk`.
QString diskLabel(const EnvironmentDisk &disk);

// A figure box: the muted title, the large value and the note, stacked and
// outlined; the box that needs attention in amber.
class FigureBox final : public QWidget {
    Q_OBJECT
public:
    explicit FigureBox(const Figure &figure, QWidget *parent = nullptr);

    bool attention() const { return m_attention; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_attention;
};

// The nine columns of the environment table.
LifecycleTable *environmentTable(QWidget *parent);
// The cells of one row, in column order.
std::vector<QWidget *> rowCells(const EnvironmentsSnapshot::Row &row);

} // namespace EnvironmentsParts

} // namespace quorl
