#include "lifecycle/views/project_manager_command.h"

#include "app/project_manager.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/views/project_manager_action.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

constexpr const char *pmSymbol = "person.badge.gearshape";
constexpr double pmLabelGap = 5;
// The bordered face around the label, as a large control has it.
constexpr double pmFaceInset = 10;
constexpr double pmFaceHeight = 28;

} // namespace

ProjectManagerButton::ProjectManagerButton(const QString &title, bool big, const QString &help,
                                           std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_big(big)
{
    setText(title);
    setToolTip(help);
    setAssistiveName(*this, title);
    setCursor(Qt::PointingHandCursor);
    setFont(QuorlTheme::font(big ? 15.6 : 12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

double ProjectManagerButton::symbolSize() const
{
    return std::round(QFontMetricsF(font()).height() * 0.95);
}

double ProjectManagerButton::padding() const
{
    return m_big ? 4.8 : 0;
}

QSize ProjectManagerButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double label = symbolSize() + pmLabelGap + metrics.horizontalAdvance(text());
    const double height = std::max(pmFaceHeight, metrics.height() + 2 * padding() + 8);
    return QSize(int(std::ceil(label + 2 * (pmFaceInset + padding()))), int(std::ceil(height)));
}

void ProjectManagerButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ProjectManagerButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ProjectManagerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = LifecycleStyle::card.in(colours);
    if (isDown())
        fill = LifecycleStyle::muted.in(colours);
    else if (m_hovered)
        fill = faded(LifecycleStyle::muted.in(colours), 0.7);
    painter.setPen(QPen(LifecycleStyle::border.in(colours), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 6, 6);

    const QColor ink = LifecycleStyle::pm.in(colours);
    const QFontMetricsF metrics(font());
    const double symbol = symbolSize();
    const double label = symbol + pmLabelGap + metrics.horizontalAdvance(text());
    double x = (width() - label) / 2;
    painter.drawImage(QRectF(x, (height() - symbol) / 2, symbol, symbol),
                      drawSymbol(QString::fromLatin1(pmSymbol), symbol, ink, devicePixelRatioF()));
    x += symbol + pmLabelGap;
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

ProjectManagerCommand::ProjectManagerCommand(const QString &title, const QString &request, bool big, QWidget *parent)
    : ProjectManagerButton(title, big, QStringLiteral("Ask the project manager: ") + request, {}, parent),
      m_request(request)
{
    // The host is looked up at the click, so a button made before it was
    // placed in its window still reaches that window's project manager.
    connect(this, &QAbstractButton::clicked, this,
            [this] { quorl::askProjectManager(this).run(m_request.toStdString()); });
}

ProjectManagerSetUp::ProjectManagerSetUp(const QString &title, std::optional<SetupPart> part, bool big,
                                         QWidget *parent)
    : ProjectManagerButton(title, big,
                           QStringLiteral("Ask the project manager: ") +
                               QString::fromStdString(FirstContact::request(part)),
                           {}, parent),
      m_part(part)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        const ProjectManagerAction ask = quorl::askProjectManager(this);
        if (ask.stage)
            ask.stage(m_part);
        else
            ask.run(FirstContact::request(m_part));
    });
}

} // namespace quorl
