#include "widgets/tables/table_cells.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorl {

TableTitle::TableTitle(const QString &text, const std::optional<QString> &note, QFont::Weight weight, QWidget *parent)
    : QWidget(parent), m_title(new ThemedLabel(text, LifecycleStyle::foreground, QuorlTheme::font(15.6, weight), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    if (note && !note->isEmpty()) {
        m_note = new ThemedLabel(*note, LifecycleStyle::mutedForeground, QuorlTheme::font(11), this);
        m_note->setWordWrap(true);
        column->addWidget(m_note);
    }
}

void TableTitle::setMuted(bool muted)
{
    m_title->setColour(muted ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground);
}

int TableTitle::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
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
