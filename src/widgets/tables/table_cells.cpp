#include "widgets/tables/table_cells.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

constexpr int titleNoteSpacing = 2;

// What a box layout would take for the label: its natural size, never less
// than its least.
QSize tableTitleLabelHint(const QLabel &label)
{
    return label.sizeHint().expandedTo(label.minimumSizeHint());
}

} // namespace

TableTitle::TableTitle(const QString &text, const std::optional<QString> &note, QFont::Weight weight, QWidget *parent)
    : QWidget(parent), m_title(new ThemedLabel(text, LifecycleStyle::foreground, QuorlTheme::font(15.6, weight), this))
{
    m_title->setWordWrap(true);
    if (note && !note->isEmpty()) {
        m_note = new ThemedLabel(*note, LifecycleStyle::mutedForeground, QuorlTheme::font(11), this);
        m_note->setWordWrap(true);
    }
}

void TableTitle::setMuted(bool muted)
{
    m_title->setColour(muted ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground);
}

const TableTitle::Wrapped &TableTitle::wrappedAt(int width) const
{
    if (m_wrapped[1].width == width)
        std::swap(m_wrapped[0], m_wrapped[1]);
    if (m_wrapped[0].width != width) {
        m_wrapped[1] = m_wrapped[0];
        m_wrapped[0] = {width, m_title->heightForWidth(width), m_note ? m_note->heightForWidth(width) : 0};
    }
    return m_wrapped[0];
}

int TableTitle::heightForWidth(int width) const
{
    const Wrapped &wrapped = wrappedAt(width);
    return wrapped.title + (m_note ? titleNoteSpacing + wrapped.note : 0);
}

QSize TableTitle::sizeHint() const
{
    // As wide as the wider label, at which both wrap.
    int width = tableTitleLabelHint(*m_title).width();
    if (m_note)
        width = std::max(width, tableTitleLabelHint(*m_note).width());
    return {width, heightForWidth(width)};
}

void TableTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Wrapped &wrapped = wrappedAt(width());
    m_title->setGeometry(0, 0, width(), wrapped.title);
    if (m_note)
        m_note->setGeometry(0, wrapped.title + titleNoteSpacing, width(), wrapped.note);
}

TableSecondary::TableSecondary(const QString &text, const std::optional<QString> &symbol, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (symbol)
        row->addWidget(new SymbolView(*symbol, 11, LifecycleStyle::mutedForeground, this));
    row->addWidget(new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), this));
}

} // namespace quorl
