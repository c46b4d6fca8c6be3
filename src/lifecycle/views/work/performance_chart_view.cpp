#include "lifecycle/views/work/performance_chart_view.h"

#include "conversations/lifecycle/lifecycle_rows.h"
#include "conversations/lifecycle/work_format.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

const StretchKind legendKinds[] = {StretchKind::working,        StretchKind::waitingForInput,
                                   StretchKind::waitingToTest,  StretchKind::runningGate,
                                   StretchKind::backgroundTask, StretchKind::heldByLimit,
                                   StretchKind::idle,           StretchKind::quorlClosed};

QString chartText(const std::string &text)
{
    return QString::fromStdString(text);
}

QColor chartMuted(const QPalette &palette, double opacity = 1)
{
    QColor colour = LifecycleStyle::mutedForeground.in(palette);
    colour.setAlphaF(float(opacity));
    return colour;
}

QLabel *chartLabel(const QString &text, double size, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setFont(QuorlTheme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// An upper-case heading with its letters spread, as tables and groups use.
QLabel *chartHeading(const QString &text, const QColor &colour)
{
    QLabel *label = chartLabel(text.toUpper(), 12, QFont::DemiBold, colour);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    return label;
}

// A label cut short with an ellipsis at whatever width it gets.
class ChartNameLabel final : public QLabel {
public:
    explicit ChartNameLabel(QString text) : m_full(std::move(text))
    {
        setToolTip(m_full);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        // Rounded up, so that a text given its whole width is never cut.
        const double advance = QFontMetricsF(font(), this).horizontalAdvance(m_full);
        return {int(std::ceil(advance)) + 1, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
};

// A chart line's label: the name, cut short, and the note beside it on one
// baseline. The note keeps its whole width while a few letters of the name
// still fit, and is cut short itself in a narrower column.
class ChartLabelCell final : public QWidget {
public:
    ChartLabelCell(QString name, bool lead, QString note, QColor noteColour)
        : m_name(std::move(name)), m_note(std::move(note)), m_noteColour(std::move(noteColour)),
          m_nameFont(QuorlTheme::font(14.4, lead ? QFont::DemiBold : QFont::Normal)), m_noteFont(QuorlTheme::font(12))
    {
        setObjectName(QStringLiteral("performanceLabel"));
        setToolTip(m_name);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(m_nameFont, this).height());
    }
    const QString &note() const { return m_note; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        constexpr double nameAtLeast = 48;
        constexpr double gap = 7.2;
        QPainter painter(this);
        const QFontMetricsF nameMetrics(m_nameFont, this);
        const QFontMetricsF noteMetrics(m_noteFont, this);
        double noteWidth = 0;
        if (!m_note.isEmpty())
            noteWidth = std::clamp(width() - gap - nameAtLeast, 0.0, std::ceil(noteMetrics.horizontalAdvance(m_note)));
        const double nameWidth = m_note.isEmpty() ? width() : std::max(width() - gap - noteWidth, 0.0);
        const double baseline = (height() + nameMetrics.ascent() - nameMetrics.descent()) / 2;
        painter.setFont(m_nameFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(0, baseline), nameMetrics.elidedText(m_name, Qt::ElideRight, nameWidth + 0.5));
        if (noteWidth <= 0)
            return;
        const double nameDrawn = std::min(nameMetrics.horizontalAdvance(m_name), nameWidth);
        painter.setFont(m_noteFont);
        painter.setPen(m_noteColour);
        painter.drawText(QPointF(nameDrawn + gap, baseline),
                         noteMetrics.elidedText(m_note, Qt::ElideRight, noteWidth + 0.5));
    }

private:
    QString m_name;
    QString m_note;
    QColor m_noteColour;
    QFont m_nameFont;
    QFont m_noteFont;
};

QString segmentTip(const PerformanceSegment &segment)
{
    const double seconds = std::chrono::duration<double>(segment.end - segment.start).count();
    return chartText(stretchTitle(segment.kind) + " \u00b7 " + WorkFormat::duration(seconds) + "\n"
                     + WorkFormat::clock(segment.start) + " \u2013 " + WorkFormat::clock(segment.end));
}

} // namespace

void FoldMark::draw(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.fillRect(rect, LifecycleStyle::background.in(palette));
    if (rect.width() <= 1)
        return;
    const QColor hatch = chartMuted(palette, 0.35);
    for (double x = 1; x < rect.width(); x += 3)
        painter.fillRect(QRectF(rect.left() + x, rect.top(), 1, rect.height()), hatch);
}

void OfflineStripes::draw(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(QPen(chartMuted(palette, 0.22), 3));
    const double h = rect.height();
    for (double x = -h; x < rect.width(); x += 6)
        painter.drawLine(QPointF(rect.left() + x, rect.top() + h), QPointF(rect.left() + x + h, rect.top()));
    painter.restore();
}

PerformanceBar::PerformanceBar(std::vector<PerformanceSegment> segments, LifecycleTimeScale scale, bool tall,
                               QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments)), m_scale(std::move(scale))
{
    setObjectName(QStringLiteral("performanceBar"));
    setFixedHeight(qRound(tall ? 21.6 : 16.8));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

QSize PerformanceBar::sizeHint() const
{
    return {200, height()};
}

std::vector<QRectF> PerformanceBar::blocks(double width) const
{
    std::vector<QRectF> found;
    for (const PerformanceSegment &segment : m_segments) {
        const double x0 = m_scale.x(segment.start);
        const double x1 = m_scale.x(segment.end);
        found.emplace_back(width * x0, 0, std::max(width * (x1 - x0), 1.0), height());
    }
    return found;
}

std::vector<QRectF> PerformanceBar::folds(double width) const
{
    std::vector<QRectF> found;
    for (const auto &[low, high] : m_scale.breaks()) {
        const double x0 = m_scale.x(low);
        found.emplace_back(width * x0, 0, std::max(width * (m_scale.x(high) - x0), 2.0), height());
    }
    return found;
}

QString PerformanceBar::toolTipAt(double x) const
{
    const std::vector<QRectF> marks = folds(width());
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (x >= marks[i].left() && x < marks[i].right()) {
            const auto &[low, high] = m_scale.breaks()[i];
            return chartText(WorkFormat::duration(high - low) + " with nothing happening, folded");
        }
    const std::vector<QRectF> pieces = blocks(width());
    for (std::size_t i = pieces.size(); i-- > 0;)
        if (x >= pieces[i].left() && x < pieces[i].right())
            return segmentTip(m_segments[i]);
    return {};
}

bool PerformanceBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos().x());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void PerformanceBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(whole, 3, 3);
    painter.setClipPath(clip);
    painter.fillRect(whole, chartMuted(palette(), 0.14));
    const std::vector<QRectF> pieces = blocks(width());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (m_segments[i].kind == StretchKind::quorlClosed)
            OfflineStripes::draw(painter, pieces[i], palette());
        else
            painter.fillRect(pieces[i], stretchFill(m_segments[i].kind).in(palette()));
    }
    for (const QRectF &mark : folds(width()))
        FoldMark::draw(painter, mark, palette());
}

