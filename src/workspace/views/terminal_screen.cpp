#include "workspace/views/terminal_screen.h"

#include "workspace/views/control_sequence_guard.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace quorl {

namespace {

constexpr uint32_t continuation = uint32_t(-1);

// libvterm writes the second half of a wide character into the cell after
// the first, which a screen one column wide does not have.
constexpr int minimumColumns = 2;

VTermColor rgb(const QColor &colour)
{
    VTermColor result;
    vterm_color_rgb(&result, uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
    return result;
}

VTermModifier modifiersOf(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return VTermModifier(result);
}

VTermKey keyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VTERM_KEY_TAB;
    case Qt::Key_Backspace: return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape: return VTERM_KEY_ESCAPE;
    case Qt::Key_Up: return VTERM_KEY_UP;
    case Qt::Key_Down: return VTERM_KEY_DOWN;
    case Qt::Key_Left: return VTERM_KEY_LEFT;
    case Qt::Key_Right: return VTERM_KEY_RIGHT;
    case Qt::Key_Insert: return VTERM_KEY_INS;
    case Qt::Key_Delete: return VTERM_KEY_DEL;
    case Qt::Key_Home: return VTERM_KEY_HOME;
    case Qt::Key_End: return VTERM_KEY_END;
    case Qt::Key_PageUp: return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown: return VTERM_KEY_PAGEDOWN;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    return VTERM_KEY_NONE;
}

// The control byte a Ctrl chord stands for, as terminals have always sent
// it; libvterm would send some of these as CSI u sequences shells do not
// read.
int controlByte(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_At:
    case Qt::Key_Space:
    case Qt::Key_2: return 0x00;
    case Qt::Key_BracketLeft: return 0x1b;
    case Qt::Key_Backslash: return 0x1c;
    case Qt::Key_BracketRight: return 0x1d;
    case Qt::Key_AsciiCircum:
    case Qt::Key_6: return 0x1e;
    case Qt::Key_Underscore:
    case Qt::Key_Minus:
    case Qt::Key_Slash: return 0x1f;
    case Qt::Key_Question: return 0x7f;
    default: return -1;
    }
}

constexpr QRgb sixteen[16] = {0x000000, 0xcd3131, 0x0dbc79, 0xe5e510, 0x2472c8, 0xbc3fbc, 0x11a8cd, 0xe5e5e5,
                               0x666666, 0xf14c4c, 0x23d18b, 0xf5f543, 0x3b8eea, 0xd670d6, 0x29b8db, 0xffffff};

QColor xtermColour(int index)
{
    if (index >= 232) {
        const int level = 8 + 10 * (index - 232);
        return QColor(level, level, level);
    }
    const int cube = index - 16;
    const auto step = [](int n) { return n == 0 ? 0 : 55 + 40 * n; };
    return QColor(step(cube / 36), step(cube / 6 % 6), step(cube % 6));
}

} // namespace

struct TerminalScreen::State {
    State(int rows, int columns, QColor foreground, QColor background, Reports reports)
        : terminal(vterm_new(std::max(rows, 1), std::max(columns, minimumColumns))),
          screen(vterm_obtain_screen(terminal)), foreground(std::move(foreground)),
          background(std::move(background)), reports(std::move(reports))
    {
        vterm_set_utf8(terminal, 1);
        vterm_output_set_callback(terminal, &State::output, this);
        VTermState *state = vterm_obtain_state(terminal);
        const VTermColor fg = rgb(this->foreground);
        const VTermColor bg = rgb(this->background);
        vterm_state_set_default_colors(state, &fg, &bg);
        // libvterm's own sixteen put dark blue on the dark background; these
        // stay readable on it. Bold is drawn bold, in the same colour, so
        // bold black on a coloured badge stays black.
        for (int index = 0; index < 16; ++index) {
            const VTermColor colour = rgb(QColor::fromRgb(sixteen[index]));
            vterm_state_set_palette_color(state, index, &colour);
        }
        vterm_state_set_bold_highbright(state, 0);
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
    }
    ~State() { vterm_free(terminal); }

