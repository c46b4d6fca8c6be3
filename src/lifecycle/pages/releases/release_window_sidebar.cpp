#include "conversations/lifecycle/work_format.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/release_cards.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/heads.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace quorl {

namespace {

// A block of the sidebar drawn with a rule along its bottom (or top), and
// optionally a tint.
class SidebarBlock final : public QWidget {
public:
    SidebarBlock(bool ruleOnTop, std::optional<std::pair<ThemeColour, double>> tint = std::nullopt)
        : m_ruleOnTop(ruleOnTop), m_tint(tint)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_tint)
            painter.fillRect(rect(), faded(m_tint->first.in(palette()), m_tint->second));
        painter.fillRect(QRect(0, m_ruleOnTop ? 0 : height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }

private:
    bool m_ruleOnTop;
    std::optional<std::pair<ThemeColour, double>> m_tint;
};

// One navigation entry: icon, label, the live dot and the badge; the
// chosen one semibold on the header colour. A button, so that Tab reaches
// it and Space opens its section as a click does.
class ReleaseNavEntry final : public QAbstractButton {
public:
    ReleaseNavEntry(const QString &symbol, const QString &label, bool selected, bool live,
                    const std::optional<std::string> &badge, std::function<void()> choose)
        : m_selected(selected)
    {
        connect(this, &QAbstractButton::clicked, this, [choose = std::move(choose)] {
            if (choose)
                choose();
        });
        setCursor(Qt::PointingHandCursor);
        setAssistiveName(*this, label);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(px(9.6), px(6), px(9.6), px(6));
        row->setSpacing(px(7.2));
        auto *icon = new SymbolView(symbol, 13, selected ? LifecycleStyle::foreground : LifecycleStyle::mutedForeground);
        icon->setFixedWidth(16);
        row->addWidget(icon);
        row->addWidget(new ElidedLabel(label, LifecycleStyle::foreground,
                                       QuorlTheme::font(12.6, selected ? QFont::DemiBold : QFont::Normal)),
                       1);
        if (live) {
            auto *dot = new QWidget;
            dot->setObjectName(QStringLiteral("live"));
            dot->setFixedSize(7, 7);
            dot->setToolTip(QStringLiteral("live"));
            dot->setAttribute(Qt::WA_TranslucentBackground);
            dot->installEventFilter(this);
            row->addWidget(dot);
        }
        if (badge) {
            auto *text = new ThemedLabel(QString::fromStdString(*badge), LifecycleStyle::mutedForeground,
                                         QuorlTheme::font(11));
            text->setObjectName(QStringLiteral("badge"));
            row->addWidget(text);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *dot = static_cast<QWidget *>(watched);
            QPainter painter(dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(34, 197, 94));
            painter.drawEllipse(dot->rect());
            return true;
        }
        return QAbstractButton::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, faded(LifecycleStyle::header.in(palette()), 0.3));
    }

private:
    bool m_selected;
};

ThemedLabel *sidebarHeading(const QString &text)
{
    QFont font = QuorlTheme::font(10.8, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    auto *heading = new ThemedLabel(text.toUpper(), LifecycleStyle::mutedForeground, font);
    heading->setContentsMargins(0, px(4.8), 0, px(2.4));
    return heading;
}

QPushButton *sidebarButton(const QString &text, LifecycleParts::ButtonLook::Size size, bool good)
{
    auto *button = new QPushButton(text);
    (new LifecycleParts::ButtonLook(size, good))->apply(*button);
    return button;
}

ThemeColour lineColour(ReleasesSnapshot::Line::Tone tone)
{
    switch (tone) {
    case ReleasesSnapshot::Line::Tone::merged:
        return LifecycleStyle::successText;
    case ReleasesSnapshot::Line::Tone::waiting:
        return LifecycleStyle::amberStage;
    case ReleasesSnapshot::Line::Tone::plain:
        break;
    }
    return LifecycleStyle::mutedForeground;
}

// A line of the epic list with its faint rule below.
class EpicLineRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), faded(LifecycleStyle::border.in(palette()), 0.7));
    }
};

} // namespace

void ReleaseWindow::rebuildSidebar(const ReleasesSnapshot::Entry &entry)
{
    if (!m_sidebarColumn)
        return;
    // Drawn anew with every snapshot and as an action ends, the sidebar
    // keeps the keyboard at its place among its controls.
    redrawKeepingFocus(*m_sidebar, [&] { fillSidebar(entry); });
}

