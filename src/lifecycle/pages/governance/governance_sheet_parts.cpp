#include "lifecycle/pages/governance/governance_sheet_parts.h"

#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/pages/git/git_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorl::GovernanceSheetParts {

QVBoxLayout *column(GitSheet &sheet, const QString &title, int spacing)
{
    auto *column = new QVBoxLayout(&sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(spacing);
    auto *header = new QHBoxLayout;
    QLabel *heading = GitViewParts::text(title, QuorlTheme::ink, QuorlTheme::font(24, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("title"));
    header->addWidget(heading, 1, Qt::AlignVCenter);
    header->addWidget(GitViewParts::doneButton([&sheet] { sheet.dismiss(); }), 0, Qt::AlignVCenter);
    column->addLayout(header);
    return column;
}

QWidget *loading()
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(GitViewParts::progress(), 0, Qt::AlignLeft);
    column->addStretch(1);
    return area;
}

QLabel *failure(const QString &name)
{
    QLabel *text = GitViewParts::text(QString(), GitViewParts::redText, QuorlTheme::font(13));
    text->setObjectName(name);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return text;
}

} // namespace quorl::GovernanceSheetParts
