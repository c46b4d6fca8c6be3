#pragma once

#include <QString>
#include <QStringList>

namespace quorl::testing {

class ScreenCatalog;

struct ScreenRun {
    int written = 0;
    // One sentence per scene that could not be drawn cleanly.
    QStringList failures;
};

// Draws every scene of the catalog (or of one area) in the light and the
// dark appearance to <output>/<area>/<scene>-light.png and -dark.png, each
// with a text dump of its named widgets beside it. A Qt warning while a
// scene is built or drawn fails that scene.
ScreenRun renderScreens(const ScreenCatalog &catalog, const QString &output, const QString &area = {});

} // namespace quorl::testing
