#include "platform/views/text_find_bar.h"

#include "platform/quorl_theme.h"
#include "platform/symbols.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace quorl {
namespace {

QToolButton *symbolButton(const QString &symbol, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(symbol, 14, QuorlTheme::muted.in(parent->palette()),
                                                        parent->devicePixelRatioF()))));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

} // namespace

TextFindBar::TextFindBar(QTextEdit &editor, QWidget *parent) : QWidget(parent), m_editor(&editor)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QuorlTheme::card.in(colours));
    setPalette(colours);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setAccessibleName(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    m_field->setFont(QuorlTheme::font(13));
    m_previous = symbolButton(QStringLiteral("chevron.up"), QStringLiteral("Previous match"), this);
    m_next = symbolButton(QStringLiteral("chevron.down"), QStringLiteral("Next match"), this);
    m_close = symbolButton(QStringLiteral("xmark"), QStringLiteral("Close the find bar"), this);
    m_field->setMaximumWidth(360);
    row->addStretch(1);
    row->addWidget(m_field, 1);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);

    showMatch = [this](const QTextCursor &match) {
        if (m_editor)
            m_editor->setTextCursor(match);
    };
    connect(m_field, &QLineEdit::textEdited, this, [this] { find(false, true); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
            findPrevious();
        else
            findNext();
    });
    connect(m_previous, &QToolButton::clicked, this, [this] { findPrevious(); });
    connect(m_next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    hide();
}

void TextFindBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void TextFindBar::close()
{
    if (!isOpen())
        return;
    hide();
    if (m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
}

bool TextFindBar::findNext()
{
    return find(false, false);
}

bool TextFindBar::findPrevious()
{
    return find(true, false);
}

bool TextFindBar::find(bool backward, bool fromStart)
{
    if (!m_editor || m_field->text().isEmpty())
        return false;
    QTextDocument *document = m_editor->document();
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor from = m_editor->textCursor();
    // Typing searches again from where the current match starts.
    if (fromStart)
        from.setPosition(from.selectionStart());
    QTextCursor match = document->find(m_field->text(), from, flags);
    if (match.isNull()) {
        QTextCursor wrapped(document);
        if (backward)
            wrapped.movePosition(QTextCursor::End);
        match = document->find(m_field->text(), wrapped, flags);
    }
    if (match.isNull())
        return false;
    showMatch(match);
    return true;
}

void TextFindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorl
