#include "lifecycle/views/work/work_window_line.h"

#include "lifecycle/views/lifecycle_record_issue.h"
#include "widgets/layout/layout_emptying.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace quorl {

void showWorkWindowLine(QVBoxLayout &column, bool loading, const QString &text)
{
    emptyLayout(column);
    if (!loading) {
        column.addWidget(new LifecycleRecordIssue(text));
        return;
    }
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("loading"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    column.addWidget(busy, 0, Qt::AlignCenter);
}

} // namespace quorl
