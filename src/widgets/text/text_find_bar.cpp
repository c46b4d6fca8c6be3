#include "widgets/text/text_find_bar.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace quorl {
namespace {

// About what is read in a millisecond or two: a keystroke, and each later
// turn of a search, reads no more before the window paints and takes the
// next key, however long the transcript or the log.
constexpr int findBarPartCharacters = 100'000;

// A line's text as the document's own find compares it, a no-break space
// as a space.
QString findBarLineText(const QTextBlock &block)
{
    QString text = block.text();
    text.replace(QChar::Nbsp, u' ');
    return text;
}

// Where a term of several lines, pasted as a person copied it, stands from
// this line on: its first line ending the line, those between as whole
// lines, its last starting a line. The lines read are counted into `read`.
std::optional<std::pair<int, int>> findBarMatchOverLines(const QTextBlock &block, const QString &text,
                                                         const QStringList &lines, int &read)
{
    if (!text.endsWith(lines.front(), Qt::CaseInsensitive))
        return std::nullopt;
    const int start = block.position() + int(text.size() - lines.front().size());
    QTextBlock next = block.next();
    for (qsizetype index = 1; index < lines.size() && next.isValid(); ++index, next = next.next()) {
        const QString line = findBarLineText(next);
        read += int(line.size()) + 1;
        if (index + 1 == lines.size())
            return line.startsWith(lines[index], Qt::CaseInsensitive)
                       ? std::optional(std::pair(start, next.position() + int(lines[index].size())))
                       : std::nullopt;
        if (line.compare(lines[index], Qt::CaseInsensitive) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}

QToolButton *symbolButton(const QString &symbol, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(symbol, 14, QuorlTheme::muted.in(parent->palette()),
                                                        parent->devicePixelRatioF()))));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(label);
    setAssistiveName(*button, label);
    return button;
}

// The editor's cursor and its setter, which QTextEdit and QPlainTextEdit
// offer alike without a common base.
template <typename Editor>
std::function<QTextCursor()> cursorOf(Editor &editor)
{
    return [editor = QPointer<Editor>(&editor)] { return editor ? editor->textCursor() : QTextCursor(); };
}

template <typename Editor>
std::function<void(const QTextCursor &)> cursorSetterOf(Editor &editor)
{
    return [editor = QPointer<Editor>(&editor)](const QTextCursor &cursor) {
        if (editor)
            editor->setTextCursor(cursor);
    };
}

} // namespace

TextFindBar::TextFindBar(QTextEdit &editor, QWidget *parent)
    : TextFindBar(editor, cursorOf(editor), cursorSetterOf(editor), parent)
{
}

TextFindBar::TextFindBar(QPlainTextEdit &editor, QWidget *parent)
    : TextFindBar(editor, cursorOf(editor), cursorSetterOf(editor), parent)
{
}

TextFindBar::TextFindBar(QWidget &editor, std::function<QTextCursor()> cursor,
                         std::function<void(const QTextCursor &)> setCursor, QWidget *parent)
    : QWidget(parent), showMatch(std::move(setCursor)), m_editor(&editor), m_cursor(std::move(cursor)),
      m_nextPart(new QTimer(this))
{
    m_nextPart->setSingleShot(true);
    m_nextPart->setInterval(0);
    connect(m_nextPart, &QTimer::timeout, this, [this] { readOnePart(); });
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QuorlTheme::card.in(colours));
    setPalette(colours);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    setAssistiveName(*m_field, QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    m_field->setFont(QuorlTheme::font(13));
    m_notFound = new QLabel(QStringLiteral("Not found"), this);
    m_notFound->setFont(QuorlTheme::font(12));
    QPalette quiet = m_notFound->palette();
    quiet.setColor(QPalette::WindowText, QuorlTheme::muted.in(quiet));
    m_notFound->setPalette(quiet);
    m_notFound->hide();
    m_previous = symbolButton(QStringLiteral("chevron.up"), QStringLiteral("Previous match"), this);
    m_next = symbolButton(QStringLiteral("chevron.down"), QStringLiteral("Next match"), this);
    m_close = symbolButton(QStringLiteral("xmark"), QStringLiteral("Close the find bar"), this);
    m_field->setMaximumWidth(360);
    row->addStretch(1);
    row->addWidget(m_notFound);
    row->addWidget(m_field, 1);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);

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

