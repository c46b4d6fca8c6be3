#pragma once

#include <QString>
#include <QStringList>

namespace quorl::testing {

class ScreenCatalog;

struct ScreenRun {
    // The files written: pictures, dumps and focus pictures.
    int written = 0;
    // One sentence per scene that could not be drawn cleanly.
    QStringList failures;
};

// One of several processes that draw the catalog between them: the share
// with index i of n draws the scenes whose place in the catalog leaves i
// when divided by n, so every scene is drawn by exactly one share.
struct ScreenShare {
    int index = 0;
    int count = 1;
};

// Draws every scene of the catalog (or of one area) in the light and the
// dark appearance to <output>/<area>/<scene>-light.png and -dark.png, each
// with a text dump of its named widgets beside it. A window is then walked
// with Tab and, where it has controls, drawn again with the focus ring on
// the first, to <scene>-focus-light.png and -focus-dark.png. A Qt warning
// while a scene is built or drawn, or a fault of its walk, fails that scene.
// With `presses`, every control of each window is then pressed once by the
// keyboard in the dark appearance, and a fault of where the focus lands
// fails the scene (press_walk_check.h).
ScreenRun renderScreens(const ScreenCatalog &catalog, const QString &output, const QString &area = {},
                        ScreenShare share = {}, bool presses = false);

} // namespace quorl::testing
