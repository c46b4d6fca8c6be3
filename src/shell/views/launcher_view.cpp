#include "shell/views/hosted_views.h"

#include "app/app_model.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

QWidget *makeLauncherView(AppModel &root, const HostedViewContext &, QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Quorl"), view);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *open = new QPushButton(QStringLiteral("Open Project…"), view);
    QObject::connect(open, &QPushButton::clicked, &root, [model = QPointer<AppModel>(&root)] {
        if (model)
            model->chooseProject();
    });
    layout->addWidget(open, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

} // namespace quorl
