#include "lifecycle/views/bars/disk_bar.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "platform/theme/contrast.h"
#include "platform/theme/quorl_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace quorl {

DiskBar::DiskBar(EnvironmentDisk disk, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("diskBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qRound(barHeight));
    setMaximumWidth(qRound(maxWidth));
    setDisk(std::move(disk));
}

void DiskBar::setDisk(EnvironmentDisk disk)
{
    m_disk = std::move(disk);
    QStringList parts;
    for (const EnvironmentDisk::Part &part : m_disk.parts)
        parts << label(part);
    setToolTip(parts.join(QStringLiteral(" \u00B7 ")));
    update();
}

QColor DiskBar::colour(std::size_t position)
{
    static const std::array<QColor, 5> colours = {QColor(0x25, 0x63, 0xEB), QColor(0x7C, 0x3A, 0xED),
                                                  QColor(0x0F, 0x76, 0x6E), QColor(0xD9, 0x77, 0x06),
                                                  QColor(0x9C, 0xA3, 0xAF)};
    // Each part's name is written on it in white: the amber and the grey
    // take the deeper form of their hue that the words read on.
    return fillUnder(colours[std::min<std::size_t>(position, colours.size() - 1)], Qt::white, 4.5);
}

QString DiskBar::label(const EnvironmentDisk::Part &part)
{
    return QString::fromStdString(part.name + " " + LifecycleTime::disk(part.kb));
}

std::vector<double> DiskBar::widths(double width) const
{
    // A size that is zero or unknown fills none of the bar; parts that add
    // up to more than the total (du rounds each) share it, so that none
    // runs past its end.
    std::int64_t sum = 0;
    for (const EnvironmentDisk::Part &part : m_disk.parts)
        sum += std::max<std::int64_t>(part.kb, 0);
    const std::int64_t whole = std::max(m_disk.totalKB, sum);
    std::vector<double> widths;
    for (const EnvironmentDisk::Part &part : m_disk.parts)
        widths.push_back(m_disk.totalKB < 1 || part.kb < 1 ? 0.0 : width * double(part.kb) / double(whole));
    return widths;
}

QSize DiskBar::sizeHint() const
{
    return {qRound(maxWidth), qRound(barHeight)};
}

void DiskBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = std::min<double>(this->width(), maxWidth);
    const QRectF bar(0, (height() - barHeight) / 2, width, barHeight);
    QPainterPath clip;
    clip.addRoundedRect(bar, radius, radius);
    painter.setClipPath(clip);
    painter.setFont(QuorlTheme::font(10));
    const QFontMetricsF metrics(painter.font());
    double x = bar.left();
    const std::vector<double> segments = widths(width);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const QRectF segment(x, bar.top(), segments[i], bar.height());
        painter.fillRect(segment, colour(i));
        const QRectF text = segment.adjusted(padding, 0, -padding, 0);
        if (text.width() > 0) {
            painter.setPen(Qt::white);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(label(m_disk.parts[i]), Qt::ElideRight, text.width()));
        }
        x += segments[i];
    }
}

} // namespace quorl
