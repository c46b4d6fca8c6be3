#include "platform/theme/appearance.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colour_scheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace quorl {

Appearance::Appearance(QSettings &defaults, SystemColourScheme &system, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_system(system), m_applied(scheme())
{
    connect(&m_system, &SystemColourScheme::changed, this, [this] {
        if (!preferredScheme(choice()))
            apply();
    });
    QGuiApplication::setPalette(palette(m_applied));
}

std::optional<ColourScheme> Appearance::preferredScheme(const QString &choice)
{
    if (choice == QLatin1String("system"))
        return std::nullopt;
    return choice == QLatin1String("dark") ? ColourScheme::dark : ColourScheme::light;
}

QPalette Appearance::palette(ColourScheme scheme)
{
    using namespace QuorlTheme;
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, QColor colour) { palette.setColor(role, colour); };
    set(QPalette::Window, canvas.in(scheme));
    set(QPalette::WindowText, ink.in(scheme));
    set(QPalette::Base, card.in(scheme));
    set(QPalette::AlternateBase, code.in(scheme));
    set(QPalette::Text, ink.in(scheme));
    set(QPalette::Button, card.in(scheme));
    set(QPalette::ButtonText, ink.in(scheme));
    set(QPalette::BrightText, onUser.in(scheme));
    set(QPalette::Highlight, user.in(scheme));
    set(QPalette::HighlightedText, onUser.in(scheme));
    set(QPalette::ToolTipBase, card.in(scheme));
    set(QPalette::ToolTipText, ink.in(scheme));
    set(QPalette::PlaceholderText, muted.in(scheme));
    set(QPalette::Light, card.in(scheme));
    set(QPalette::Midlight, border.in(scheme));
    set(QPalette::Mid, border.in(scheme));
    set(QPalette::Dark, muted.in(scheme));
    set(QPalette::Shadow, ink.in(scheme));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted.in(scheme));
    return palette;
}

QString Appearance::choice() const
{
    return m_defaults.value(QLatin1String(defaultsKey), QStringLiteral("system")).toString();
}

void Appearance::setChoice(const QString &choice)
{
    const bool differs = choice != this->choice();
    m_defaults.setValue(QLatin1String(defaultsKey), choice);
    apply();
    if (differs)
        Q_EMIT choiceChanged();
}

ColourScheme Appearance::scheme() const
{
    return preferredScheme(choice()).value_or(m_system.scheme());
}

void Appearance::apply()
{
    const ColourScheme scheme = this->scheme();
    if (scheme == m_applied)
        return;
    m_applied = scheme;
    QGuiApplication::setPalette(palette(scheme));
    Q_EMIT changed();
}

} // namespace quorl