PerformanceAxis::PerformanceAxis(LifecycleTimeScale scale, QWidget *parent) : QWidget(parent), m_scale(std::move(scale))
{
    setObjectName(QStringLiteral("performanceAxis"));
    setFixedHeight(qRound(19.2));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = QuorlTheme::font(12);
    setFont(font);
}

QStringList PerformanceAxis::labels() const
{
    std::vector<Date> times;
    for (int i = 0; i <= 4; ++i) {
        double at = m_scale.time(i * 0.25);
        // A tick under a fold reads where the fold ends and the bar's time
        // goes on: at the leading edge of a day that opened quiet, the
        // window's start would read its end's clock, a day earlier.
        for (const auto &[lower, upper] : m_scale.breaks())
            if (at >= lower && at < upper)
                at = upper;
        times.push_back(LifecycleTimeScale::date(at));
    }
    // Work of a few minutes puts two ticks in one minute, which would read
    // the same: the axis then reads to the second, and a tick that still
    // reads as its neighbour (a window of seconds, two ticks at one fold's
    // end) is left out.
    const auto texts = [&times](bool toTheSecond) {
        QStringList found;
        for (const Date time : times) {
            const QString text = chartText(toTheSecond ? LifecycleClock::format(time, QStringLiteral("HH:mm:ss"))
                                                       : WorkFormat::clock(time));
            if (found.isEmpty() || found.back() != text)
                found << text;
        }
        return found;
    };
    QStringList found = texts(false);
    if (found.size() < qsizetype(times.size()))
        found = texts(true);
    return found;
}

