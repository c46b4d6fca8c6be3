#pragma once

#include "lifecycle/engine/snapshot/performance_chart.h"
#include "lifecycle/models/lifecycle_time_scale.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPainter;
class QVBoxLayout;

namespace quorl {

// Stretches take their fill from `stretchFill`, beside their titles; the
// quorl-closed kind shows offline stripes in place of a fill.

// Hatching drawn over a folded quiet gap, and the stripes of time in which
// Quorl was closed; both are drawn into a rectangle, never laid out.
struct FoldMark {
    static void draw(QPainter &painter, const QRectF &rect, const QPalette &palette);
};
struct OfflineStripes {
    static void draw(QPainter &painter, const QRectF &rect, const QPalette &palette);
};

// One row's time, each segment in its kind's fill, with the scale's folds
// laid over it.
class PerformanceBar final : public QWidget {
public:
    PerformanceBar(std::vector<PerformanceSegment> segments, LifecycleTimeScale scale, bool tall,
                   QWidget *parent = nullptr);

    // The segment or fold under x, as its tooltip; empty over the track.
    QString toolTipAt(double x) const;
    // The rectangles of the fold marks for the bar's width.
    std::vector<QRectF> folds(double width) const;
    std::vector<QRectF> blocks(double width) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<PerformanceSegment> m_segments;
    LifecycleTimeScale m_scale;
};

// Five times of day under 0, 25, 50, 75 and 100 % of the width; one under
// a fold reads where the fold ends.
class PerformanceAxis final : public QWidget {
public:
    explicit PerformanceAxis(LifecycleTimeScale scale, QWidget *parent = nullptr);
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LifecycleTimeScale m_scale;
};

// A swatch and a title for every kind but stopped, wrapping onto more
// lines when the width runs out.
class PerformanceLegend final : public QWidget {
public:
    explicit PerformanceLegend(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The entries' places for a width, one rectangle per entry.
    std::vector<QRectF> places(double width) const;
};

// How many gates waited and ran at each moment, on the chart's scale.
class GateQueueStrip final : public QWidget {
public:
    static constexpr double stripHeight = 38.4;

    GateQueueStrip(std::vector<GateQueuePoint> points, Date to, LifecycleTimeScale scale, QWidget *parent = nullptr);

    std::int64_t peak() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<GateQueuePoint> m_points;
    Date m_to;
    LifecycleTimeScale m_scale;
};

// The epic's gates with their runs and median and total times.
class GateTable final : public QWidget {
public:
    explicit GateTable(std::vector<GateTableRow> rows, QWidget *parent = nullptr);
};

// One story's bar alone, with its own axis; quiet stretches always fold,
// unless nothing in the window was busy.
class PerformanceStoryRow final : public QWidget {
public:
    PerformanceStoryRow(PerformanceRow row, Date from, Date to, QWidget *parent = nullptr);
};

// The whole chart of an epic: legend and fold switch, the rows on one
// shared axis, the gate queue and the gate table.
class PerformanceChartView final : public QWidget {
public:
    explicit PerformanceChartView(PerformanceChart chart, QWidget *parent = nullptr);

    void setChart(PerformanceChart chart);
    bool fold() const { return m_fold; }
    void setFold(bool fold);
    // min(max(0.26 W, 153.6), 268.8).
    static double labelWidth(double width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    PerformanceChart m_chart;
    bool m_fold = true;
    QCheckBox *m_toggle = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    void fitLabels();

    std::vector<QWidget *> m_labels;
    GateTable *m_table = nullptr;
};

} // namespace quorl
