#pragma once

#include "platform/theme/colour_scheme.h"

#include <QObject>
#include <QString>

#include <optional>

class QPalette;
class QSettings;

namespace quorl {

class SystemColourScheme;

// The person's appearance choice, kept in the user defaults under
// "nativeAppearance" and applied to the application palette, so Qt's
// standard widgets and every theme colour (which resolves against the
// palette it is drawn with) follow it. Changing the choice, or the desktop's
// scheme while the choice is "system", repaints every window.
class Appearance final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *defaultsKey = "nativeAppearance";

    Appearance(QSettings &defaults, SystemColourScheme &system, QObject *parent = nullptr);

    // "system" gives no preferred scheme (follow the desktop), "dark" dark,
    // and every other text light.
    static std::optional<ColourScheme> preferredScheme(const QString &choice);
    // The palette of the standard widgets in a scheme, from the theme's colours.
    static QPalette palette(ColourScheme scheme);

    QString choice() const;
    void setChoice(const QString &choice);
    ColourScheme scheme() const;

Q_SIGNALS:
    // The scheme in force changed.
    void changed();
    // The stored choice changed, whether or not the scheme did.
    void choiceChanged();

private:
    void apply();

    QSettings &m_defaults;
    SystemColourScheme &m_system;
    ColourScheme m_applied;
};

} // namespace quorl