void PerformanceAxis::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(chartMuted(palette()));
    const QStringList texts = labels();
    const QFontMetricsF metrics(font(), this);
    double used = 0;
    for (const QString &text : texts)
        used += metrics.horizontalAdvance(text);
    const double gap = std::max((width() - used) / 4, 4.0);
    double x = 0;
    for (const QString &text : texts) {
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + gap;
    }
}

PerformanceLegend::PerformanceLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("performanceLegend"));
    setFont(QuorlTheme::font(13.2));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::vector<QRectF> PerformanceLegend::places(double width) const
{
    const QFontMetricsF metrics(font(), this);
    const double line = std::max(metrics.height(), 12.0);
    std::vector<QRectF> found;
    double x = 0;
    double y = 0;
    for (StretchKind kind : legendKinds) {
        const double w = 12 + 5.76 + metrics.horizontalAdvance(chartText(stretchTitle(kind)));
        if (x > 0 && x + w > width) {
            x = 0;
            y += line + 16.8;
        }
        found.emplace_back(x, y, w, line);
        x += w + 16.8;
    }
    return found;
}

int PerformanceLegend::heightForWidth(int width) const
{
    const std::vector<QRectF> found = places(width);
    return int(std::ceil(found.back().bottom()));
}

QSize PerformanceLegend::sizeHint() const
{
    const std::vector<QRectF> found = places(1e9);
    return {int(std::ceil(found.back().right())), int(std::ceil(found.back().bottom()))};
}

QSize PerformanceLegend::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

void PerformanceLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<QRectF> found = places(width());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const StretchKind kind = legendKinds[i];
        const QRectF swatch(found[i].left(), found[i].center().y() - 6, 12, 12);
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(swatch, 2, 2);
        painter.setClipPath(clip);
        if (kind == StretchKind::quorlClosed)
            OfflineStripes::draw(painter, swatch, palette());
        else
            painter.fillRect(swatch, stretchFill(kind).in(palette()));
        painter.restore();
        painter.setPen(chartMuted(palette()));
        painter.drawText(QRectF(swatch.right() + 5.76, found[i].top(), found[i].width(), found[i].height()),
                         Qt::AlignLeft | Qt::AlignVCenter, chartText(stretchTitle(kind)));
    }
}

GateQueueStrip::GateQueueStrip(std::vector<GateQueuePoint> points, Date to, LifecycleTimeScale scale,
                               QWidget *parent)
    : QWidget(parent), m_points(std::move(points)), m_to(to), m_scale(std::move(scale))
{
    setObjectName(QStringLiteral("gateQueueStrip"));
    setFixedHeight(qRound(stripHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    std::int64_t waiting = 0;
    std::int64_t running = 0;
    for (const GateQueuePoint &point : m_points) {
        waiting = std::max(waiting, point.waiting);
        running = std::max(running, point.running);
    }
    setToolTip(QStringLiteral("Most gates waiting at once: %1. Most in flight at once: %2.").arg(waiting).arg(running));
    setAssistiveName(*this, QStringLiteral("Gate queue"));
}

std::int64_t GateQueueStrip::peak() const
{
    std::int64_t most = 1;
    for (const GateQueuePoint &point : m_points)
        most = std::max({most, point.waiting, point.running});
    return most;
}

void GateQueueStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double w = width();
    const double h = height();
    const double most = double(peak());
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const Date end = i + 1 < m_points.size() ? m_points[i + 1].at : m_to;
        const double x0 = m_scale.x(m_points[i].at);
        const double stepWidth = w * (m_scale.x(end) - x0);
        if (stepWidth <= 0)
            continue;
        const double waitingHeight = h * double(m_points[i].waiting) / most;
        const double runningHeight = h * double(m_points[i].running) / most;
        QColor pink(236, 72, 153);
        pink.setAlphaF(0.85f);
        painter.fillRect(QRectF(w * x0, h - waitingHeight, stepWidth, waitingHeight), pink);
        painter.fillRect(QRectF(w * x0, h - runningHeight, stepWidth, runningHeight), QColor(167, 139, 250));
    }
    painter.setFont(QuorlTheme::font(10.8));
    painter.setPen(chartMuted(palette()));
    painter.drawText(QRectF(0, -2, w - 4, h), Qt::AlignRight | Qt::AlignTop, QString::number(peak()));
    painter.fillRect(QRectF(0, h - 1, w, 1), LifecycleStyle::border.in(palette()));
}

