#include "workspace/views/terminal_emulator_view.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_roles.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_screen.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace quorl {

namespace {

constexpr int defaultColumns = 100;
constexpr int defaultRows = 24;
constexpr int linesPerWheelStep = 3;

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

const QColor selectionColour(0x3b, 0x5b, 0x8c);

bool isClipboardChord(const QKeyEvent &event, int key)
{
    const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return chord == (Qt::ControlModifier | Qt::ShiftModifier) && event.key() == key;
}

} // namespace

QColor TerminalEmulatorView::foreground()
{
    return grey(0.9);
}

QColor TerminalEmulatorView::background()
{
    return grey(0.08);
}

TerminalEmulatorView::TerminalEmulatorView(QWidget *parent)
    : QWidget(parent), m_font(QuorlTheme::font(12, QFont::Normal, true))
{
    m_font.setKerning(false);
    m_font.setStyleHint(QFont::TypeWriter);
    const QFontMetricsF metrics(m_font);
    m_cell = QSize(int(std::ceil(metrics.horizontalAdvance(QLatin1Char('M')))), int(std::ceil(metrics.lineSpacing())));
    TerminalScreen::Reports reports;
    reports.output = [this](const QByteArray &bytes) { sendToProgram(bytes); };
    reports.title = [this](const QString &title) {
        if (m_session)
            m_session->viewTitle(*this, title.toStdString());
    };
    reports.bell = [this] {
        if (m_session)
            m_session->viewBell(*this);
    };
    m_screen = std::make_unique<TerminalScreen>(defaultRows, defaultColumns, foreground(), background(),
                                                std::move(reports));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
    announceAsTerminal(*this, QStringLiteral("Terminal"));
}

TerminalEmulatorView::~TerminalEmulatorView()
{
    if (m_session)
        m_session->detach(*this);
}

void TerminalEmulatorView::setReceiver(TerminalSession *session)
{
    m_session = session;
}

void TerminalEmulatorView::feed(const QByteArray &bytes)
{
    const qint64 before = m_screen->screenTop();
    m_screen->feed(bytes);
    // Someone reading back stays on the lines they read.
    if (m_scrolledBack > 0)
        scrollBack(int(m_screen->screenTop() - before));
    update();
}

int TerminalEmulatorView::columns() const
{
    return m_screen->columns();
}

int TerminalEmulatorView::rows() const
{
    return m_screen->rows();
}

QSize TerminalEmulatorView::sizeHint() const
{
    return QSize(m_cell.width() * 80 + 2 * inset, m_cell.height() * 24 + 2 * inset);
}

void TerminalEmulatorView::scrollBack(int lines)
{
    const int kept = int(m_screen->screenTop() - m_screen->firstLine());
    const int scrolled = std::clamp(m_scrolledBack + lines, 0, kept);
    if (scrolled == m_scrolledBack)
        return;
    m_scrolledBack = scrolled;
    update();
}

qint64 TerminalEmulatorView::topLine() const
{
    return m_screen->screenTop() - m_scrolledBack;
}

void TerminalEmulatorView::sendToProgram(const QByteArray &bytes)
{
    if (m_session)
        m_session->viewInput(*this, bytes);
}

void TerminalEmulatorView::fitToSize()
{
    const int columns = std::max(1, (width() - 2 * inset) / std::max(1, m_cell.width()));
    const int rows = std::max(1, (height() - 2 * inset) / std::max(1, m_cell.height()));
    if (columns == m_screen->columns() && rows == m_screen->rows())
        return;
    m_screen->resize(rows, columns);
    m_anchor.reset();
    scrollBack(0);
    if (m_session)
        m_session->viewResized(*this, columns, rows);
    update();
}

