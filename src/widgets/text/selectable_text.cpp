#include "widgets/text/selectable_text.h"

#include "widgets/style/assistive_names.h"
#include "widgets/text/themed_label.h"

#include <QEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace quorl {

namespace {

// A label's usual width when nothing else decides it: QLabel's own choice
// for wrapped text.
constexpr int usualTextCharacters = 80;

} // namespace

SelectableText::SelectableText(ThemeColour colour, const QFont &font, Qt::Alignment alignment, QWidget *parent)
    : QTextEdit(parent), m_colour(colour)
{
    setFont(font);
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drawn on whatever it stands on, as a label is.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    resolveThemedText(*this, m_colour, {QPalette::Text, QPalette::WindowText});
    // It takes the keyboard to select, as a selectable label does, and is
    // read out by its text, as a label is.
    connect(this, &QTextEdit::textChanged, this, [this] { setAssistiveName(*this, toPlainText()); });
}

int SelectableText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setTextWidth(std::max(1, width - margins.left() - margins.right()));
    return int(std::ceil(laidOut->size().height())) + margins.top() + margins.bottom();
}

QSize SelectableText::sizeHint() const
{
    const int width = fontMetrics().averageCharWidth() * usualTextCharacters;
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void SelectableText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        resolveThemedText(*this, m_colour, {QPalette::Text, QPalette::WindowText});
    QTextEdit::changeEvent(event);
}

} // namespace quorl