GateTable::GateTable(std::vector<GateTableRow> rows, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gateTable"));
    const QColor muted = chartMuted(palette());
    if (rows.empty()) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel *none = chartLabel(QStringLiteral("No gate runs"), 14.4, QFont::Normal, muted);
        none->setObjectName(QStringLiteral("noGateRuns"));
        layout->addWidget(none);
        return;
    }
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(qRound(19.2));
    grid->setVerticalSpacing(0);
    outer->addLayout(grid);
    outer->addStretch(1);
    const QStringList headers{QStringLiteral("Gate"), QStringLiteral("Runs"), QStringLiteral("Median"),
                              QStringLiteral("Total")};
    const int pad = qRound(4.8);
    for (int column = 0; column < headers.size(); ++column) {
        QLabel *heading = chartHeading(headers[column], muted);
        heading->setContentsMargins(0, pad, 0, pad);
        grid->addWidget(heading, 0, column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    QFont digits = QuorlTheme::font(14.4);
    int line = 1;
    for (const GateTableRow &row : rows) {
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        divider->setAutoFillBackground(true);
        QPalette dividerPalette = divider->palette();
        dividerPalette.setColor(QPalette::Window, LifecycleStyle::border.in(palette()));
        divider->setPalette(dividerPalette);
        grid->addWidget(divider, line++, 0, 1, 4);

        auto *gate = new QWidget;
        gate->setObjectName(QStringLiteral("gateName"));
        gate->setMaximumWidth(384);
        gate->setToolTip(chartText(row.name));
        auto *gateLayout = new QHBoxLayout(gate);
        gateLayout->setContentsMargins(0, pad, 0, pad);
        gateLayout->setSpacing(4);
        auto *name = new ChartNameLabel(chartText(row.name));
        name->setFont(QuorlTheme::font(14.4, QFont::Medium));
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        gateLayout->addWidget(name, 1);
        int besideName = 0;
        if (row.running) {
            QLabel *running = chartLabel(QStringLiteral("\u00b7 running"), 14.4, QFont::Normal, muted);
            gateLayout->addWidget(running);
            besideName = running->sizeHint().width() + 4;
        }
        // The name is cut short only where the cell's bound makes it.
        name->setMinimumWidth(std::min(name->sizeHint().width(), 384 - besideName));
        gateLayout->addStretch(0);
        grid->addWidget(gate, line, 0, Qt::AlignLeft);
        const QStringList cells{QString::number(row.runs),
                                row.median ? chartText(WorkFormat::duration(*row.median)) : QStringLiteral("\u2014"),
                                chartText(WorkFormat::duration(row.total))};
        for (int column = 0; column < cells.size(); ++column) {
            auto *cell = new QLabel(cells[column]);
            cell->setFont(digits);
            cell->setContentsMargins(0, pad, 0, pad);
            grid->addWidget(cell, line, column + 1, Qt::AlignRight);
        }
        ++line;
    }
}

PerformanceStoryRow::PerformanceStoryRow(PerformanceRow row, Date from, Date to, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("performanceStoryRow"));
    PerformanceChart window;
    window.from = from;
    window.to = to;
    const LifecycleTimeScale folded(window, {row}, true);
    // With nothing busy in the window the fold would take all of it, and
    // every tick would read the window's end; the axis then spans the
    // window it names instead.
    const bool allFolded = folded.breaks().size() == 1
                           && folded.breaks().front() == LifecycleTimeScale::Range{folded.from(), folded.to()};
    const LifecycleTimeScale scale = allFolded ? LifecycleTimeScale(window, {row}, false) : folded;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(4.8));
    layout->addWidget(new PerformanceAxis(scale));
    if (row.notStarted)
        layout->addWidget(chartLabel(QStringLiteral("not started"), 13.2, QFont::Normal, chartMuted(palette())));
    else
        layout->addWidget(new PerformanceBar(row.segments, scale, false));
}

