#include "workspace_kit/workspace_notice.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace quorl {

WorkspaceNotice::WorkspaceNotice(const QString &text, QWidget *parent) : QWidget(parent)
{
    const QFont font = QuorlTheme::font(13);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const int lineHeight = QFontMetrics(font).height();
    auto *symbol = new SymbolView(QStringLiteral("info.circle"), 13, LifecycleStyle::mutedForeground, this);
    // Centred on the first line, however many the sentence takes.
    symbol->setContentsMargins(0, std::max(0, (lineHeight - 13) / 2), 0, 0);
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_text = new ThemedLabel(text, LifecycleStyle::mutedForeground, font, this);
    m_text->setWordWrap(true);
    QSizePolicy wrapping(QSizePolicy::Expanding, QSizePolicy::Minimum);
    wrapping.setHeightForWidth(true);
    m_text->setSizePolicy(wrapping);
    row->addWidget(m_text, 1);
}

QString WorkspaceNotice::text() const
{
    return m_text->text();
}

} // namespace quorl
