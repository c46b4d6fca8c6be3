#include "lifecycle/windows/project_manager/project_manager_launcher.h"

#include "app/project_manager.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/views/project_manager_action.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

constexpr double launcherInset = 14.4;
constexpr double launcherGap = 5.8;
constexpr double launcherSymbol = 11;
constexpr double busyDot = 7.7;
const QColor openViolet(109, 40, 217);

// The white dot after the name while the project manager works; it blinks
// from the moment it appears.
class BusyDot final : public QWidget {
public:
    explicit BusyDot(QWidget *parent) : QWidget(parent), blink(new Blink(this, true))
    {
        setObjectName(QStringLiteral("busyDot"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(int(std::ceil(busyDot)), int(std::ceil(busyDot)));
    }

    Blink *blink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(blink->opacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(0, 0, busyDot, busyDot));
    }
};

QVBoxLayout *fillingLayout(QWidget *host)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

LauncherLabel::LauncherLabel(bool busy, bool on, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_busy(false), m_on(on)
{
    announceAsToggle(*this);
    setObjectName(QStringLiteral("projectManagerLauncher"));
    setFont(QuorlTheme::font(14.4, QFont::Medium));
    setText(QString::fromLatin1(name));
    setAssistiveName(*this, QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setOn(on);
    setBusy(busy);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void LauncherLabel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    delete m_dot;
    if (busy) {
        m_dot = new BusyDot(this);
        placeDot();
        m_dot->setVisible(true);
    }
    updateGeometry();
    update();
}

Blink *LauncherLabel::blink() const
{
    return m_dot ? static_cast<BusyDot *>(m_dot.data())->blink : nullptr;
}

void LauncherLabel::placeDot()
{
    if (!m_dot)
        return;
    const double x = launcherInset + launcherSymbol + launcherGap + QFontMetricsF(font()).horizontalAdvance(text())
                     + launcherGap;
    m_dot->move(int(std::round(x)), int(std::round((height() - busyDot) / 2)));
}

void LauncherLabel::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeDot();
}

void LauncherLabel::setOn(bool on)
{
    m_on = on;
    setChecked(on);
    setToolTip(QString::fromLatin1(on ? closeHelp : name));
    update();
}

QColor LauncherLabel::fill() const
{
    return m_on ? openViolet : LifecycleStyle::pmSolid.in(palette());
}

QSize LauncherLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = 2 * launcherInset + launcherSymbol + launcherGap + metrics.horizontalAdvance(text());
    if (m_busy)
        width += launcherGap + busyDot;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())));
}

void LauncherLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), fill());
    const QColor white(Qt::white);
    double x = launcherInset;
    painter.drawImage(QRectF(x, (height() - launcherSymbol) / 2, launcherSymbol, launcherSymbol),
                      drawSymbol(QStringLiteral("person.badge.gearshape"), launcherSymbol, white,
                                 devicePixelRatioF()));
    x += launcherSymbol + launcherGap;
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    painter.setPen(white);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

LauncherButton::LauncherButton(bool busy, ProjectManagerPanel &panel, QWidget *parent)
    : QWidget(parent), m_panel(&panel), m_label(new LauncherLabel(busy, panel.open(), [this] { press(); }, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    fillingLayout(this)->addWidget(m_label);
    refreshAfterChanges(panel, *this, [this] {
        if (m_panel)
            m_label->setOn(m_panel->open());
    });
}

void LauncherButton::press()
{
    if (!m_panel)
        return;
    if (m_panel->open()) {
        m_panel->setOpen(false);
        return;
    }
    askProjectManager(this).run(std::nullopt);
}

ProjectManagerLauncher::ProjectManagerLauncher(ProjectManagerPanel *panel, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QVBoxLayout *layout = fillingLayout(this);
    if (panel) {
        m_button = new LauncherButton(false, *panel, this);
        m_label = m_button->label();
        layout->addWidget(m_button);
        return;
    }
    m_label = new LauncherLabel(false, false, [this] { askProjectManager(this).run(std::nullopt); }, this);
    layout->addWidget(m_label);
}

void ProjectManagerLauncher::setBusy(bool busy)
{
    m_label->setBusy(busy);
}

} // namespace quorl