bool TerminalEmulatorView::event(QEvent *event)
{
    // While the terminal has the focus the keys a shell reads belong to the
    // program; the window keeps the rest, as the desktop's terminals do:
    // Ctrl+Shift chords (but our own copy and paste), the page keys Ctrl+1
    // to Ctrl+9, and Ctrl chords that make no byte (Ctrl+, Ctrl+.). Tab is
    // a key, not a move to the next control; Ctrl+Tab and Ctrl+Shift+Tab
    // move the focus out, taken before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        event->setAccepted(leavesTheTerminal(*key) || !isTheWindows(*key));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (leavesTheTerminal(*key)) {
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

bool TerminalEmulatorView::leavesTheTerminal(const QKeyEvent &key)
{
    const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
    return tab && (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

bool TerminalEmulatorView::isTheWindows(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers chord = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (chord == (Qt::ControlModifier | Qt::ShiftModifier))
        return key.key() != Qt::Key_C && key.key() != Qt::Key_V;
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return false;
    const bool digit = key.key() >= Qt::Key_1 && key.key() <= Qt::Key_9;
    return digit || !TerminalScreen::sendsWithControl(key.key());
}

void TerminalEmulatorView::keyPressEvent(QKeyEvent *event)
{
    if (isClipboardChord(*event, Qt::Key_C)) {
        copySelection();
        return;
    }
    if (isClipboardChord(*event, Qt::Key_V)) {
        pasteClipboard();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        scrollBack(event->key() == Qt::Key_PageUp ? rows() - 1 : 1 - rows());
        return;
    }
    if (!m_screen->press(event->key(), modifiers, event->text())) {
        QWidget::keyPressEvent(event);
        return;
    }
    scrollBack(-m_scrolledBack);
}

void TerminalEmulatorView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() && m_screen->press(0, Qt::NoModifier, event->commitString()))
        scrollBack(-m_scrolledBack);
    event->accept();
}

void TerminalEmulatorView::wheelEvent(QWheelEvent *event)
{
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    scrollBack(steps * linesPerWheelStep);
    event->accept();
}

TerminalEmulatorView::Spot TerminalEmulatorView::spotAt(QPointF point) const
{
    const qint64 row = qint64(std::floor((point.y() - inset) / m_cell.height()));
    const qint64 line = std::clamp(topLine() + row, m_screen->firstLine(), m_screen->screenTop() + rows() - 1);
    const int column = std::clamp(int(std::lround((point.x() - inset) / m_cell.width())), 0, columns());
    return Spot{line, column};
}

int TerminalEmulatorView::cellColumn(QPointF point) const
{
    return int(std::floor((point.x() - inset) / m_cell.width()));
}

std::optional<std::pair<TerminalEmulatorView::Spot, TerminalEmulatorView::Spot>> TerminalEmulatorView::selection() const
{
    if (!m_anchor || *m_anchor == m_extent)
        return std::nullopt;
    return std::minmax(*m_anchor, m_extent);
}

bool TerminalEmulatorView::selected(qint64 line, int column) const
{
    const auto range = selection();
    return range && Spot{line, column} >= range->first && Spot{line, column} < range->second;
}

QString TerminalEmulatorView::selectedText() const
{
    const auto range = selection();
    if (!range)
        return {};
    return m_screen->text(range->first.line, range->first.column, range->second.line, range->second.column);
}

void TerminalEmulatorView::selectAll()
{
    m_anchor = Spot{m_screen->firstLine(), 0};
    m_extent = Spot{m_screen->screenTop() + rows() - 1, columns()};
    update();
}

void TerminalEmulatorView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalEmulatorView::pasteClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    m_screen->paste(text);
    scrollBack(-m_scrolledBack);
}

// The web or mail address under the cell, as the line shows it; trailing
// punctuation belongs to the sentence around it.
QString TerminalEmulatorView::linkAt(Spot spot) const
{
    static const QRegularExpression address(QStringLiteral(R"((?:https?://|mailto:)[^\s<>"'`]+)"));
    static const QRegularExpression trailing(QStringLiteral(R"([.,;:!?'")\]}>]+$)"));
    QString text;
    std::vector<int> columnOf;
    for (int column = 0; column < columns(); ++column) {
        const TerminalCell cell = m_screen->cell(spot.line, column);
        if (cell.width == 0)
            continue;
        const QString shown = cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
        for (int n = 0; n < shown.size(); ++n)
            columnOf.push_back(column);
        text += shown;
    }
    columnOf.push_back(columns());
    for (auto match = address.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        QString link = found.captured();
        link.remove(trailing);
        const int first = columnOf[size_t(found.capturedStart())];
        const int last = columnOf[size_t(found.capturedStart() + link.size())];
        if (spot.column >= first && spot.column < last)
            return link;
    }
    return {};
}

