#include "shell/menus/native_commands_view.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/transcript/after_change.h"
#include "core/conversations/provider.h"
#include "core/json/json_value.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"
#include "window_kit/unavailable_content.h"
#include "workspace_kit/workspace_notice.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

QString commandsText(const std::string &value)
{
    return QString::fromStdString(value);
}

// One advertised command: "/name" over its description, then "Insert".
QWidget *commandRow(AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime, const JSONValue &command,
                    int position, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("commandRow-%1").arg(position));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const std::string name = NativeCommandsView::commandName(command);
    auto *title = new ThemedLabel(QLatin1Char('/') + commandsText(name), QuorlTheme::ink, QuorlTheme::font(14), row);
    title->setObjectName(QStringLiteral("commandName"));
    auto *description = new ThemedLabel(commandsText(NativeCommandsView::commandDescription(command)),
                                        LifecycleStyle::mutedForeground, QuorlTheme::font(13), row);
    description->setObjectName(QStringLiteral("commandDescription"));
    description->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(description);
    line->addLayout(texts, 1);
    auto *insert = new QPushButton(QStringLiteral("Insert"), row);
    insert->setObjectName(QStringLiteral("insert"));
    insert->setEnabled(!name.empty());
    QPointer<AppModel> guarded(&model);
    std::weak_ptr<ConversationRuntime> weak = runtime;
    QObject::connect(insert, &QPushButton::clicked, row, [guarded, weak, name] {
        const auto shown = weak.lock();
        if (guarded && shown)
            NativeCommandsView::insert(*guarded, *shown, name);
    });
    line->addWidget(insert, 0, Qt::AlignVCenter);
    return row;
}

QWidget *runtimeCommands(AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("runtimeCommands"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *caption = new ThemedLabel(commandsText(std::string(title(runtime->record().provider)) + " \u00b7 "
                                                 + runtime->record().title),
                                    LifecycleStyle::mutedForeground, QuorlTheme::font(14), body);
    caption->setObjectName(QStringLiteral("caption"));
    column->addWidget(caption);
    if (runtime->commands().empty()) {
        auto *notice = new WorkspaceNotice(
            QStringLiteral("The selected provider has not advertised slash commands for this conversation."), body);
        notice->setObjectName(QStringLiteral("noCommands"));
        column->addWidget(notice);
    }
    auto *scroll = new QScrollArea(body);
    passTabThrough(*scroll, QStringLiteral("Commands"));
    scroll->setObjectName(QStringLiteral("commandList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    int position = 0;
    for (const JSONValue &command : runtime->commands())
        list->addWidget(commandRow(model, runtime, command, position++, rows));
    list->addStretch(1);
    scroll->setWidget(rows);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    auto *footnote = new ThemedLabel(QStringLiteral("Insert adds text to your draft. It does not run or send the command."),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(13), body);
    footnote->setObjectName(QStringLiteral("footnote"));
    column->addWidget(footnote);
    return body;
}

} // namespace

NativeCommandsView::NativeCommandsView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(&model), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("nativeCommandsView"));
    setMinimumSize(minimumViewSize);
    m_column->setContentsMargins(22, 22, 22, 22);
    m_column->setSpacing(16);
    auto *heading = new ThemedLabel(QStringLiteral("Slash Commands"), QuorlTheme::ink,
                                    QuorlTheme::font(24, QFont::DemiBold), this);
    heading->setObjectName(QStringLiteral("title"));
    m_column->addWidget(heading);
    refreshAfterChanges(model, *this, [this] { rebuild(); });
    rebuild();
}

std::string NativeCommandsView::commandName(const JSONValue &command)
{
    if (auto name = command["name"].string())
        return *name;
    return command["command"].string().value_or("");
}

std::string NativeCommandsView::commandDescription(const JSONValue &command)
{
    return command["description"].string().value_or("");
}

std::string NativeCommandsView::draftWithCommand(const std::string &draft, const std::string &name)
{
    return draft + (draft.empty() ? "" : "\n") + "/" + name + " ";
}

void NativeCommandsView::insert(AppModel &model, ConversationRuntime &runtime, const std::string &name)
{
    runtime.setDraft(draftWithCommand(runtime.draft(), name));
    if (runtime.localStateChanged)
        runtime.localStateChanged(false);
    model.navigate(WorkspaceSection::conversations);
}

void NativeCommandsView::rebuild()
{
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (!m_model)
        return;
    const std::shared_ptr<ConversationRuntime> runtime = m_model->selected();
    if (runtime) {
        m_body = runtimeCommands(*m_model, runtime, this);
        // A new list, record or draft of the conversation shows at once.
        refreshAfterChanges(*runtime, *m_body, [this] { rebuild(); });
    } else {
        m_body = new UnavailableContent(QStringLiteral("Select a conversation"), QStringLiteral("text.badge.plus"),
                                        QStringLiteral("Commands come from the selected agent\u2019s advertised "
                                                       "capabilities."),
                                        this);
        m_body->setObjectName(QStringLiteral("selectConversation"));
    }
    m_column->addWidget(m_body, 1);
}

} // namespace quorl
