#include "screens/screen_rendering.h"

#include "platform/theme/appearance.h"
#include "screens/screen_catalog.h"
#include "screens/press_walk_check.h"
#include "screens/screen_picture.h"
#include "screens/small_screen_check.h"
#include "screens/stock_control_check.h"
#include "screens/tab_walk_check.h"
#include "screens/widget_dump.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/focus_ring.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

namespace quorl::testing {

namespace {

// The warnings Qt reports while one scene is drawn; Qt's handler is a plain
// function, so the list it fills is the one file-wide place this can be.
QStringList *warnings = nullptr;

void collectWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The offscreen platform says so of every window of its own that asks
    // for what only a screen does (a shape, a raise, a keyboard grab): that
    // is no fault of the scene that opens it.
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (type != QtDebugMsg && type != QtInfoMsg && warnings)
        warnings->append(message);
}

class WarningCollector {
public:
    explicit WarningCollector(QStringList &into) : m_previous(qInstallMessageHandler(collectWarning))
    {
        warnings = &into;
    }
    ~WarningCollector()
    {
        warnings = nullptr;
        qInstallMessageHandler(m_previous);
    }
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

private:
    QtMessageHandler m_previous;
};

// Lets a scene finish what showing it starts: a view may read a file in the
// background when it comes on screen and change a value with the answer,
// and each layout that change touches answers on a later turn of the loop.
void settle()
{
    QApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

// A scene's page may leave a load waiting on its record's own thread when
// the scene goes (the record stays with the load until it answers). Before
// the process ends, the loop runs until nothing has come for half a second,
// so each such load resumes, finds its page gone and ends.
void finishLeftLoads()
{
    QElapsedTimer quiet;
    QElapsedTimer overall;
    quiet.start();
    overall.start();
    while (quiet.elapsed() < 500 && overall.elapsed() < 20000) {
        QThreadPool::globalInstance()->waitForDone();
        if (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
            quiet.restart();
        else
            QThread::msleep(10);
    }
}

// Pictures are drawn with motion off: whatever the scene set moving when it
// came on screen (a fade, a slide) stands where it ends.
void endMotion(QWidget &scene)
{
    for (QAbstractAnimation *animation : scene.findChildren<QAbstractAnimation *>()) {
        // Only the outermost of a group: it moves its members itself.
        if (animation->group() || animation->state() != QAbstractAnimation::Running)
            continue;
        if (const int duration = animation->totalDuration(); duration > 0)
            animation->setCurrentTime(duration);
    }
    settle();
}

bool writePicture(const QString &path, QWidget &widget)
{
    return writeScreenPicture(path, widget.grab().toImage());
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

QString schemeName(ColourScheme scheme)
{
    return QLatin1String(scheme == ColourScheme::dark ? "dark" : "light");
}

// A page's record loads answer from the record's own thread whenever they
// are done, and the controls they make join the Tab order then; the walk
// waits until the scene's controls have stopped changing, so that it walks
// the page a person meets once it has loaded rather than whatever part of
// it had arrived.
void settleUntilStill(QWidget &widget)
{
    constexpr int stillTurns = 3;
    QString last = dumpWidgets(widget);
    for (int still = 0, turn = 0; still < stillTurns && turn < 200; ++turn) {
        QThread::msleep(5);
        settle();
        QString now = dumpWidgets(widget);
        still = now == last ? still + 1 : 0;
        last = std::move(now);
    }
}

// Walks the window `host` with Tab over `widget`, its scene or itself.
QString walkAndDrawFocusOf(const ScreenScene &scene, ColourScheme scheme, QWidget &host, QWidget &widget,
                           const QString &folder, int &written)
{
    const FocusRing ring;
    const TabWalk walk = walkWithTab(host, widget, ring);
    if (!walk.faults.isEmpty())
        return QStringLiteral("The scene %1/%2 (%3) fails its walk with Tab: %4.")
            .arg(scene.area, scene.name, schemeName(scheme), walk.faults.join(QLatin1String("; ")));
    if (walk.stops.empty())
        return {};
    endMotion(host);
    const QString path = QStringLiteral("%1/%2-focus-%3.png").arg(folder, scene.name, schemeName(scheme));
    if (!writePicture(path, widget))
        return QStringLiteral("The picture %1 could not be written.").arg(path);
    ++written;
    return {};
}

QString closingFault(const ScreenScene &scene, ColourScheme scheme, const QStringList &faults)
{
    if (faults.isEmpty())
        return {};
    return QStringLiteral("The scene %1/%2 (%3) fails its closing: %4.")
        .arg(scene.area, scene.name, schemeName(scheme), faults.join(QLatin1String("; ")));
}

// Every control is pressed in one appearance only: a press acts the same
// in both, and the walk is the longest part of a scene's drawing.
constexpr ColourScheme pressedScheme = ColourScheme::dark;

QString pressingFault(const ScreenScene &scene, const QStringList &faults)
{
    if (faults.isEmpty())
        return {};
    return QStringLiteral("The scene %1/%2 fails its presses: %3.")
        .arg(scene.area, scene.name, faults.join(QLatin1String("; ")));
}

// A window walked with Tab, then drawn again with the focus ring on the
// control Tab comes round to first, to <scene>-focus-<appearance>.png. A
// scene's pop-up that is a window of its own is walked and drawn as that
// window, and closed after.
QString walkAndDrawFocus(const ScreenScene &scene, ColourScheme scheme, QWidget &host, QWidget &widget,
                         const QString &folder, int &written, bool presses)
{
    settleUntilStill(widget);
    if (scene.openOwnWindow) {
        // Opened from where a person would be: the scene's first control.
        QApplication::setActiveWindow(&host);
        waitForWindowActive(&host, 1000);
        focusFirstControl(widget);
        const QPointer<QWidget> opener = QApplication::focusWidget();
        const QPointer<QWidget> window = scene.openOwnWindow(widget);
        if (!window || !window->isWindow())
            return QStringLiteral("The scene %1/%2 opened no window of its own.").arg(scene.area, scene.name);
        settleUntilStill(*window);
        QString failure = walkAndDrawFocusOf(scene, scheme, *window, *window, folder, written);
        if (failure.isEmpty() && presses && scheme == pressedScheme)
            failure = pressingFault(scene, pressEveryControl(*window, *window));
        if (window)
            window->close();
        if (!failure.isEmpty())
            return failure;
        return closingFault(scene, scheme, focusBackFromWindow(host, widget, opener));
    }
    return walkAndDrawFocusOf(scene, scheme, host, widget, folder, written);
}

struct SceneOwner {
    explicit SceneOwner(QWidget *built) : widget(built) {}
    ~SceneOwner() { delete widget; }
    SceneOwner(const SceneOwner &) = delete;
    SceneOwner &operator=(const SceneOwner &) = delete;

    QPointer<QWidget> widget;
};

QString drawScene(const ScreenScene &scene, ColourScheme scheme, ViewFixture &fixture, const QString &folder,
                  int &written, bool presses)
{
    QApplication::setPalette(Appearance::palette(scheme));
    // The scene sits in a host window of its size, so its layout's
    // constraints stay inside and a window is drawn at exactly that size.
    QWidget host;
    host.resize(scene.size);
    QWidget *widget = scene.build(fixture);
    if (!widget)
        return QStringLiteral("The scene %1/%2 built nothing.").arg(scene.area, scene.name);
    // The scene goes before its window, while the window is whole: what a
    // press started may still answer as the scene goes, and draw into it.
    const SceneOwner owner(widget);
    widget->setParent(&host);
    widget->setGeometry(QRect(QPoint(0, 0), scene.size));
    host.show();
    settle();
    endMotion(host);
    const QString base = QStringLiteral("%1/%2-%3").arg(folder, scene.name, schemeName(scheme));
    if (!writePicture(base + QLatin1String(".png"), *widget))
        return QStringLiteral("The picture %1.png could not be written.").arg(base);
    if (!writeText(base + QLatin1String(".txt"), dumpWidgets(*widget)))
        return QStringLiteral("The dump %1.txt could not be written.").arg(base);
    written += 2;
    if (heldToTheKit(scene.area, scene.name))
        if (const QString stock = stockControl(*widget); !stock.isEmpty())
            return QStringLiteral("The scene %1/%2 draws %3 in the desktop's stock style.")
                .arg(scene.area, scene.name, stock);
    if (scene.window)
        if (const QString failure = walkAndDrawFocus(scene, scheme, host, *widget, folder, written, presses);
            !failure.isEmpty())
            return failure;
    // Once the pictures are written, a window drawn larger than a small
    // screen is tried on one.
    const bool larger = scene.size.width() > smallScreen.width() || scene.size.height() > smallScreen.height();
    if (scheme == ColourScheme::dark && scene.window && larger)
        if (const QString shortfall = smallScreenShortfall(host, *widget, scene.size); !shortfall.isEmpty())
            return QStringLiteral("The scene %1/%2 does not fit a small screen: %3.")
                .arg(scene.area, scene.name, shortfall);
    // Last, as they change the scene: what holds the keyboard closes, and the
    // focus must land where a person goes on from; then every control is
    // pressed once.
    if (scene.window && !scene.openOwnWindow) {
        if (QString failure = closingFault(scene, scheme, closeWhatHoldsTheKeyboard(host, *widget, scene.peekOpening));
            !failure.isEmpty())
            return failure;
        if (presses && scheme == pressedScheme)
            return pressingFault(scene, pressEveryControl(host, *widget));
    }
    return {};
}

} // namespace

ScreenRun renderScreens(const ScreenCatalog &catalog, const QString &output, const QString &area,
                        ScreenShare share, bool presses)
{
    ScreenRun run;
    const QPalette before = QApplication::palette();
    int place = -1;
    for (const ScreenScene &scene : catalog.scenes()) {
        if (!area.isEmpty() && scene.area != area)
            continue;
        if (++place % share.count != share.index)
            continue;
        const QString folder = QStringLiteral("%1/%2").arg(output, scene.area);
        if (!QDir().mkpath(folder)) {
            run.failures.append(QStringLiteral("The folder %1 could not be made.").arg(folder));
            continue;
        }
        QStringList warned;
        QString failure;
        {
            WarningCollector collector(warned);
            ViewFixture fixture;
            for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
                failure = drawScene(scene, scheme, fixture, folder, run.written, presses);
                if (!failure.isEmpty())
                    break;
            }
        }
        if (failure.isEmpty() && !warned.isEmpty())
            failure = QStringLiteral("The scene %1/%2 made Qt warn: %3").arg(scene.area, scene.name,
                                                                             warned.join(QLatin1String(" | ")));
        if (!failure.isEmpty())
            run.failures.append(failure);
    }
    QApplication::setPalette(before);
    finishLeftLoads();
    return run;
}

} // namespace quorl::testing
