#include "lifecycle/views/work/runs_pane.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_animations.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/own_markup.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

ThemeColour toneColour(LifecycleRunLine::Tone tone)
{
    switch (tone) {
    case LifecycleRunLine::Tone::good:
        return LifecycleStyle::successText;
    case LifecycleRunLine::Tone::bad:
        return LifecycleStyle::redText;
    case LifecycleRunLine::Tone::warn:
        return LifecycleStyle::amberLine;
    case LifecycleRunLine::Tone::blue:
        return LifecycleStyle::blueStrong;
    case LifecycleRunLine::Tone::waiting:
        return LifecycleStyle::amberText;
    case LifecycleRunLine::Tone::plain:
        break;
    }
    return LifecycleStyle::mutedForeground;
}

// The pane's head, with its rule along the bottom.
class PaneHead final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }
};

// A result that breathes while it blinks.
class ResultLabel final : public QWidget {
public:
    ResultLabel(const QString &text, ThemeColour colour, bool blinks, QWidget *parent)
        : QWidget(parent), m_text(text), m_colour(colour), m_blink(new Blink(this, blinks))
    {
        setFont(QuorlTheme::font(11, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const QMargins margins = contentsMargins();
        return {int(std::ceil(metrics.horizontalAdvance(m_text))),
                int(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_blink->active() ? m_blink->opacity() : 1.0);
        painter.setPen(m_colour.in(palette()));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    ThemeColour m_colour;
    Blink *m_blink;
};

// A divider across the grid, between two lines.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), LifecycleStyle::border.in(palette())); }
};

// Beneath a run: its last output, in the terminal's font, and the button
// that opens its whole log; none when it has neither.
QWidget *outputRow(const LifecycleRunLine &line, const LifecycleParts::RunsPane::OpenLog &openLog, QWidget *parent)
{
    const bool opens = line.log && openLog;
    if (line.output.empty() && !opens)
        return nullptr;
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, px(8.64));
    column->setSpacing(px(4.8));
    if (!line.output.empty()) {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(QuorlTheme::font(12).pointSizeF());
        auto *output = new ThemedLabel(QString::fromStdString(line.output), LifecycleStyle::mutedForeground, mono, row);
        output->setObjectName(QStringLiteral("runOutput"));
        output->setWordWrap(true);
        output->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(output);
    }
    if (opens) {
        auto *button = new QPushButton(QStringLiteral("Open Log"), row);
        button->setObjectName(QStringLiteral("openRunLog"));
        button->setFont(QuorlTheme::font(12));
        QObject::connect(button, &QPushButton::clicked, row, [openLog, log = *line.log] { openLog(log); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return row;
}

} // namespace

bool LifecycleRunLine::blinks() const
{
    return tone == Tone::waiting || (tone == Tone::blue && result == "running");
}

LifecycleParts::RunsPane::RunsPane(const QString &symbol, const QString &title, const QString &note,
                                   const std::vector<LifecycleRunLine> &lines, OpenLog openLog, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("runsPane"));
    setFixedWidth(px(paneWidth));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new PaneHead(this);
    head->setFixedHeight(px(43.2));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(px(14.4), 0, px(14.4), 0);
    headRow->setSpacing(px(7.2));
    headRow->addWidget(new SymbolView(symbol, 12, LifecycleStyle::mutedForeground, head));
    headRow->addWidget(
        new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::DemiBold), head));
    headRow->addStretch(1);
    headRow->addWidget(new ThemedLabel(note, LifecycleStyle::mutedForeground, QuorlTheme::font(11), head));
    column->addWidget(head);

    auto *scroller = new QScrollArea(this);
    passTabThrough(*scroller, QStringLiteral("Runs"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    if (lines.empty()) {
        auto *none = new QVBoxLayout(body);
        none->setContentsMargins(px(14.4), px(14.4), px(14.4), px(14.4));
        auto *empty = new ThemedLabel(QStringLiteral("None yet"), LifecycleStyle::mutedForeground,
                                      QuorlTheme::font(14.4), body);
        empty->setObjectName(QStringLiteral("noneYet"));
        none->addWidget(empty);
        none->addStretch(1);
    } else {
        auto *grid = new QGridLayout(body);
        grid->setContentsMargins(px(21.6), px(4.8), px(21.6), px(4.8));
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(1, 1);
        int at = 0;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const LifecycleRunLine &line = lines[index];
            if (index > 0)
                grid->addWidget(new Divider(body), at++, 0, 1, 4);
            const QFont regular = QuorlTheme::font(15.6);
            auto *when =
                new ThemedLabel(QString::fromStdString(line.when), LifecycleStyle::mutedForeground, regular, body);
            QString what = QStringLiteral("<span style=\"font-weight:500\">%1</span>")
                               .arg(QString::fromStdString(line.title).toHtmlEscaped());
            if (!line.detail.empty())
                what += QStringLiteral("<span style=\"color:%1\"> \u00b7 %2</span>")
                            .arg(LifecycleStyle::mutedForeground.in(palette()).name(),
                                 QString::fromStdString(line.detail).toHtmlEscaped());
            auto *title = new ThemedLabel(what, LifecycleStyle::foreground, regular, body);
            drawAsOwnMarkup(*title);
            title->setWordWrap(true);
            title->setObjectName(QStringLiteral("runTitle"));
            const int pad = px(8.64);
            // At most two lines, within the padding every cell has: the rest is cut.
            title->setMaximumHeight(int(std::ceil(QFontMetricsF(regular).lineSpacing() * 2)) + 2 * pad);
            auto *duration = new ThemedLabel(QString::fromStdString(line.duration), LifecycleStyle::foreground,
                                             regular, body);
            duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto *result = new ResultLabel(QString::fromStdString(line.result), toneColour(line.tone), line.blinks(),
                                           body);
            result->setObjectName(QStringLiteral("runResult"));
            for (QWidget *cell : std::initializer_list<QWidget *>{when, title, duration, result})
                cell->setContentsMargins(0, pad, 0, pad);
            grid->addWidget(when, at, 0, Qt::AlignLeft | Qt::AlignTop);
            // Filling its cell, so that it wraps at the column's width.
            grid->addWidget(title, at, 1);
            grid->addWidget(duration, at, 2, Qt::AlignRight | Qt::AlignTop);
            grid->addWidget(result, at, 3, Qt::AlignLeft | Qt::AlignTop);
            ++at;
            if (QWidget *more = outputRow(line, openLog, body))
                grid->addWidget(more, at++, 1, 1, 3);
        }
        grid->setRowStretch(at, 1);
    }
    scroller->setWidget(body);
    column->addWidget(scroller, 1);
}

void LifecycleParts::RunsPane::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(0, 0, 1, height()), LifecycleStyle::border.in(palette()));
}

} // namespace quorl
