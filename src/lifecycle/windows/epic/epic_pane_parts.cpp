#include "lifecycle/windows/epic/epic_pane_parts.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace quorl {

QWidget *epicPaneSpinner()
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("loading"));
    auto *centre = new QVBoxLayout(frame);
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    return frame;
}

} // namespace quorl