void TextFindBar::addShortcuts(QWidget &scope)
{
    const auto shortcut = [&](QKeySequence::StandardKey keys, auto run) {
        auto *action = new QAction(&scope);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, run);
        scope.addAction(action);
    };
    shortcut(QKeySequence::Find, [this] { open(); });
    shortcut(QKeySequence::FindNext, [this] { findFromKeyboard(false); });
    shortcut(QKeySequence::FindPrevious, [this] { findFromKeyboard(true); });
}

void TextFindBar::findFromKeyboard(bool backward)
{
    // With nothing to look for yet, the person is asked for a term first.
    if (m_field->text().isEmpty()) {
        open();
        return;
    }
    show();
    find(backward, false);
}

bool TextFindBar::showsNotFound() const
{
    return m_notFound->isVisibleTo(this);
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
    // A match found after the bar closed would move the person's selection.
    m_nextPart->stop();
    // The text may change before the bar opens again.
    m_notFound->hide();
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
    // A search begun earlier gives way to the one asked for now.
    m_nextPart->stop();
    m_notFound->hide();
    const QTextCursor current = m_cursor();
    QTextDocument *document = current.document();
    if (!document || m_field->text().isEmpty())
        return false;
    // Typing searches again from where the current match starts.
    const int from = backward || fromStart ? current.selectionStart() : current.selectionEnd();
    // The term is compared as the lines are, its no-break spaces as spaces.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    QString term = m_field->text();
    term.replace(QChar::Nbsp, u' ');
    // Backward, the character before the position is the first one looked at.
    m_search = Search{term.split(lineBreak), backward, backward ? from - 1 : from, false,
                      document->findBlock(from).position()};
    return readOnePart();
}

bool TextFindBar::readOnePart()
{
    QTextDocument *document = m_cursor().document();
    if (!document)
        return false;
    Search &search = m_search;
    for (int read = 0; read < findBarPartCharacters;) {
        const QTextBlock block = document->findBlock(std::max(search.at, 0));
        const bool pastOrigin = search.backward ? block.position() < search.origin : block.position() > search.origin;
        if (search.at < 0 || !block.isValid() || (search.wrapped && pastOrigin)) {
            if (search.wrapped) {
                m_notFound->show();
                return false;
            }
            search.wrapped = true;
            search.at = search.backward ? document->characterCount() - 2 : 0;
            continue;
        }
        const QString text = findBarLineText(block);
        int offset = search.at - block.position();
        // The position after the line's last character is its end.
        if (search.backward && offset == block.length() - 1)
            --offset;
        std::optional<std::pair<int, int>> found;
        if (search.lines.size() > 1) {
            found = findBarMatchOverLines(block, text, search.lines, read);
            const int start = found ? found->first - block.position() : 0;
            if (found && (search.backward ? start > offset : start < offset))
                found.reset();
        } else {
            const QString &term = search.lines.front();
            qsizetype at = -1;
            if (!search.backward)
                at = text.indexOf(term, offset, Qt::CaseInsensitive);
            else if (offset >= 0)
                at = text.lastIndexOf(term, offset, Qt::CaseInsensitive);
            if (at >= 0)
                found = std::pair(block.position() + int(at), block.position() + int(at + term.size()));
        }
        search.at = search.backward ? block.position() - 1 : block.position() + block.length();
        if (found) {
            QTextCursor match(document);
            match.setPosition(found->first);
            match.setPosition(found->second, QTextCursor::KeepAnchor);
            showMatch(match);
            return true;
        }
        read += int(text.size()) + 1;
    }
    m_nextPart->start();
    return false;
}

void TextFindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TextFindBar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The bar's card colour is the page's own white in light mode, so only
    // this line keeps the bar apart from the text it searches.
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QuorlTheme::border.in(palette()));
}

} // namespace quorl
