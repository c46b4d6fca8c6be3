#include "lifecycle/views/proposal/proposal_view_parts.h"

#include "lifecycle/views/cards/where_to_look_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorl::ProposalViewParts {

QLabel *text(const QString &value, double size, QFont::Weight weight, ThemeColour colour, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setFont(QuorlTheme::font(size, weight));
    label->setTextFormat(Qt::PlainText);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour.in(colours));
    label->setPalette(colours);
    return label;
}

QLabel *text(const std::string &value, double size, QFont::Weight weight, ThemeColour colour, QWidget *parent)
{
    return text(QString::fromStdString(value), size, weight, colour, parent);
}

QLabel *capitals(const QString &value, double size, double tracking, ThemeColour colour, QWidget *parent)
{
    QLabel *label = text(value, size, QFont::DemiBold, colour, parent);
    QFont font = label->font();
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    label->setFont(font);
    return label;
}

QVBoxLayout *column(QWidget *owner, double spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(std::lround(spacing)));
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

void emptyLater(QLayout &layout)
{
    while (QLayoutItem *item = layout.takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

QHBoxLayout *row(QWidget *owner, double spacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(std::lround(spacing)));
    return layout;
}

Ruled::Ruled(ThemeColour rule, double opacity, QWidget *parent) : QWidget(parent), m_rule(rule), m_opacity(opacity) {}

void Ruled::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), faded(m_rule.in(palette()), m_opacity));
}

Card::Card(double radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.drawRoundedRect(bounds, m_radius, m_radius);
}

QWidget *section(const QString &title, QWidget *content)
{
    auto *box = new QWidget;
    QVBoxLayout *layout = column(box, 12);
    layout->addWidget(capitals(title, 13.2, 0.528, LifecycleStyle::mutedForeground, box));
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

QString surfaceSymbol(const std::optional<SurfaceKind> &kind)
{
    return kind ? WhereToLookCard::kindSymbol(*kind) : QStringLiteral("rectangle");
}

} // namespace quorl::ProposalViewParts