    static void output(const char *bytes, size_t length, void *user)
    {
        auto *self = static_cast<State *>(user);
        if (self->captured) {
            self->captured->append(bytes, qsizetype(length));
            return;
        }
        if (self->reports.output)
            self->reports.output(QByteArray(bytes, qsizetype(length)));
    }
    static int moveCursor(VTermPos, VTermPos, int visible, void *user)
    {
        auto *self = static_cast<State *>(user);
        self->cursorShown = visible != 0;
        return 1;
    }
    static int setProperty(VTermProp property, VTermValue *value, void *user)
    {
        auto *self = static_cast<State *>(user);
        if (property == VTERM_PROP_CURSORVISIBLE)
            self->cursorShown = value->boolean != 0;
        else if (property == VTERM_PROP_TITLE && self->reports.title && value->string)
            self->reports.title(QString::fromUtf8(value->string));
        return 1;
    }
    static int bell(void *user)
    {
        auto *self = static_cast<State *>(user);
        if (self->reports.bell)
            self->reports.bell();
        return 1;
    }
    static int pushLine(int columns, const VTermScreenCell *cells, void *user)
    {
        auto *self = static_cast<State *>(user);
        // Blank cells at the end are not kept: most lines are short, and a
        // full scroll-back of whole rows would cost tens of megabytes.
        int used = columns;
        while (used > 0 && cells[used - 1].chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cells[used - 1].bg)
               && !cells[used - 1].attrs.reverse)
            --used;
        self->scrollback.emplace_back(cells, cells + used);
        if (self->scrollback.size() > size_t(scrollbackLimit))
            self->scrollback.pop_front();
        ++self->screenTop;
        return 1;
    }
    static int popLine(int columns, VTermScreenCell *cells, void *user)
    {
        auto *self = static_cast<State *>(user);
        if (self->scrollback.empty())
            return 0;
        const std::vector<VTermScreenCell> line = std::move(self->scrollback.back());
        self->scrollback.pop_back();
        --self->screenTop;
        for (int column = 0; column < columns; ++column)
            cells[column] = column < int(line.size()) ? line[size_t(column)] : self->blank();
        // A wide character kept from a wider screen may start in the last
        // column of this one, and libvterm writes its second half past the
        // end of the line: the half it has is not drawn.
        if (cells[columns - 1].width > 1)
            cells[columns - 1] = self->blank();
        return 1;
    }

    VTermScreenCell blank() const
    {
        VTermScreenCell cell;
        std::memset(&cell, 0, sizeof cell);
        cell.width = 1;
        vterm_state_get_default_colors(vterm_obtain_state(terminal), &cell.fg, &cell.bg);
        return cell;
    }

    bool raw(qint64 line, int column, VTermScreenCell &cell) const
    {
        int rows = 0;
        int columns = 0;
        vterm_get_size(terminal, &rows, &columns);
        if (column < 0 || column >= columns)
            return false;
        if (line >= screenTop) {
            if (line - screenTop >= rows)
                return false;
            return vterm_screen_get_cell(screen, VTermPos{int(line - screenTop), column}, &cell) != 0;
        }
        const qint64 index = qint64(scrollback.size()) - (screenTop - line);
        if (index < 0)
            return false;
        const auto &kept = scrollback[size_t(index)];
        cell = column < int(kept.size()) ? kept[size_t(column)] : blank();
        return true;
    }

    QColor colour(VTermColor value) const
    {
        // Above the sixteen, xterm's own palette: what programs that read
        // TERM=xterm-256color expect (libvterm's cube has other steps).
        if (VTERM_COLOR_IS_INDEXED(&value) && value.indexed.idx >= 16)
            return xtermColour(value.indexed.idx);
        if (VTERM_COLOR_IS_INDEXED(&value))
            vterm_screen_convert_color_to_rgb(screen, &value);
        return QColor(value.rgb.red, value.rgb.green, value.rgb.blue);
    }

    TerminalCell cell(qint64 line, int column) const
    {
        TerminalCell result;
        result.foreground = foreground;
        result.background = background;
        VTermScreenCell cell;
        if (!raw(line, column, cell))
            return result;
        if (cell.chars[0] == continuation) {
            result.width = 0;
        } else {
            for (int n = 0; n < VTERM_MAX_CHARS_PER_CELL && cell.chars[n]; ++n)
                result.text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&cell.chars[n]), 1);
            result.width = cell.width;
        }
        const bool defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
        const bool defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        QColor fg = defaultForeground ? foreground : colour(cell.fg);
        QColor bg = defaultBackground ? background : colour(cell.bg);
        result.defaultBackground = defaultBackground;
        if (cell.attrs.reverse) {
            std::swap(fg, bg);
            result.defaultBackground = false;
        }
        result.foreground = fg;
        result.background = bg;
        result.bold = cell.attrs.bold;
        result.italic = cell.attrs.italic;
        result.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
        result.strike = cell.attrs.strike;
        return result;
    }

    void write(const QByteArray &bytes) const { vterm_input_write(terminal, bytes.constData(), size_t(bytes.size())); }

    void send(const QByteArray &bytes) const
    {
        if (reports.output && !bytes.isEmpty())
            reports.output(bytes);
    }

    static constexpr VTermScreenCallbacks callbacks{nullptr,   nullptr,  &State::moveCursor, &State::setProperty,
                                                    &State::bell, nullptr, &State::pushLine, &State::popLine};

    VTerm *terminal;
    VTermScreen *screen;
    QColor foreground;
    QColor background;
    Reports reports;
    ControlSequenceGuard guard;
    // Takes what libvterm would send the program, while set.
    QByteArray *captured = nullptr;
    std::deque<std::vector<VTermScreenCell>> scrollback;
    qint64 screenTop = 0;
    bool cursorShown = true;
};

TerminalScreen::TerminalScreen(int rows, int columns, QColor foreground, QColor background, Reports reports)
    : m_state(std::make_unique<State>(rows, columns, std::move(foreground), std::move(background), std::move(reports)))
{
}

TerminalScreen::~TerminalScreen() = default;

