#include "lifecycle/pages/governance/governance_quick_look_layer.h"

#include "lifecycle/pages/governance/governance_view_parts.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/peeks/keyboard_hold.h"
#include "widgets/style/assistive_roles.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The card the quick look sits in; the content is clipped to its corners.
class GovernanceQuickLookFrame final : public QWidget {
public:
    explicit GovernanceQuickLookFrame(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), GovernanceQuickLookLayer::radius, GovernanceQuickLookLayer::radius);
        painter.fillPath(shape, QuorlTheme::card.in(palette()));
    }
};

} // namespace

GovernanceQuickLookLayer::GovernanceQuickLookLayer(QWidget *content, std::function<void()> close, QWidget *page)
    : QWidget(page), m_frame(new GovernanceQuickLookFrame(this)), m_content(content), m_close(std::move(close)),
      m_keyboard(new KeyboardHold(*this))
{
    // Tab goes round the quick look, never on to the page or the window's
    // bars behind the scrim, where Escape could no longer close it; closed,
    // the focus goes back to the card it was opened from. Taken before the
    // content is laid in, which may take the focus as it shows.
    m_keyboard->take(*this);
    setObjectName(QStringLiteral("quickLookLayer"));
    announceAsDialog(*this, QStringLiteral("Quick look"));
    setFocusPolicy(Qt::StrongFocus);
    m_frame->setObjectName(QStringLiteral("quickLookFrame"));
    auto *shadow = new QGraphicsDropShadowEffect(m_frame);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(22);
    shadow->setOffset(0, 5);
    m_frame->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content);
    m_content->installEventFilter(this);
    page->installEventFilter(this);
    place();
    show();
    raise();
    setFocus();
}

void GovernanceQuickLookLayer::dismiss()
{
    // Given back before the layer hides: hidden with the focus inside, Qt
    // would hand it on along the page first.
    m_keyboard->giveBack();
    hide();
    deleteLater();
}

bool GovernanceQuickLookLayer::focusNextPrevChild(bool next)
{
    return m_keyboard->moveFocus(next) || QWidget::focusNextPrevChild(next);
}

void GovernanceQuickLookLayer::place()
{
    QWidget *page = parentWidget();
    setGeometry(page->rect());
    const QSize size = GovernanceViewText::quickLookSize(page->size());
    m_frame->setGeometry((width() - size.width()) / 2, height() - bottomPadding - size.height(), size.width(),
                         size.height());
}

bool GovernanceQuickLookLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == m_content && event->type() == QEvent::Resize) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(m_content->rect()), radius, radius);
        m_content->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    return QWidget::eventFilter(watched, event);
}

void GovernanceQuickLookLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * scrimOpacity + 0.5)));
}

void GovernanceQuickLookLayer::mousePressEvent(QMouseEvent *event)
{
    if (!m_frame->geometry().contains(event->position().toPoint()) && m_close)
        m_close();
}

void GovernanceQuickLookLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_close) {
        m_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorl
