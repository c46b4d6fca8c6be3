#include "registry/views/registry_sync_badge.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorl {

namespace {

constexpr ThemeColour syncGreen = QuorlTheme::adaptive("#34c759", "#30d158");
// Words in the state's hue, dark enough to read at 4.5:1 on its own wash
// over the canvas and the card.
constexpr ThemeColour syncBlueText = QuorlTheme::adaptive("#0058b8", "#64a8ff");
constexpr ThemeColour syncGreenText = QuorlTheme::adaptive("#197c35", "#4ade80");
constexpr ThemeColour syncOrangeText = QuorlTheme::adaptive("#a84f00", "#ffb340");

constexpr int syncSymbolSize = 11;
constexpr int syncGap = 4;

} // namespace

RegistrySyncBadge::RegistrySyncBadge(PatternSyncState state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("registrySyncBadge"));
    setFont(QuorlTheme::font(11));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RegistrySyncBadge::setState(PatternSyncState state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateGeometry();
    update();
}

QString RegistrySyncBadge::text() const
{
    return QString::fromUtf8(rawValue(m_state).data(), qsizetype(rawValue(m_state).size()));
}

QString RegistrySyncBadge::symbol() const
{
    return symbol(m_state);
}

QString RegistrySyncBadge::symbol(PatternSyncState state)
{
    switch (state) {
    case PatternSyncState::local:
        return QStringLiteral("arrow.up.circle");
    case PatternSyncState::synced:
        return QStringLiteral("checkmark.circle");
    case PatternSyncState::modified:
        return QStringLiteral("arrow.up.circle.fill");
    case PatternSyncState::update:
        return QStringLiteral("arrow.down.circle.fill");
    case PatternSyncState::conflict:
        return QStringLiteral("arrow.up.arrow.down.circle.fill");
    case PatternSyncState::unchecked:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

ThemeColour RegistrySyncBadge::fill(PatternSyncState state)
{
    switch (state) {
    case PatternSyncState::local:
    case PatternSyncState::modified:
        return SystemColours::blue;
    case PatternSyncState::synced:
        return syncGreen;
    case PatternSyncState::update:
        return SystemColours::orange;
    case PatternSyncState::conflict:
        return SystemColours::red;
    case PatternSyncState::unchecked:
        break;
    }
    return SystemColours::secondary;
}

ThemeColour RegistrySyncBadge::ink(PatternSyncState state)
{
    switch (state) {
    case PatternSyncState::local:
    case PatternSyncState::modified:
        return syncBlueText;
    case PatternSyncState::synced:
        return syncGreenText;
    case PatternSyncState::update:
        return syncOrangeText;
    case PatternSyncState::conflict:
        return SystemColours::redText;
    case PatternSyncState::unchecked:
        break;
    }
    return SystemColours::secondary;
}

QSize RegistrySyncBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {6 + syncSymbolSize + syncGap + metrics.horizontalAdvance(text()) + 6,
            3 + std::max(metrics.height(), syncSymbolSize) + 3};
}

void RegistrySyncBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = fill(m_state).in(palette());
    wash.setAlphaF(float(washOpacity));
    const QRectF capsule = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, wash);
    const QColor words = ink(m_state).in(palette());
    const QImage mark = drawSymbol(symbol(), syncSymbolSize, words, devicePixelRatioF());
    const int top = (height() - syncSymbolSize) / 2;
    painter.drawImage(QRectF(6, top, syncSymbolSize, syncSymbolSize), mark);
    painter.setPen(words);
    painter.setFont(font());
    painter.drawText(QRect(6 + syncSymbolSize + syncGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace quorl