void TerminalScreen::feed(const QByteArray &bytes)
{
    for (const QByteArray &write : m_state->guard.pass(bytes))
        m_state->write(write);
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = std::clamp(rows, 1, 65535);
    columns = std::clamp(columns, minimumColumns, 65535);
    const int shownRows = this->rows();
    if (rows == shownRows && columns == this->columns())
        return;
    vterm_set_size(m_state->terminal, rows, columns);
    if (rows >= shownRows)
        return;
    // On a shorter screen libvterm brings the bottom margin of the scrolling
    // region up to the last row but leaves the top one where it was, below
    // it, and then scrolls a region of fewer than no rows, writing outside
    // the grid. The region is the whole screen again, as after any resize
    // the program redraws for.
    //
    // A shorter screen also pushes its top lines into the scroll-back, and
    // libvterm moves the cursor up with them even when that takes it above
    // the screen, where the next character was written outside the grid.
    // It goes to the top row instead: its line is in the scroll-back now.
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(m_state->terminal), &cursor);
    // Resetting the region takes the cursor home; row and column are then
    // set apart, as the one move that ignores origin mode is a column one.
    m_state->write(m_state->guard.interject("\x1b[r\x1b[" + QByteArray::number(std::max(cursor.row, 0) + 1) + "d\x1b["
                                            + QByteArray::number(cursor.col + 1) + 'G'));
}

int TerminalScreen::rows() const
{
    int rows = 0;
    int columns = 0;
    vterm_get_size(m_state->terminal, &rows, &columns);
    return rows;
}

int TerminalScreen::columns() const
{
    int rows = 0;
    int columns = 0;
    vterm_get_size(m_state->terminal, &rows, &columns);
    return columns;
}

qint64 TerminalScreen::firstLine() const
{
    return m_state->screenTop - qint64(m_state->scrollback.size());
}

qint64 TerminalScreen::screenTop() const
{
    return m_state->screenTop;
}

TerminalCell TerminalScreen::cell(qint64 line, int column) const
{
    return m_state->cell(line, column);
}

QString TerminalScreen::lineText(qint64 line) const
{
    return text(line, 0, line, columns());
}

QString TerminalScreen::text(qint64 fromLine, int fromColumn, qint64 toLine, int toColumn) const
{
    QString result;
    const int width = columns();
    for (qint64 line = fromLine; line <= toLine; ++line) {
        const int start = line == fromLine ? fromColumn : 0;
        const int end = line == toLine ? std::min(toColumn, width) : width;
        QString row;
        for (int column = std::max(start, 0); column < end; ++column) {
            const TerminalCell cell = m_state->cell(line, column);
            if (cell.width == 0)
                continue;
            row += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
        }
        while (row.endsWith(u' '))
            row.chop(1);
        result += row;
        if (line != toLine)
            result += u'\n';
    }
    return result;
}

QPoint TerminalScreen::cursor() const
{
    // Asked of libvterm each time: leaving the alternate screen, it reports
    // the cursor kept for the main screen and then, when that is off a
    // screen that shrank meanwhile, brings it back without a report.
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(m_state->terminal), &cursor);
    return QPoint(cursor.col, cursor.row);
}

bool TerminalScreen::cursorVisible() const
{
    return m_state->cursorShown;
}

bool TerminalScreen::press(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    VTermModifier chord = modifiersOf(modifiers);
    if (key == Qt::Key_Backtab)
        chord = VTermModifier(chord | VTERM_MOD_SHIFT);
    if (const VTermKey named = keyOf(key); named != VTERM_KEY_NONE) {
        vterm_keyboard_key(m_state->terminal, named, chord);
        return true;
    }
    if (modifiers & Qt::ControlModifier) {
        const int control = controlByte(key);
        if (control < 0)
            return false;
        QByteArray bytes;
        if (modifiers & Qt::AltModifier)
            bytes += '\x1b';
        bytes += char(control);
        m_state->send(bytes);
        return true;
    }
    if (text.isEmpty())
        return false;
    const VTermModifier alt = (modifiers & Qt::AltModifier) ? VTERM_MOD_ALT : VTERM_MOD_NONE;
    for (const char32_t point : text.toUcs4())
        vterm_keyboard_unichar(m_state->terminal, uint32_t(point), alt);
    return true;
}

bool TerminalScreen::sendsWithControl(int key)
{
    return keyOf(key) != VTERM_KEY_NONE || controlByte(key) >= 0;
}

void TerminalScreen::paste(const QString &text)
{
    QString typed = text;
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    typed.replace(u'\n', u'\r');
    QByteArray start;
    m_state->captured = &start;
    vterm_keyboard_start_paste(m_state->terminal);
    m_state->captured = nullptr;
    // A program that marks pastes reads all up to the paste's end mark as
    // text, never as keys; an escape in the text could end it early and the
    // rest would be typed, a command run without Return. None is pasted
    // there, as in other terminals.
    if (!start.isEmpty())
        typed.remove(u'\x1b');
    m_state->send(start + typed.toUtf8());
    vterm_keyboard_end_paste(m_state->terminal);
}

} // namespace quorl
