#include "window_kit/text/native_source_editor.h"

#include "widgets/style/assistive_names.h"
#include "widgets/text/long_lines.h"
#include "widgets/text/text_find_bar.h"

#include <QVBoxLayout>

namespace quorl {

NativeSourceEditor::NativeSourceEditor(Binding<QString> source, const QString &label, bool editable,
                                       QWidget *parent)
    : QWidget(parent), m_source(std::move(source))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_text = new PlainTextView(QuorlTheme::font(15, QFont::Normal, true), QuorlTheme::ink, QuorlTheme::card, this);
    m_text->document()->setDocumentMargin(10);
    // A pattern from elsewhere may hold a line of megabytes without a break,
    // which word wrapping lays out in seconds at every layout.
    setPlainTextWrappingToSuit(*m_text, m_source.get());
    m_text->setReadOnly(!editable);
    setAssistiveName(*m_text, label);
    m_findBar = new TextFindBar(*m_text, this);
    m_findBar->addShortcuts(*this);
    column->addWidget(m_findBar);
    column->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // The host may answer the write by refreshing with a new binding,
        // which replaces this one while its setter still runs: the write
        // goes through a copy that lives until it returns.
        if (const auto set = m_source.set)
            set(m_text->text());
    });
}

void NativeSourceEditor::refresh(Binding<QString> source, bool editable)
{
    m_source = std::move(source);
    if (m_text->isReadOnly() == editable)
        m_text->setReadOnly(!editable);
    const QString bound = m_source.get();
    if (m_text->text() == bound || m_text->isComposing())
        return;
    const QSignalBlocker quiet(m_text);
    m_text->replaceTextWrappingToSuit(bound, false);
}

} // namespace quorl
