#include "lifecycle/views/lifecycle_blocks.h"

#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/contrast.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/heading_font.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

// The suggested option's tag: green text on a faint green capsule.
class OptionTag final : public QWidget {
public:
    OptionTag(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setFont(QuorlTheme::font(10.5, QFont::Medium));
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text) + 12)), 18};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor green = LifecycleStyle::success.in(palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(green, 0.14));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The green is a fill colour: the words take the form of it that
        // reads on the capsule over a card.
        painter.setPen(readableOnField(LifecycleStyle::success, LifecycleStyle::success, 0.14, LifecycleStyle::card, 4.5)
                           .in(palette()));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

OptionCard::OptionCard(const QString &title, const QString &detail, const std::optional<QString> &tag,
                       QWidget *parent)
    : QWidget(parent), m_tagged(tag.has_value())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(14.4), px(9.6), px(14.4), px(9.6));
    column->setSpacing(2);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::DemiBold), this));
    if (tag)
        head->addWidget(new OptionTag(*tag, this));
    head->addStretch(1);
    column->addLayout(head);
    if (!detail.isEmpty()) {
        auto *text = new ThemedLabel(detail, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), this);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    setAssistiveName(*this, detail.isEmpty() ? title : title + QLatin1Char(' ') + detail);
}

void OptionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.setPen(QPen(m_tagged ? faded(LifecycleStyle::success.in(palette()), 0.45)
                                 : LifecycleStyle::border.in(palette()),
                        1));
    painter.drawRoundedRect(box, 10, 10);
}

BoardGroupHeading::BoardGroupHeading(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, px(4.8), 2, 0);
    auto *label =
        new ThemedLabel(text, LifecycleStyle::mutedForeground, capitalsFont(10.5, QFont::DemiBold, 0.63), this);
    row->addWidget(label);
    row->addStretch(1);
}

LifecycleEmptyState::LifecycleEmptyState(const QString &symbol, const QString &title, const QString &command,
                                         std::optional<SetupPart> part, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(19.2), px(76.8), px(19.2), px(76.8));
    outer->setSpacing(px(14.4));
    outer->addStretch(1);
    auto *mark = new SymbolView(symbol, 30, LifecycleStyle::mutedForeground, this);
    auto *faint = new QGraphicsOpacityEffect(mark);
    faint->setOpacity(0.5);
    mark->setGraphicsEffect(faint);
    outer->addWidget(mark, 0, Qt::AlignHCenter);
    outer->addWidget(new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(18, QFont::DemiBold), this), 0,
                     Qt::AlignHCenter);
    outer->addWidget(new ProjectManagerSetUp(command, part, true, this), 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

LifecycleToolbar::LifecycleToolbar(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("toolbar"));
    setFixedHeight(px(bandHeight));
    setFont(QuorlTheme::font(14.4));
    m_row->setContentsMargins(px(14.4), 0, px(14.4), 0);
    m_row->setSpacing(px(9.6));
}

void LifecycleToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), faded(LifecycleStyle::muted.in(palette()), 0.6));
    painter.fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
}

} // namespace quorl
