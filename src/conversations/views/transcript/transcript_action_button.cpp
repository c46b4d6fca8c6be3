#include "conversations/views/transcript/transcript_action_button.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace quorl {

TranscriptActionButton::TranscriptActionButton(const QString &title, const QString &symbol, const QString &label,
                                               QWidget *parent)
    : QToolButton(parent), m_symbol(symbol)
{
    setText(title);
    setToolButtonStyle(title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFont(QuorlTheme::font(12));
    setIconSize(QSize(14, 14));
    setToolTip(label);
    setAssistiveName(*this, label);
    setCursor(Qt::ArrowCursor);
    drawIcon();
    connect(this, &QToolButton::clicked, this, [this] {
        if (entry)
            handler(*entry);
    });
}

void TranscriptActionButton::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void TranscriptActionButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    drawIcon();
}

void TranscriptActionButton::showCopied(Clock &clock)
{
    const QString restored = m_copied.isActive() ? property("restoredSymbol").toString() : m_symbol;
    setProperty("restoredSymbol", restored);
    setSymbol(QStringLiteral("checkmark"));
    setAssistiveDescription(*this, QStringLiteral("Copied"));
    QPointer<TranscriptActionButton> self(this);
    m_copied = clock.schedule(std::chrono::milliseconds(1500), [self, restored] {
        if (!self)
            return;
        self->setSymbol(restored);
        setAssistiveDescription(*self, QString());
    });
}

void TranscriptActionButton::focusInEvent(QFocusEvent *event)
{
    QToolButton::focusInEvent(event);
    focusChanged();
}

void TranscriptActionButton::focusOutEvent(QFocusEvent *event)
{
    QToolButton::focusOutEvent(event);
    // The owner looks at the new focus widget, which Qt sets after this.
    QPointer<TranscriptActionButton> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->focusChanged();
    });
}

void TranscriptActionButton::paintEvent(QPaintEvent *event)
{
    if (m_opacity <= 0)
        return;
    QToolButton::paintEvent(event);
}

void TranscriptActionButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawIcon();
}

void TranscriptActionButton::drawIcon()
{
    const double ratio = devicePixelRatioF();
    QImage image = drawSymbol(m_symbol, 14, QuorlTheme::muted.in(palette()), ratio);
    setIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace quorl