void ReleaseWindow::fillSidebar(const ReleasesSnapshot::Entry &entry)
{
    emptyLayoutLater(*m_sidebarColumn);

    auto *summary = new SidebarBlock(false);
    summary->setObjectName(QStringLiteral("summary"));
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(px(14.4), px(14.4), px(14.4), px(14.4));
    summaryColumn->setSpacing(px(9.6));
    auto *titleRow = new QHBoxLayout;
    auto *title = new ElidedLabel(QStringLiteral("Release ") + QString::fromStdString(entry.version),
                                  LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::DemiBold));
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title, 1);
    auto *count = new ThemedLabel(QString::number(entry.lines.size()), LifecycleStyle::mutedForeground,
                                  QuorlTheme::font(11));
    count->setObjectName(QStringLiteral("epicCount"));
    count->setToolTip(QString::fromStdString(WorkFormat::count(std::int64_t(entry.lines.size()), "epic")));
    count->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; padding: 0 6px; }")
                             .arg(LifecycleStyle::border.in(palette()).name(QColor::HexArgb)));
    titleRow->addWidget(count);
    summaryColumn->addLayout(titleRow);
    summaryColumn->addWidget(new StageBar(entry.segments, StageBarForm::compressed, false, {}, std::nullopt));
    auto *progress = new ThemedLabel(QString::fromStdString(entry.progress()), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(11));
    progress->setObjectName(QStringLiteral("progress"));
    progress->setWordWrap(true);
    summaryColumn->addWidget(progress);
    m_sidebarColumn->addWidget(summary);

    m_sidebarColumn->addWidget(navigation(entry));

    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Release"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(epicList(entry));
    clearScrollGround(*scroll);
    m_sidebarColumn->addWidget(scroll, 1);

    if (m_error) {
        auto *error = new ThemedLabel(*m_error, LifecycleStyle::destructive, QuorlTheme::font(11));
        error->setObjectName(QStringLiteral("error"));
        error->setWordWrap(true);
        error->setContentsMargins(px(14.4), px(7.2), px(14.4), px(7.2));
        m_sidebarColumn->addWidget(error);
    }
    if (QWidget *box = callout(entry))
        m_sidebarColumn->addWidget(box);
}