PerformanceChartView::PerformanceChartView(PerformanceChart chart, QWidget *parent)
    : QWidget(parent), m_chart(std::move(chart))
{
    setObjectName(QStringLiteral("performanceChart"));
    setFont(QuorlTheme::font(14.4));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(19.2));

    auto *header = new QHBoxLayout;
    header->setSpacing(qRound(19.2));
    header->addWidget(new PerformanceLegend, 1, Qt::AlignTop);
    m_toggle = new QCheckBox(QStringLiteral("Fold quiet stretches"));
    m_toggle->setObjectName(QStringLiteral("foldQuietStretches"));
    m_toggle->setFont(QuorlTheme::font(13.2));
    QPalette togglePalette = m_toggle->palette();
    togglePalette.setColor(QPalette::WindowText, chartMuted(palette()));
    m_toggle->setPalette(togglePalette);
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_toggle->setToolTip(QStringLiteral(
        "Fold stretches of 30 minutes or more where nothing here was working, testing or waiting on anyone"));
    m_toggle->setChecked(m_fold);
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) { setFold(on); });
    header->addWidget(m_toggle, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("performanceRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(qRound(7.2));
    layout->addWidget(m_rows);
    rebuild();
}

double PerformanceChartView::labelWidth(double width)
{
    return std::min(std::max(0.26 * width, 153.6), 268.8);
}

void PerformanceChartView::setChart(PerformanceChart chart)
{
    m_chart = std::move(chart);
    rebuild();
}

void PerformanceChartView::setFold(bool fold)
{
    if (fold == m_fold)
        return;
    m_fold = fold;
    m_toggle->setChecked(fold);
    rebuild();
}

void PerformanceChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLabels();
}

void PerformanceChartView::fitLabels()
{
    const int label = qRound(labelWidth(width()));
    for (QWidget *cell : m_labels)
        cell->setFixedWidth(label);
}

void PerformanceChartView::rebuild()
{
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    delete m_table;
    m_labels.clear();
    const std::vector<PerformanceRow> rows = m_chart.rows();
    const LifecycleTimeScale scale(m_chart, rows, m_fold);
    const QColor muted = chartMuted(palette());
    const int label = qRound(labelWidth(width()));

    const auto addRow = [&](QWidget *labelCell, QWidget *bar, int above = 0) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, above, 0, 0);
        line->setSpacing(qRound(14.4));
        labelCell->setFixedWidth(label);
        m_labels.push_back(labelCell);
        line->addWidget(labelCell, 0, Qt::AlignVCenter);
        line->addWidget(bar, 1, Qt::AlignVCenter);
        m_rowsLayout->addWidget(row);
    };
    const auto chartLine = [&](const PerformanceRow &row) {
        const std::optional<std::string> note = row.note();
        auto *cell = new ChartLabelCell(chartText(row.name), row.lead, note ? chartText(*note) : QString(),
                                        row.repeats >= 1 ? QColor(239, 68, 68) : muted);
        QWidget *bar = nullptr;
        if (row.notStarted)
            bar = chartLabel(QStringLiteral("not started"), 13.2, QFont::Normal, muted);
        else
            bar = new PerformanceBar(row.segments, scale, row.lead);
        addRow(cell, bar);
    };

    addRow(new QWidget, new PerformanceAxis(scale));
    if (m_chart.lead)
        chartLine(*m_chart.lead);
    for (const PerformanceGroup &group : m_chart.groups) {
        QLabel *title = chartHeading(chartText(group.title), muted);
        title->setObjectName(QStringLiteral("performanceGroup"));
        title->setContentsMargins(0, qRound(9.6), 0, 0);
        m_rowsLayout->addWidget(title);
        for (const PerformanceRow &row : group.rows)
            chartLine(row);
    }
    QLabel *queueLabel = chartLabel(QStringLiteral("Gate queue"), 14.4, QFont::Normal, muted);
    queueLabel->setToolTip(QStringLiteral("Gates waiting (pink) and running (purple) across the project"));
    addRow(queueLabel, new GateQueueStrip(m_chart.queue, m_chart.to, scale), qRound(9.6));

    fitLabels();
    m_table = new GateTable(m_chart.gates);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_table);
}

} // namespace quorl
