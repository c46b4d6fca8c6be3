#include "shell/settings/appearance_choice.h"

#include "platform/theme/appearance.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorl {

namespace {

constexpr double thumbnailWidth = 68;
constexpr double thumbnailHeight = 46;
constexpr double ringGap = 3;
constexpr double captionGap = 6;

QColor appearanceRgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// A mini window: its title bar, with the window's buttons at its trailing
// end in the bar's own greys as the Linux desktop draws them, over its
// body; the top-leading corner rounded.
void drawMiniWindow(QPainter &painter, const QRectF &window, bool dark)
{
    QPainterPath shape;
    const double radius = 4;
    shape.moveTo(window.left(), window.bottom());
    shape.lineTo(window.left(), window.top() + radius);
    shape.quadTo(window.topLeft(), QPointF(window.left() + radius, window.top()));
    shape.lineTo(window.topRight());
    shape.lineTo(window.bottomRight());
    shape.closeSubpath();
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    const double barHeight = 5 + 4 + 4;
    const double barGrey = dark ? 0.24 : 0.92;
    painter.fillRect(QRectF(window.left(), window.top(), window.width(), barHeight),
                     appearanceRgb(barGrey, barGrey, barGrey));
    const double bodyGrey = dark ? 0.14 : 1.0;
    painter.fillRect(QRectF(window.left(), window.top() + barHeight, window.width(), window.height() - barHeight),
                     appearanceRgb(bodyGrey, bodyGrey, bodyGrey));
    const double buttonGrey = dark ? 0.45 : 0.72;
    painter.setPen(Qt::NoPen);
    painter.setBrush(appearanceRgb(buttonGrey, buttonGrey, buttonGrey));
    double x = window.right() - 5 - 5;
    for (int button = 0; button < 3; ++button) {
        painter.drawEllipse(QRectF(x, window.top() + 4, 5, 5));
        x -= 5 + 3;
    }
    painter.restore();
}

} // namespace

AppearanceOption::AppearanceOption(const QString &tag, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_tag(tag)
{
    announceAsChoice(*this);
    setText(title);
    setAssistiveName(*this, title);
    // Checked while it is the appearance chosen, which only the choice
    // itself changes: a click asks for it rather than checking the option.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(QuorlTheme::font(12));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppearanceOption::setSelected(bool selected)
{
    setChecked(selected);
}

QSize AppearanceOption::sizeHint() const
{
    const int width = int(thumbnailWidth + 2 * ringGap);
    // The focus ring runs along the option's inner edge: the caption keeps
    // its clearance below and at the sides.
    const int height = int(thumbnailHeight + 2 * ringGap + captionGap) + fontMetrics().height() + FocusRing::clearance;
    return {std::max(width, fontMetrics().horizontalAdvance(text()) + 2 * FocusRing::clearance), height};
}

void AppearanceOption::drawThumbnail(QPainter &painter, const QRectF &frame, const QString &tag)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    painter.setClipPath(clip);
    QLinearGradient desktop(frame.topLeft(), frame.bottomRight());
    desktop.setColorAt(0, appearanceRgb(0.99, 0.66, 0.36));
    desktop.setColorAt(0.5, appearanceRgb(0.85, 0.36, 0.52));
    desktop.setColorAt(1, appearanceRgb(0.42, 0.33, 0.78));
    painter.fillRect(frame, desktop);
    const QRectF window = frame.adjusted(14, 12, 0, 0);
    if (tag == QStringLiteral("light") || tag == QStringLiteral("dark")) {
        drawMiniWindow(painter, window, tag == QStringLiteral("dark"));
    } else {
        drawMiniWindow(painter, window, false);
        // The dark form over the trailing half of the mini window itself.
        painter.setClipRect(QRectF(window.center().x(), window.top(), window.width() / 2, window.height()),
                            Qt::IntersectClip);
        drawMiniWindow(painter, window, true);
    }
    painter.restore();
}

void AppearanceOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double left = (width() - (thumbnailWidth + 2 * ringGap)) / 2;
    const QRectF ring(left + 1, 1, thumbnailWidth + 2 * ringGap - 2, thumbnailHeight + 2 * ringGap - 2);
    const QRectF picture(left + ringGap, ringGap, thumbnailWidth, thumbnailHeight);
    drawThumbnail(painter, picture, m_tag);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faded(QuorlTheme::ink.in(palette()), 0.12), 1));
    painter.drawRoundedRect(picture.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The ring is always there, clear when unselected, so choosing moves
    // nothing.
    painter.setPen(QPen(isChecked() ? SystemColours::blue.in(palette()) : QColor(Qt::transparent), 2));
    painter.drawRoundedRect(ring, 9, 9);
    painter.setPen(isChecked() ? QuorlTheme::ink.in(palette()) : QuorlTheme::muted.in(palette()));
    painter.setFont(font());
    const QRectF caption(0, thumbnailHeight + 2 * ringGap + captionGap, width(), fontMetrics().height());
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, text());
}

AppearanceChoice::AppearanceChoice(Appearance &appearance, QWidget *parent)
    : QWidget(parent), m_appearance(&appearance)
{
    setObjectName(QStringLiteral("appearanceChoice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    const std::pair<const char *, const char *> choices[] = {{"light", "Light"}, {"dark", "Dark"}, {"system", "Auto"}};
    for (const auto &[tag, title] : choices) {
        auto *option = new AppearanceOption(QString::fromLatin1(tag), QString::fromLatin1(title), this);
        connect(option, &QAbstractButton::clicked, this, [this, option] {
            if (m_appearance)
                m_appearance->setChoice(option->tag());
        });
        row->addWidget(option, 0, Qt::AlignVCenter);
        m_options.push_back(option);
    }
    connect(&appearance, &Appearance::choiceChanged, this, &AppearanceChoice::showChoice);
    showChoice();
}

void AppearanceChoice::showChoice()
{
    const QString chosen = m_appearance ? m_appearance->choice() : QString();
    for (AppearanceOption *option : m_options)
        option->setSelected(option->tag() == chosen);
}

} // namespace quorl