QWidget *ReleaseWindow::navigation(const ReleasesSnapshot::Entry &entry)
{
    auto *block = new SidebarBlock(false);
    block->setObjectName(QStringLiteral("navigation"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(px(7.2), px(7.2), px(7.2), px(7.2));
    column->setSpacing(px(2.4));
    struct NavSpec {
        ReleaseSection section;
        const char *symbol;
        const char *label;
    };
    const NavSpec specs[] = {
        {ReleaseSection::agent, "bubble.left", "Release agent"},
        {ReleaseSection::settings, "gearshape", "Settings"},
        {ReleaseSection::performance, "chart.bar.xaxis", "Performance"},
    };
    for (const NavSpec &spec : specs) {
        auto *item = new ReleaseNavEntry(QString::fromLatin1(spec.symbol), QString::fromLatin1(spec.label),
                                         spec.section == m_section, ReleaseViewRules::live(spec.section, entry),
                                         ReleaseViewRules::badge(spec.section, entry),
                                         [this, section = spec.section] { setSection(section); });
        item->setObjectName(QStringLiteral("nav.") + QString::fromLatin1(spec.label));
        column->addWidget(item);
    }
    return block;
}

QWidget *ReleaseWindow::epicList(const ReleasesSnapshot::Entry &entry)
{
    const bool editable = ReleaseViewRules::editable(entry);
    const bool settled = entry.started && entry.column != ReleasesSnapshot::Entry::Column::released;
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("epics"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(px(14.4), px(9.6), px(14.4), px(9.6));
    column->setSpacing(px(4.8));
    column->addWidget(sidebarHeading(QStringLiteral("Epics · merged in this order")));
    if (entry.lines.empty())
        column->addWidget(new ColumnNote(QStringLiteral("No epics yet.")));
    for (const ReleasesSnapshot::Line &line : entry.lines) {
        auto *row = new EpicLineRow;
        row->setObjectName(QStringLiteral("epic"));
        row->setToolTip(QString::fromStdString(line.title)
                        + (settled ? QStringLiteral(" · stop the release to change its epics") : QString()));
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, px(4.8), 0, px(4.8));
        cells->setSpacing(px(7.2));
        auto *position = new ThemedLabel(QString::number(line.position), LifecycleStyle::mutedForeground,
                                         QuorlTheme::font(11));
        position->setFixedWidth(12);
        cells->addWidget(position);
        cells->addWidget(new ElidedLabel(QString::fromStdString(line.title), LifecycleStyle::foreground,
                                         QuorlTheme::font(12)),
                         1);
        auto *state = new ElidedLabel(QString::fromStdString(line.state), lineColour(line.tone), QuorlTheme::font(11));
        state->setObjectName(QStringLiteral("state"));
        cells->addWidget(state);
        if (editable) {
            if (line.position >= 2) {
                QPushButton *earlier = LifecycleParts::iconButton(
                    QStringLiteral("arrow.up"), QStringLiteral("Merge earlier"), QStringLiteral("Merge earlier"),
                    [this, id = line.id, position = line.position] { mergeEarlier(id, position - 1); });
                earlier->setObjectName(QStringLiteral("mergeEarlier"));
                cells->addWidget(earlier);
            }
            QPushButton *out = LifecycleParts::iconButton(
                QStringLiteral("xmark"), QStringLiteral("Take out of this release"),
                QStringLiteral("Take out of this release"), [this, id = line.id] { takeOut(id); });
            out->setObjectName(QStringLiteral("takeOut"));
            cells->addWidget(out);
        }
        column->addWidget(row);
    }
    if (editable && !m_snapshot.ready.empty()) {
        column->addSpacing(px(9.6));
        column->addWidget(sidebarHeading(QStringLiteral("Available epics")));
        for (const ReleasesSnapshot::ReadyEpic &ready : m_snapshot.ready) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("available"));
            auto *cells = new QHBoxLayout(row);
            cells->setContentsMargins(0, px(2.4), 0, px(2.4));
            cells->setSpacing(px(7.2));
            cells->addWidget(new ElidedLabel(QString::fromStdString(ready.title), LifecycleStyle::foreground,
                                             QuorlTheme::font(12)),
                             1);
            const double seconds = std::chrono::duration<double>(m_snapshot.now - ready.readySince).count();
            cells->addWidget(new ThemedLabel(
                QStringLiteral("ready ") + QString::fromStdString(LifecycleClock::span(seconds, false)),
                LifecycleStyle::mutedForeground, QuorlTheme::font(11)));
            QPushButton *add = sidebarButton(QStringLiteral("Add"), LifecycleParts::ButtonLook::Size::small, false);
            add->setObjectName(QStringLiteral("add"));
            connect(add, &QPushButton::clicked, this, [this, id = ready.id] { ReleaseWindow::add(id); });
            cells->addWidget(add);
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    return list;
}

QWidget *ReleaseWindow::callout(const ReleasesSnapshot::Entry &entry)
{
    switch (ReleaseViewRules::callout(entry)) {
    case ReleaseViewRules::Callout::none:
        return nullptr;
    case ReleaseViewRules::Callout::stop: {
        auto *box = new SidebarBlock(true);
        box->setObjectName(QStringLiteral("callout"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(px(14.4), px(12), px(14.4), px(12));
        row->setSpacing(px(9.6));
        QPushButton *stopping = sidebarButton(QStringLiteral("Stop"), LifecycleParts::ButtonLook::Size::small, false);
        stopping->setObjectName(QStringLiteral("stop"));
        connect(stopping, &QPushButton::clicked, this, &ReleaseWindow::stop);
        row->addWidget(stopping);
        row->addWidget(new ThemedLabel(QStringLiteral("Throws the branch away"), LifecycleStyle::mutedForeground,
                                       QuorlTheme::font(11)));
        row->addStretch(1);
        return box;
    }
    case ReleaseViewRules::Callout::start:
        break;
    }
    auto *box = new SidebarBlock(true, std::pair(LifecycleStyle::muted, 0.35));
    box->setObjectName(QStringLiteral("callout"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(px(14.4), px(12), px(14.4), px(14.4));
    column->setSpacing(px(9.6));
    auto *label = new QHBoxLayout;
    label->setSpacing(px(7.2));
    label->addWidget(new SymbolView(QStringLiteral("shippingbox"), 13, LifecycleStyle::foreground));
    label->addWidget(new ThemedLabel(QStringLiteral("Start the release"), LifecycleStyle::foreground,
                                     QuorlTheme::font(12.6, QFont::DemiBold)),
                     1);
    column->addLayout(label);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(px(9.6));
    QPushButton *starting = sidebarButton(QStringLiteral("Start"), LifecycleParts::ButtonLook::Size::regular, true);
    starting->setObjectName(QStringLiteral("start"));
    const bool hasEpics = !entry.lines.empty();
    starting->setEnabled(hasEpics && !m_working);
    starting->setToolTip(hasEpics ? QStringLiteral("Settles its epics and settings; its release agent runs it as soon "
                                                   "as it can")
                                  : QStringLiteral("Add an epic first."));
    connect(starting, &QPushButton::clicked, this, &ReleaseWindow::start);
    buttons->addWidget(starting);
    QPushButton *deleting = sidebarButton(QStringLiteral("Delete"), LifecycleParts::ButtonLook::Size::regular, false);
    deleting->setObjectName(QStringLiteral("delete"));
    connect(deleting, &QPushButton::clicked, this, &ReleaseWindow::remove);
    buttons->addWidget(deleting);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // A disabled button alone does not say why; the line under it does,
    // without a pointer resting on it.
    if (!starting->isEnabled()) {
        auto *waits = new ThemedLabel(hasEpics ? QStringLiteral("Start waits for the change under way to finish.")
                                               : QStringLiteral("Add an epic first."),
                                      LifecycleStyle::mutedForeground, QuorlTheme::font(11));
        waits->setObjectName(QStringLiteral("startWaits"));
        waits->setWordWrap(true);
        column->addWidget(waits);
    }
    return box;
}

} // namespace quorl
