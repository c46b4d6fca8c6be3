#include "lifecycle/windows/epic/report_card_text.h"

#include "window_kit/text/markdown_blocks_text.h"

#include <QVBoxLayout>

namespace quorl {

ReportCardText::ReportCardText(const QString &markdown, QWidget *parent)
    : QWidget(parent), m_blocks(new MarkdownBlocksText(markdown, textSize, nullptr, this))
{
    setObjectName(QStringLiteral("reportCardText"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_blocks);
}

} // namespace quorl
