#include "widgets/layout/heads.h"

#include "platform/theme/symbols.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace quorl::LifecycleParts {

namespace {

constexpr double itemSpacing = 9.6;
constexpr double trailingPadding = 12;
constexpr double inlineLeading = 28.8;
constexpr double inlineVertical = 9.6;
constexpr double buttonGap = 2;
constexpr double afterGap = 4.8;

QIcon symbolIcon(const QString &name)
{
    // Drawn black: the button look tints it in its label colour.
    return QIcon(QPixmap::fromImage(drawSymbol(name, 12, Qt::black, 2.0)));
}

// Padding after an item inside the head's row.
QWidget *trailedBy(QWidget *item, double after, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, px(after), 0);
    row->addWidget(item);
    return holder;
}

} // namespace

QPushButton *iconButton(const QString &symbol, const QString &help, const QString &name, std::function<void()> action,
                        QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(12, 12));
    button->setToolTip(help);
    setAssistiveName(*button, name);
    (new IconButtonStyle)->apply(*button);
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

HeadFrame::HeadFrame(std::optional<QColor> background, QColor foreground, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setSpacing(px(itemSpacing));
    m_row->setContentsMargins(0, 0, px(trailingPadding), 1);
    setFixedHeight(px(windowHeight));
    setColours(background, foreground);
}

void HeadFrame::setColours(std::optional<QColor> background, QColor foreground)
{
    m_background = background;
    m_foreground = foreground;
    applyColours();
    update();
}

void HeadFrame::takeProjectColours(const ProjectPalette &palette)
{
    if (m_background != palette.background || m_foreground != palette.foreground)
        setColours(palette.background, palette.foreground);
}

void HeadFrame::applyColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, m_foreground);
    colours.setColor(QPalette::ButtonText, m_foreground);
    // What stands on a coloured head takes the appearance of its colour,
    // so muted marks stay readable on a light head in a dark window.
    if (m_background)
        colours.setColor(QPalette::Window, *m_background);
    FocusRing::setGround(*this, m_background.value_or(QColor()));
    // Setting the palette announces a change of its own: only a real
    // difference is set.
    if (colours != palette() || colours.resolveMask() != palette().resolveMask())
        setPalette(colours);
}

void HeadFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void HeadFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background)
        painter.fillRect(rect(), *m_background);
    painter.fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
}

AppWindowHead::AppWindowHead(const QString &symbol, const QString &title, QWidget *parent)
    : HeadFrame(LifecycleStyle::header.in(ColourScheme::light), LifecycleStyle::headerText.in(ColourScheme::light),
                parent)
{
    setObjectName(QStringLiteral("appWindowHead"));
    row().setContentsMargins(px(trailingPadding), 0, px(trailingPadding), 1);
    row().addWidget(new SymbolView(symbol, 13, LifecycleStyle::headerMuted, this));
    row().addWidget(new ThemedLabel(title, LifecycleStyle::headerText, QuorlTheme::font(15.6, QFont::DemiBold), this));
    row().addStretch(1);
}

PopoutHead::PopoutHead(Inline actions, QWidget *more, QWidget *leading, QWidget *parent)
    : HeadFrame(std::nullopt, LifecycleStyle::foreground.in(parent ? parent->palette() : QPalette()), parent),
      m_windowed(false)
{
    setObjectName(QStringLiteral("popoutHead"));
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    row().setContentsMargins(px(inlineLeading), px(inlineVertical), px(trailingPadding), px(inlineVertical) + 1);
    if (leading)
        row().addWidget(leading);
    row().addStretch(1);
    auto *buttons = new QWidget(this);
    auto *group = new QHBoxLayout(buttons);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(px(buttonGap));
    if (more)
        group->addWidget(trailedBy(more, afterGap, buttons));
    if (actions.opensConversation) {
        auto *open = new QPushButton(QStringLiteral("Open"), buttons);
        open->setIcon(symbolIcon(QStringLiteral("arrow.up.right.square")));
        open->setIconSize(QSize(12, 12));
        open->setToolTip(QStringLiteral("Open in its own window, with its conversation"));
        (new ButtonLook(ButtonLook::Size::small, false))->apply(*open);
        connect(open, &QPushButton::clicked, this, [action = actions.openWindow] {
            if (action)
                action();
        });
        m_open = open;
        group->addWidget(trailedBy(open, afterGap, buttons));
    } else {
        m_open = iconButton(QStringLiteral("arrow.up.right.square"), QStringLiteral("Open in its own window"),
                            QStringLiteral("Open in its own window"), actions.openWindow, buttons);
        group->addWidget(m_open);
    }
    auto *close = iconButton(QStringLiteral("xmark"), QStringLiteral("Close (Esc)"), QStringLiteral("Close"),
                             actions.close, buttons);
    // The panel's cancel action: Escape anywhere in its window presses it.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    m_close = close;
    group->addWidget(close);
    row().addWidget(buttons);
}

PopoutHead::PopoutHead(const ProjectPalette &palette, QWidget *trail, QWidget *more, QWidget *leading,
                       QWidget *parent)
    : HeadFrame(palette.background, palette.foreground, parent), m_windowed(true)
{
    setObjectName(QStringLiteral("popoutHead"));
    row().setContentsMargins(px(trailingPadding), 0, px(trailingPadding), 1);
    if (trail)
        row().addWidget(trail);
    if (leading)
        row().addWidget(leading);
    row().addStretch(1);
    if (more)
        row().addWidget(more);
}

Title::Title(const QString &text, QWidget *parent) : QLabel(parent)
{
    // A title is often an agent's: drawn as written, never as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setObjectName(QStringLiteral("title"));
    setFont(QuorlTheme::font(24, QFont::DemiBold));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    changeEvent(nullptr);
}

void Title::changeEvent(QEvent *event)
{
    if (event)
        QLabel::changeEvent(event);
    if (event && event->type() != QEvent::PaletteChange)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, LifecycleStyle::foreground.in(colours));
    // Setting the palette announces a palette change of its own.
    if (colours != palette())
        setPalette(colours);
}

} // namespace quorl::LifecycleParts
