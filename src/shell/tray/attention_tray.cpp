#include "shell/tray/attention_tray.h"

#include "app/app_settings.h"
#include "app/attention_center.h"
#include "app/model/app_model.h"
#include "platform/theme/symbols.h"
#include "shell/menus/attention_menu.h"

#include <QApplication>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

namespace quorl {

AttentionTray::AttentionTray(AppModel &root, AttentionCenter &center, std::function<void()> quit, QObject *parent)
    : QObject(parent), m_root(&root), m_center(&center), m_quit(std::move(quit)), m_menu(new AttentionMenu)
{
    connect(&center, &AttentionCenter::itemsChanged, this, &AttentionTray::rebuild);
    // The root forwards the shared state's changes too: the settings, the
    // sessions and the recent projects.
    connect(&root, &ObservableModel::willChange, this, &AttentionTray::rebuildSoon);
    rebuild();
}

AttentionTray::~AttentionTray()
{
    delete m_icon;
    delete m_menu;
}

AttentionMenuLabel AttentionTray::label() const
{
    return AttentionMenuLabel::of(m_center ? m_center->items() : std::vector<AttentionItem>{});
}

QString AttentionTray::toolTip(const AttentionMenuLabel &label)
{
    if (!label.count)
        return QStringLiteral("Quorl");
    if (*label.count == 1)
        return QStringLiteral("Quorl: 1 conversation needs you");
    return QStringLiteral("Quorl: %1 conversations need you").arg(*label.count);
}

bool AttentionTray::shown() const
{
    return m_icon && m_icon->isVisible();
}

QIcon AttentionTray::icon(const AttentionMenuLabel &label, const QPalette &palette)
{
    constexpr int side = 32;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage symbol = drawSymbol(QString::fromStdString(label.symbol), label.count ? 24 : 30,
                                     palette.color(QPalette::WindowText));
    painter.drawImage(QPoint(0, 0), symbol);
    if (label.count) {
        const QString digits = QString::number(*label.count);
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        const int width = std::max(16, QFontMetrics(font).horizontalAdvance(digits) + 6);
        const QRectF bubble(side - width, side - 16, width, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0x30, 0x25));
        painter.drawRoundedRect(bubble, 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(bubble, Qt::AlignCenter, digits);
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

void AttentionTray::rebuildSoon()
{
    if (std::exchange(m_rebuildQueued, true))
        return;
    // The model announces before its values change.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

void AttentionTray::rebuild()
{
    if (!m_root || !m_center)
        return;
    m_menu->setEntries(attentionMenuEntries(*m_root, m_center->items(), m_quit));
    follow();
}

void AttentionTray::follow()
{
    const bool wanted = m_root->settings().showInMenuBar && QSystemTrayIcon::isSystemTrayAvailable();
    if (!wanted) {
        if (m_icon)
            m_icon->hide();
        return;
    }
    if (!m_icon) {
        m_icon = new QSystemTrayIcon;
        m_icon->setContextMenu(m_menu);
        // A click on the icon itself opens the same menu as a right click.
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
    }
    const AttentionMenuLabel current = label();
    m_icon->setIcon(icon(current, QApplication::palette()));
    m_icon->setToolTip(toolTip(current));
    m_icon->show();
}

} // namespace quorl
