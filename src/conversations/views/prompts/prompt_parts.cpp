#include "conversations/views/prompts/prompt_parts.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QStringList>

#include <algorithm>

namespace quorl {

PromptBand::PromptBand(ThemeColour accent, double fill, double line, QWidget *parent)
    : QWidget(parent), m_accent(accent), m_fill(fill), m_line(line)
{
}

void PromptBand::setAccent(ThemeColour accent)
{
    m_accent = accent;
    update();
}

void PromptBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor accent = m_accent.in(palette());
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    painter.fillRect(rect(), faded(accent, m_fill));
    painter.fillRect(QRect(0, height() - 1, width(), 1), faded(accent, m_line));
}

FilledPanel::FilledPanel(ThemeColour colour, double opacity, double radius, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_opacity(opacity), m_radius(radius)
{
}

void FilledPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(m_colour.in(palette()), m_opacity));
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

namespace PromptParts {

SymbolView *mark(const QString &name, double size, ThemeColour colour)
{
    auto *view = new SymbolView(name, size, colour);
    view->setContentsMargins(1, 1, 1, 1);
    return view;
}

QWidget *heading(const QString &symbol, ThemeColour accent, const QString &title)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("heading"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    SymbolView *symbolMark = mark(symbol, 11, accent);
    symbolMark->setObjectName(QStringLiteral("symbol"));
    layout->addWidget(symbolMark, 0, Qt::AlignVCenter);
    auto *label = new ThemedLabel(title, LifecycleStyle::mutedForeground, QuorlTheme::font(11, QFont::DemiBold));
    label->setObjectName(QStringLiteral("title"));
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

QLabel *text(const QString &value, ThemeColour colour, const QFont &font, int lines, bool selectable)
{
    auto *label = new ThemedLabel(value, colour, font);
    label->setWordWrap(true);
    // Lines past the limit are cut off below it. The limit is the height
    // the label itself asks for that many lines, so the last one is whole.
    const QStringList rows(std::max(lines, 1), QStringLiteral("X"));
    const QRect room(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label->setMaximumHeight(QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, rows.join(u'\n')).height());
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *errorLine()
{
    QLabel *line = text(QString(), LifecycleStyle::destructive, QuorlTheme::font(11), 2, true);
    line->setObjectName(QStringLiteral("error"));
    line->hide();
    return line;
}

void showError(QLabel &line, const std::optional<std::string> &error)
{
    line.setText(error ? QString::fromStdString(*error) : QString());
    line.setVisible(error.has_value());
}

QWidget *spinner()
{
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("sending"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(36, 6);
    busy->hide();
    return busy;
}

} // namespace PromptParts

} // namespace quorl
