#include "shell/project_window/environments_item.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

constexpr double environmentsPadding = 4.8;
constexpr double environmentsGap = 5.8;
constexpr double environmentsSymbolSize = 11;

} // namespace

EnvironmentsItem::EnvironmentsItem(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("environmentsItem"));
    setFont(QuorlTheme::font(14.4));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    show(0, 0, m_foreground);
}

QString EnvironmentsItem::environmentsText(int count, std::int64_t diskKB)
{
    QString words = QString::number(count) + QStringLiteral(" env");
    if (count != 1)
        words += QLatin1Char('s');
    if (count >= 1)
        words += QStringLiteral(" · ") + QString::fromStdString(LifecycleTime::disk(diskKB));
    return words;
}

QString EnvironmentsItem::environmentsHelp(int count, std::int64_t diskKB)
{
    if (count < 1)
        return QString::fromLatin1(noneHelp);
    return QString::number(count) + (count == 1 ? QStringLiteral(" environment") : QStringLiteral(" environments")) +
           QStringLiteral(", taking ") + QString::fromStdString(LifecycleTime::disk(diskKB)) +
           QStringLiteral(" beyond the repository");
}

void EnvironmentsItem::show(int count, std::int64_t diskKB, const QColor &foreground)
{
    setText(environmentsText(count, diskKB));
    setToolTip(environmentsHelp(count, diskKB));
    setAssistiveName(*this, environmentsText(count, diskKB));
    m_foreground = foreground;
    updateGeometry();
    update();
}

QSize EnvironmentsItem::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = 2 * environmentsPadding + environmentsSymbolSize + environmentsGap +
                         metrics.horizontalAdvance(QAbstractButton::text());
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())));
}

void EnvironmentsItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor symbolColour = m_foreground;
    symbolColour.setAlphaF(symbolColour.alphaF() * 0.7);
    const QRectF box(environmentsPadding, (height() - environmentsSymbolSize) / 2, environmentsSymbolSize,
                     environmentsSymbolSize);
    painter.drawImage(box, drawSymbol(QStringLiteral("server.rack"), environmentsSymbolSize, symbolColour,
                                      devicePixelRatioF()));
    const QFontMetricsF metrics(font());
    painter.setPen(m_foreground);
    painter.setFont(font());
    painter.drawText(QPointF(box.right() + environmentsGap, (height() - metrics.height()) / 2 + metrics.ascent()),
                     QAbstractButton::text());
}

} // namespace quorl
