#include "lifecycle/pages/git/git_path_list.h"

#include "core/text/visible_path.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/themed_label.h"

#include <QEvent>

namespace quorl {

GitPathList::GitPathList(const std::vector<std::string> &paths, ThemeColour colour, const QFont &font,
                         QWidget *parent)
    : QPlainTextEdit(parent), m_colour(colour)
{
    setFont(font);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setAssistiveName(*this, QStringLiteral("Files"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The paths stand on the sheet's own colour, inset just enough that the
    // focus ring drawn round the list leaves their first letters whole.
    document()->setDocumentMargin(0);
    setViewportMargins(focusRingInset, focusRingInset, focusRingInset, focusRingInset);
    viewport()->setAutoFillBackground(false);
    QString lines;
    for (const std::string &path : paths) {
        if (!lines.isEmpty())
            lines += QLatin1Char('\n');
        lines += visiblePath(QString::fromStdString(path));
    }
    setPlainText(lines);
    resolve();
}

void GitPathList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        resolve();
    QPlainTextEdit::changeEvent(event);
}

void GitPathList::resolve()
{
    resolveThemedText(*this, m_colour, {QPalette::Text});
}

} // namespace quorl
