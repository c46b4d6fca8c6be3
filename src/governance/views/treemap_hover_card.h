#pragma once

#include "governance/coverage/treemap.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace quorl {

// The card that names the cell under the pointer: its path, its status and
// counts. It never takes pointer events.
class TreemapHoverCard final : public QWidget {
    Q_OBJECT
public:
    // The size the placement assumes, whatever the card's own.
    static constexpr QSizeF assumedSize{320, 44};

    explicit TreemapHoverCard(QWidget *parent = nullptr);

    void describe(const TreemapCell &cell);
    // What the card says of a cell: its path, a folder's with a slash, and
    // its counts with a file's status. The path keeps its own characters,
    // for a name read out; the card draws its control characters as their
    // pictures (pathText).
    static QString path(const TreemapCell &cell);
    static QString counts(const TreemapCell &cell);
    // Beside the pointer, flipped to its other side near the right or
    // bottom edge, never past the top-left corner.
    static QPointF origin(QPointF pointer, QSizeF view);

    QString pathText() const { return m_path; }
    QString countsText() const { return m_counts; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QString m_counts;
    CoverageStatus m_status = CoverageStatus::unmanaged;
};

} // namespace quorl
