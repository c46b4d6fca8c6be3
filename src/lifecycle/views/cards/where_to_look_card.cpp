#include "lifecycle/views/cards/where_to_look_card.h"

#include "lifecycle/engine/decision/input_kind_words.h"
#include "lifecycle/views/place_line.h"
#include "lifecycle/views/show_opener.h"
#include "platform/browsers/browser_catalog.h"
#include "platform/theme/symbols.h"
#include "platform/views/browser_menus.h"
#include "widgets/buttons/button_tint.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The kind's symbol on its softly tinted rounded tile.
class KindTile final : public QWidget {
public:
    explicit KindTile(QString symbol) : m_symbol(std::move(symbol)) { setFixedSize(43, 43); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(LifecycleStyle::amberLine.in(palette()), 0.12));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        const QImage image = drawSymbol(m_symbol, 18, LifecycleStyle::amberText.in(palette()), devicePixelRatioF());
        const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        painter.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), image);
    }

private:
    QString m_symbol;
};

QIcon icon(const QString &name, const QColor &tint, double ratio)
{
    return QIcon(QPixmap::fromImage(drawSymbol(name, 14, tint, ratio)));
}

} // namespace

QString WhereToLookCard::kindSymbol(SurfaceKind kind)
{
    return QString::fromLatin1(surfaceSymbol(kind));
}

WhereToLookCard::WhereToLookCard(ShowPlace place, ShowOpener &opener, BrowserCatalog &catalog, QWidget *parent)
    : QWidget(parent), m_place(std::move(place)), m_opening(m_place.opening()), m_opener(opener), m_catalog(catalog)
{
    setObjectName(QStringLiteral("whereToLook"));
    const QString line = QString::fromStdString(m_place.line());
    const QString surface = QString::fromStdString(m_place.surface);
    setAssistiveName(*this, QStringLiteral("Where to look: ") + surface + QStringLiteral(", ") + line);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(17, 14, 17, 14);
    row->setSpacing(14);
    auto *tile = new KindTile(kindSymbol(m_place.kind));
    tile->setObjectName(QStringLiteral("kind"));
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    QFont captionFont = QuorlTheme::font(10.5, QFont::DemiBold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.525);
    auto *caption = new ThemedLabel(QStringLiteral("WHERE TO LOOK"), LifecycleStyle::mutedForeground, captionFont);
    caption->setObjectName(QStringLiteral("caption"));
    heading->addWidget(caption, 0, Qt::AlignVCenter);
    auto *name = new ThemedLabel(surface, LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::DemiBold));
    name->setObjectName(QStringLiteral("surface"));
    heading->addWidget(name, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    column->addLayout(heading);
    column->addWidget(new PlaceLine(m_place, 16.8, m_opener, m_catalog));
    row->addLayout(column, 1);

    if (m_opening) {
        auto *open = new QPushButton(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("open"));
        open->setIcon(icon(QStringLiteral("arrow.up.right.square"), Qt::white, devicePixelRatioF()));
        tintButton(*open, LifecycleStyle::amberLine.in(palette()), Qt::white);
        connect(open, &QPushButton::clicked, this, [this] { m_opener.open(*m_opening, m_place.browser); });
        row->addWidget(open, 0, Qt::AlignVCenter);
        m_open = open;
        if (m_opening->kind == ShowPlace::Opening::Kind::web) {
            auto *more = new QToolButton;
            more->setObjectName(QStringLiteral("openWith"));
            more->setIcon(icon(QStringLiteral("chevron.down"), palette().color(QPalette::ButtonText),
                               devicePixelRatioF()));
            more->setPopupMode(QToolButton::InstantPopup);
            more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
            more->setToolTip(QStringLiteral("Open with another browser or profile, or copy the link"));
            setAssistiveName(*more, QStringLiteral("Open with"));
            more->setMenu(openWithItems(m_opening->url, m_catalog, m_opener.browsers(), more));
            row->addWidget(more, 0, Qt::AlignVCenter);
        }
    }
    auto *copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copy"));
    copy->setIcon(icon(QStringLiteral("doc.on.doc"), palette().color(QPalette::ButtonText), devicePixelRatioF()));
    copy->setToolTip(QStringLiteral("Copy ") + line);
    setAssistiveName(*copy, copy->toolTip());
    connect(copy, &QToolButton::clicked, this, [line] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(line);
    });
    row->addWidget(copy, 0, Qt::AlignVCenter);

    connect(&m_catalog, &BrowserCatalog::changed, this, [this] { refreshTips(); });
    refreshTips();
}

void WhereToLookCard::refreshTips()
{
    if (m_open)
        m_open->setToolTip(ShowOpener::help(*m_opening, m_catalog.label(m_place.browser)));
}

void WhereToLookCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.setPen(QPen(faded(LifecycleStyle::amberLine.in(palette()), 0.5), 1));
    painter.drawRoundedRect(card, 12, 12);
}

} // namespace quorl
