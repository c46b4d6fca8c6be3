#include "widgets/text/words_field.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quorl {

LifecycleWordsField::LifecycleWordsField(const QString &placeholder, const QString &text, const QString &action,
                                         bool optional, std::function<void()> submit, std::function<void()> cancel,
                                         QWidget *parent)
    : QWidget(parent), m_optional(optional), m_field(new QPlainTextEdit(this)),
      m_action(new QPushButton(action, this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(std::lround(9.6)));
    m_field->setObjectName(QStringLiteral("words"));
    m_field->setPlaceholderText(placeholder);
    // A placeholder goes once there is text: a screen reader names the
    // field by what it asks for all the same.
    setAssistiveName(*m_field, placeholder);
    m_field->setFont(QuorlTheme::font(15.6));
    m_field->setPlainText(text);
    m_field->setTabChangesFocus(true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*m_action);
    (new VerdictButtonStyle(VerdictButtonStyle::Style::plain))->apply(*m_cancel);
    m_action->setObjectName(QStringLiteral("action"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, [submit] {
        if (submit)
            submit();
    });
    connect(m_cancel, &QPushButton::clicked, this, [cancel] {
        if (cancel)
            cancel();
    });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        follow();
        Q_EMIT textChanged(this->text());
    });
    follow();
}

bool LifecycleWordsField::enabled(const QString &text, bool optional)
{
    return optional || !text.trimmed().isEmpty();
}

QString LifecycleWordsField::text() const
{
    return m_field->toPlainText();
}

void LifecycleWordsField::setText(const QString &text)
{
    if (text != this->text())
        m_field->setPlainText(text);
}

void LifecycleWordsField::follow()
{
    m_action->setEnabled(enabled(text(), m_optional));
    // One line to four, then it scrolls inside itself.
    const QFontMetricsF metrics(m_field->font());
    const int lines = std::clamp(int(m_field->document()->lineCount()), 1, mostLines);
    const QMargins margins = m_field->contentsMargins();
    const double inner = lines * metrics.lineSpacing() + 2 * m_field->document()->documentMargin();
    m_field->setFixedHeight(int(std::ceil(inner)) + margins.top() + margins.bottom());
    m_field->setVerticalScrollBarPolicy(m_field->document()->lineCount() > mostLines ? Qt::ScrollBarAsNeeded
                                                                                     : Qt::ScrollBarAlwaysOff);
}

bool LifecycleWordsField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift-Return types a line break; Return alone takes the action.
        if (returnKey && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_action->isEnabled())
                m_action->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorl
