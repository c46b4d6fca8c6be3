#include "shell/views/hosted_views.h"

#include "app/app_model.h"
#include "conversations/views/embedded_conversation.h"
#include "shell/views/project_scoped.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

QWidget *makeWorkspaceView(AppModel &session, const HostedViewContext &context, QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    auto *empty = new QWidget(view);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    for (const char *text : {"Your conversations", "Start a conversation with Claude in this project."}) {
        auto *label = new QLabel(QString::fromUtf8(text), empty);
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    auto *start = new QPushButton(QStringLiteral("New Conversation"), empty);
    QPointer<AppModel> model(&session);
    QObject::connect(start, &QPushButton::clicked, empty, [model] {
        if (model) {
            model->setSection(WorkspaceSection::conversations);
            model->newConversation();
        }
    });
    emptyLayout->addWidget(start, 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    layout->addWidget(empty);
    auto *conversation = new QPointer<EmbeddedConversation>;
    QObject::connect(view, &QObject::destroyed, [conversation] { delete conversation; });
    const auto show = [view, layout, empty, model, conversation, &context] {
        const auto selected = model ? model->selected() : nullptr;
        empty->setVisible(!selected);
        if (!selected) {
            delete conversation->data();
            return;
        }
        if (*conversation) {
            (*conversation)->setRuntime(selected);
            return;
        }
        *conversation = new EmbeddedConversation(*model, selected, EmbeddedPopOut::alone(), context.conversations, view);
        layout->addWidget(*conversation);
    };
    followChanges(view, session, show);
    show();
    return view;
}

} // namespace quorl
