#include "lifecycle/views/work/work_popout_head.h"

#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/layout/heads.h"
#include "widgets/style/lifecycle_style.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The kicker keeps its colour in either appearance: in a window it is the
// project's muted colour on the project's fill.
class PopoutKicker final : public QLabel {
public:
    PopoutKicker(const QString &text, std::optional<QColor> fixed) : QLabel(text), m_fixed(std::move(fixed))
    {
        setObjectName(QStringLiteral("kicker"));
        setFont(QuorlTheme::font(WorkPopoutHead::kickerSize));
        colour();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            colour();
    }

private:
    void colour()
    {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, m_fixed ? *m_fixed : LifecycleStyle::mutedForeground.in(colours));
        if (colours != palette())
            setPalette(colours);
    }

    std::optional<QColor> m_fixed;
};

} // namespace

WorkPopoutHead::WorkPopoutHead(Fields fields, QWidget *parent) : QWidget(parent), m_windowed(fields.windowed)
{
    setObjectName(QStringLiteral("workPopoutHead"));
    auto *leading = new QWidget;
    auto *row = new QHBoxLayout(leading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    m_kicker = new PopoutKicker(fields.kicker, fields.windowed ? std::optional<QColor>(fields.palette.muted)
                                                                : std::nullopt);
    row->addWidget(m_kicker);
    if (!fields.warnings.empty())
        row->addWidget(new WarningChip(fields.warnings));
    const bool canPopOut = bool(fields.popOut);
    if (fields.windowed) {
        m_head = new LifecycleParts::PopoutHead(fields.palette, fields.trail, nullptr, leading, this);
    } else {
        delete fields.trail;
        m_head = new LifecycleParts::PopoutHead(
            {std::move(fields.popOut), std::move(fields.close), fields.opensConversation}, nullptr, leading, this);
        // A control that could open nothing is left out rather than dead.
        if (!canPopOut && m_head->openButton())
            m_head->openButton()->hide();
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_head);
}

QAbstractButton *WorkPopoutHead::popOutButton() const
{
    QAbstractButton *button = m_head->openButton();
    return button && !button->isHidden() ? button : nullptr;
}

QAbstractButton *WorkPopoutHead::closeButton() const
{
    return m_head->closeButton();
}

} // namespace quorl
