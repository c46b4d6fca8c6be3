#include "lifecycle/views/place_line.h"

#include "lifecycle/views/show_opener.h"
#include "platform/browsers/browser_catalog.h"
#include "platform/browsers/browser_opener.h"
#include "platform/views/browser_menus.h"
#include "widgets/style/lifecycle_style.h"

#include <QMenu>
#include <QPainter>

namespace quorl {

PlaceLine::PlaceLine(ShowPlace place, double size, ShowOpener &opener, BrowserCatalog &catalog, QWidget *parent)
    : QAbstractButton(parent), m_place(std::move(place)), m_opening(m_place.opening()),
      m_line(QString::fromStdString(m_place.line())), m_opener(opener), m_catalog(catalog)
{
    setObjectName(QStringLiteral("placeLine"));
    QFont font = QuorlTheme::font(size, QFont::Normal, true);
    font.setUnderline(m_opening && m_opening->kind == ShowPlace::Opening::Kind::web);
    setFont(font);
    setText(m_line);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!m_opening) {
        setFocusPolicy(Qt::NoFocus);
    } else {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_opening->kind == ShowPlace::Opening::Kind::web)
                m_opener.browsers().openOrAlert(m_opening->url, m_place.browser);
            else
                m_opener.open(*m_opening, m_place.browser);
        });
    }
    if (m_opening && m_opening->kind == ShowPlace::Opening::Kind::web) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QMenu *menu = openWithMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(mapToGlobal(at));
        });
    }
    // The labels of the tooltips follow the installed browsers.
    connect(&m_catalog, &BrowserCatalog::changed, this, [this] { refreshTip(); });
    refreshTip();
}

void PlaceLine::refreshTip()
{
    if (!m_opening) {
        setToolTip(m_line);
        return;
    }
    const std::string label = m_catalog.label(m_place.browser);
    if (m_opening->kind == ShowPlace::Opening::Kind::web)
        setToolTip(QStringLiteral("Open in ") + QString::fromStdString(label)
                   + QStringLiteral("; right-click to open elsewhere or copy"));
    else
        setToolTip(ShowOpener::help(*m_opening, label) + QLatin1Char('\n') + m_line);
}

QMenu *PlaceLine::openWithMenu(QWidget *parent)
{
    if (!m_opening || m_opening->kind != ShowPlace::Opening::Kind::web)
        return nullptr;
    return openWithItems(m_opening->url, m_catalog, m_opener.browsers(), parent);
}

QString PlaceLine::shownText() const
{
    // A line break in an address would start a second line.
    return fontMetrics().elidedText(QString(m_line).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideMiddle,
                                    width());
}

QSize PlaceLine::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_line) + 2, metrics.height()};
}

QSize PlaceLine::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("……")) * 2, fontMetrics().height()};
}

bool PlaceLine::hitButton(const QPoint &position) const
{
    return m_opening && QAbstractButton::hitButton(position);
}

void PlaceLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    QColor colour = LifecycleStyle::foreground.in(palette());
    if (isDown())
        colour = faded(colour, 0.6);
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter, shownText());
}

} // namespace quorl
