#include "lifecycle/views/cards/input_chip.h"

#include "lifecycle/models/input_kind_look.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>

namespace quorl {

namespace {

ChipLook inputLook(InputKind kind, const std::optional<QString> &surface, bool compact,
                   std::optional<double> maxWidth, bool soon, const std::optional<QString> &word)
{
    ChipLook look;
    look.text = InputChip::text(kind, surface, soon, word);
    look.symbol = symbol(kind);
    look.symbolSize = compact ? 9.5 : 10;
    look.font = QuorlTheme::font(compact ? 10.5 : 11, compact ? QFont::Medium : QFont::Normal);
    look.colour = soon ? LifecycleStyle::mutedForeground : LifecycleStyle::amberText;
    look.outline = soon ? LifecycleStyle::border : LifecycleStyle::amberLine;
    look.outlineOpacity = soon ? 1 : 0.5;
    look.padding = compact ? 6 : 8;
    look.height = compact ? 18 : 20;
    look.shrinks = maxWidth.has_value();
    return look;
}

std::optional<QString> optionalQText(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

} // namespace

InputChip::InputChip(InputKind kind, const std::optional<QString> &surface, bool compact,
                     std::optional<double> maxWidth, bool soon, const std::optional<QString> &word, QWidget *parent)
    : ChipView(inputLook(kind, surface, compact, maxWidth, soon, word), parent)
{
    if (maxWidth)
        setMaximumWidth(int(std::floor(*maxWidth)));
}

QString InputChip::text(InputKind kind, const std::optional<QString> &surface, bool soon,
                        const std::optional<QString> &word)
{
    const QString title = soon ? QStringLiteral("Question") : word.value_or(chipTitle(kind));
    if (!surface)
        return title;
    return title + QStringLiteral(" · ") + *surface;
}

QString InputChip::text(const InputChipModel &chip)
{
    return text(chip.kind, optionalQText(chip.surface), chip.soon, optionalQText(chip.word));
}

InputChipButton::InputChipButton(const InputChipModel &chip, bool compact, std::optional<double> maxWidth,
                                 Opener open, QWidget *parent)
    : QWidget(parent),
      m_view(new InputChip(chip.kind, optionalQText(chip.surface), compact, maxWidth, chip.soon, optionalQText(chip.word), this)),
      m_input(chip.input.value_or(QUuid()))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 0, Qt::AlignRight);
    setSizePolicy(m_view->sizePolicy());
    if (chip.input && open) {
        m_open = std::move(open);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Open: ") + m_view->look().text);
        // The keyboard opens the input as a click does.
        announceAsButton(*this, toolTip(), [this] { m_open(m_input); });
    } else {
        setToolTip(m_view->look().text);
        setAssistiveName(*this, toolTip());
    }
}

void InputChipButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_open && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_open(m_input);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorl
