#include "screens/small_screen_check.h"

#include "screens/control_name.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace quorl::testing {

namespace {

QString sizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

bool scrolled(const QWidget &control, const QWidget &scene)
{
    for (const QWidget *above = control.parentWidget(); above && above != &scene; above = above->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(above))
            return true;
    return false;
}

} // namespace

QString smallScreenShortfall(QWidget &host, QWidget &scene, QSize size)
{
    const QSize fitted = size.boundedTo(smallScreen);
    const QSize needed = scene.minimumSizeHint().expandedTo(scene.minimumSize());
    if (needed.width() > smallScreen.width() || needed.height() > smallScreen.height())
        return QStringLiteral("needs at least %1, more than a %2 screen holds").arg(sizeText(needed),
                                                                                    sizeText(smallScreen));
    host.resize(fitted);
    scene.setGeometry(QRect(QPoint(0, 0), fitted));
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    const QRect window = scene.rect();
    for (QWidget *control : scene.findChildren<QWidget *>()) {
        const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control);
        if (!isControl || !control->isVisibleTo(&scene) || scrolled(*control, scene))
            continue;
        const QRect frame(control->mapTo(&scene, QPoint(0, 0)), control->size());
        if (!window.contains(frame))
            return QStringLiteral("at %1 its control “%2” stands outside the window")
                .arg(sizeText(fitted), controlName(*control));
    }
    return {};
}

} // namespace quorl::testing
