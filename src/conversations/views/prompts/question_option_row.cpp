#include "conversations/views/prompts/question_option_row.h"

#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The number key in its small muted square.
class NumberKey final : public QWidget {
public:
    explicit NumberKey(int number) : m_text(QString::number(number))
    {
        setFixedSize(18, 18);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(LifecycleStyle::muted.in(palette()));
        painter.drawRoundedRect(rect(), 4, 4);
        painter.setFont(QuorlTheme::font(11, QFont::Medium, true));
        painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

QString markSymbol(bool multi, bool selected)
{
    if (multi)
        return selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    return selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
}

} // namespace

ChipLook amberCapsuleLook(const QString &text, const QFont &font, double fillOpacity, double padding, double vertical)
{
    ChipLook look;
    look.text = text;
    look.font = font;
    look.colour = LifecycleStyle::amberText;
    look.fill = LifecycleStyle::amber;
    look.fillOpacity = fillOpacity;
    look.padding = padding;
    look.height = QFontMetricsF(font).height() + 2 * vertical;
    look.radius = look.height / 2;
    return look;
}

QString QuestionOptionRow::shownLabel(const std::string &label)
{
    static const QRegularExpression recommended(QStringLiteral(" \\(recommended\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
    return QString::fromStdString(label).remove(recommended);
}

QuestionOptionRow::QuestionOptionRow(const QuestionPromptModel::Option &option, std::optional<int> number, bool multi,
                                     bool selected, QWidget *parent)
    : QAbstractButton(parent), m_selected(selected)
{
    setObjectName(QStringLiteral("option"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Assistive technology reads the chosen row as checked.
    setCheckable(true);
    setChecked(selected);
    setAssistiveName(*this, shownLabel(option.label));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);

    auto *mark = new QLabel;
    const QColor tint = (selected ? LifecycleStyle::amberLine : LifecycleStyle::mutedForeground).in(palette());
    mark->setPixmap(QPixmap::fromImage(drawSymbol(markSymbol(multi, selected), 14, tint, devicePixelRatioF())));
    mark->setContentsMargins(0, 2, 0, 0);
    row->addWidget(mark, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *labelRow = new QHBoxLayout;
    labelRow->setSpacing(6);
    auto *label = new QLabel(shownLabel(option.label));
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(QuorlTheme::font(14, QFont::DemiBold));
    labelRow->addWidget(label, 0, Qt::AlignVCenter);
    if (option.recommended) {
        auto *badge = new ChipView(
            amberCapsuleLook(QStringLiteral("Recommended"), QuorlTheme::font(10, QFont::DemiBold), 0.15, 6, 1));
        badge->setObjectName(QStringLiteral("recommended"));
        labelRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    labelRow->addStretch(1);
    column->addLayout(labelRow);
    if (option.detail && !option.detail->empty()) {
        auto *detail = new ThemedLabel(QString::fromStdString(*option.detail), LifecycleStyle::mutedForeground,
                                       QuorlTheme::font(12));
        detail->setObjectName(QStringLiteral("detail"));
        detail->setWordWrap(true);
        column->addWidget(detail);
    }
    row->addLayout(column, 1);
    if (number) {
        auto *key = new NumberKey(*number);
        key->setObjectName(QStringLiteral("number"));
        row->addWidget(key, 0, Qt::AlignTop);
    }
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuestionOptionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? faded(LifecycleStyle::amber.in(palette()), 0.10) : LifecycleStyle::card.in(palette());
    QColor outline = m_selected ? faded(LifecycleStyle::amber.in(palette()), 0.5) : LifecycleStyle::border.in(palette());
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(bounds, 7, 7);
}

} // namespace quorl