void TerminalEmulatorView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::MiddleButton) {
        if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection()) {
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty())
                m_screen->paste(text);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        const Spot spot{spotAt(event->position()).line, cellColumn(event->position())};
        if (const QString link = linkAt(spot); !link.isEmpty() && m_session)
            m_session->viewLink(link.toStdString());
        return;
    }
    m_anchor = spotAt(event->position());
    m_extent = *m_anchor;
    m_selecting = true;
    update();
}

void TerminalEmulatorView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    m_extent = spotAt(event->position());
    update();
}

void TerminalEmulatorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    m_extent = spotAt(event->position());
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection() && selection())
        clipboard->setText(selectedText(), QClipboard::Selection);
    update();
}

void TerminalEmulatorView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Spot spot{spotAt(event->position()).line, cellColumn(event->position())};
    const auto blank = [&](int column) { return m_screen->cell(spot.line, column).text.trimmed().isEmpty(); };
    if (spot.column >= columns() || blank(spot.column))
        return;
    int first = spot.column;
    while (first > 0 && !blank(first - 1))
        --first;
    int last = spot.column + 1;
    while (last < columns() && !blank(last))
        ++last;
    m_anchor = Spot{spot.line, first};
    m_extent = Spot{spot.line, last};
    m_selecting = false;
    update();
}

void TerminalEmulatorView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TerminalEmulatorView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TerminalEmulatorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToSize();
}

void TerminalEmulatorView::paintLine(QPainter &painter, qint64 line, int y) const
{
    const QFontMetricsF metrics(m_font);
    const double baseline = y + metrics.ascent() + (m_cell.height() - metrics.lineSpacing()) / 2;
    QFont current = m_font;
    painter.setFont(current);
    for (int column = 0; column < columns(); ++column) {
        const TerminalCell cell = m_screen->cell(line, column);
        if (cell.width == 0)
            continue;
        const QRect box(column * m_cell.width(), y, m_cell.width() * std::max(cell.width, 1), m_cell.height());
        if (selected(line, column))
            painter.fillRect(box, selectionColour);
        else if (!cell.defaultBackground)
            painter.fillRect(box, cell.background);
        if (cell.text.trimmed().isEmpty() && !cell.underline && !cell.strike)
            continue;
        QFont wanted = m_font;
        wanted.setBold(cell.bold);
        wanted.setItalic(cell.italic);
        wanted.setUnderline(cell.underline);
        wanted.setStrikeOut(cell.strike);
        if (wanted != current) {
            current = wanted;
            painter.setFont(current);
        }
        painter.setPen(cell.foreground);
        painter.drawText(QPointF(box.x(), baseline), cell.text.isEmpty() ? QStringLiteral(" ") : cell.text);
    }
}

void TerminalEmulatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
    painter.translate(inset, inset);
    for (int row = 0; row < rows(); ++row)
        paintLine(painter, topLine() + row, row * m_cell.height());
    if (!m_screen->cursorVisible())
        return;
    const QPoint cursor = m_screen->cursor();
    const int row = int(m_screen->screenTop() + cursor.y() - topLine());
    if (row < 0 || row >= rows())
        return;
    const QRect box(cursor.x() * m_cell.width(), row * m_cell.height(), m_cell.width(), m_cell.height());
    if (!hasFocus()) {
        painter.setPen(foreground());
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(box, foreground());
    const TerminalCell under = m_screen->cell(m_screen->screenTop() + cursor.y(), cursor.x());
    if (!under.text.trimmed().isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(background());
        const QFontMetricsF metrics(m_font);
        painter.drawText(QPointF(box.x(), box.y() + metrics.ascent() + (m_cell.height() - metrics.lineSpacing()) / 2),
                         under.text);
    }
}

} // namespace quorl
