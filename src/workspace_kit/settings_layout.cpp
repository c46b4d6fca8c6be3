#include "workspace_kit/settings_layout.h"

#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <vector>

namespace quorl {
namespace {

constexpr int settingsRowInset = 14;
constexpr int settingsRowPadding = 10;

QLabel *settingsWrappingLabel(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent)
{
    auto *label = new ThemedLabel(text, colour, font, parent);
    label->setWordWrap(true);
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Minimum);
    wrapping.setHeightForWidth(true);
    label->setSizePolicy(wrapping);
    return label;
}

// A line across the box, from the row's inset to the trailing edge.
class SettingsDivider final : public QWidget {
public:
    explicit SettingsDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(settingsRowInset, 0, width() - settingsRowInset, 1),
                         faded(QuorlTheme::ink.in(palette()), 0.1));
    }
};

} // namespace

SettingsValue::SettingsValue(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_text = settingsWrappingLabel(text, QuorlTheme::muted, QuorlTheme::font(13), this);
    m_text->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(m_text);
    // A text takes the row's width before it wraps.
    QSizePolicy taking(QSizePolicy::Expanding, QSizePolicy::Preferred);
    taking.setHeightForWidth(true);
    setSizePolicy(taking);
}

QString SettingsValue::text() const
{
    return m_text->text();
}

void SettingsValue::setText(const QString &text)
{
    m_text->setText(text);
}

namespace {

bool isSettingsField(const QWidget &widget)
{
    return qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
        || qobject_cast<const QComboBox *>(&widget) || qobject_cast<const QPlainTextEdit *>(&widget)
        || qobject_cast<const QTextEdit *>(&widget);
}

// A screen reader names the row's field by the row's label, as the eye
// does, where the field has no name of its own: the control itself, or the
// fields it is made of (a number with its unit).
void nameFieldsByLabel(QWidget &control, const QString &label)
{
    std::vector<QWidget *> parts{&control};
    for (QWidget *part : control.findChildren<QWidget *>())
        parts.push_back(part);
    for (QWidget *part : parts)
        if (isSettingsField(*part) && part->accessibleName().isEmpty())
            setAssistiveName(*part, label);
}

} // namespace

SettingsRow::SettingsRow(const QString &label, QWidget *control, QWidget *parent) : QWidget(parent), m_control(control)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    setMinimumHeight(22);
    if (label.isEmpty()) {
        row->addWidget(control, 0, Qt::AlignTop);
        row->addStretch(1);
        return;
    }
    m_label = new ThemedLabel(label, QuorlTheme::ink, QuorlTheme::font(13), this);
    nameFieldsByLabel(*control, label);
    m_label->setMinimumWidth(labelWidth);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A control that takes the room it is given (a wrapping text) starts
    // 12 after the label, both from the top; any other keeps to the
    // trailing edge, its one line level with the label's.
    const bool takesRoom = control->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    const Qt::Alignment level = takesRoom ? Qt::AlignTop : Qt::AlignVCenter;
    row->addWidget(m_label, 0, level);
    if (takesRoom)
        row->addSpacing(12);
    else
        row->addStretch(1);
    row->addWidget(control, 1, level);
}

SettingsRow *SettingsRow::value(const QString &label, const QString &text, QWidget *parent)
{
    return new SettingsRow(label, new SettingsValue(text), parent);
}

SettingsBox::SettingsBox(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void SettingsBox::addRow(QWidget *row)
{
    if (m_rows > 0)
        m_column->addWidget(new SettingsDivider(this));
    auto *padded = new QWidget(this);
    auto *inner = new QVBoxLayout(padded);
    inner->setContentsMargins(settingsRowInset, settingsRowPadding, settingsRowInset, settingsRowPadding);
    inner->addWidget(row);
    m_column->addWidget(padded);
    ++m_rows;
}

void SettingsBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 8, 8);
    painter.fillPath(rounded, faded(QuorlTheme::card.in(palette()), 0.6));
    painter.setPen(QPen(faded(QuorlTheme::ink.in(palette()), 0.1), 1));
    painter.drawPath(rounded);
}

SettingsGroup::SettingsGroup(const QString &title, const QString &explainer, const std::optional<QString> &note,
                             QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *head = new QVBoxLayout;
    head->setSpacing(2);
    head->addWidget(new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(15, QFont::DemiBold), this));
    head->addWidget(settingsWrappingLabel(explainer, QuorlTheme::muted, QuorlTheme::font(12), this));
    if (note) {
        m_note = settingsWrappingLabel(*note, QuorlTheme::muted, QuorlTheme::font(12), this);
        head->addWidget(m_note);
    }
    column->addLayout(head);
    m_box = new SettingsBox(this);
    column->addWidget(m_box);
}

void SettingsGroup::addRow(QWidget *row)
{
    m_box->addRow(row);
}

} // namespace quorl
