#include "conversations/windows/conversations_toolbar.h"

#include "app/conversations/conversation_navigation.h"
#include "app/model/app_model.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/views/project_manager_command.h"
#include "widgets/layout/layout_emptying.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace quorl {

ConversationsToolbar::ConversationsToolbar(AppModel &model, ConversationNavigationState &navigation, QWidget *parent)
    : QWidget(parent), m_model(&model), m_navigation(navigation)
{
    setObjectName(QStringLiteral("conversationsToolbar"));
    auto *row = new QHBoxLayout(this);
    // Inset from the window's edge like the list's rows below.
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    rebuild();
    refreshAfterChanges(model, *this, [this] { refresh(); });
    refreshAfterChanges(navigation, *this, [this] { refresh(); });
}

QLineEdit *ConversationsToolbar::searchField() const
{
    return m_search;
}

void ConversationsToolbar::refresh()
{
    // The navigation state is the model's: a refresh queued before the
    // project's last window closed its session finds neither.
    if (!m_model)
        return;
    // The field the person types in is kept while it shows the query, so
    // typing never loses its place; a query changed elsewhere (cleared by
    // the list) is shown afresh.
    if (m_search && m_search->text().toStdString() == m_navigation.query()) {
        if (m_newButton && m_model)
            m_newButton->setEnabled(m_model->project().has_value());
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->update();
        return;
    }
    rebuild();
}

void ConversationsToolbar::rebuild()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    emptyLayout(*row);
    if (!m_model)
        return;
    QPointer<AppModel> model = m_model;
    ConversationNavigationState &navigation = m_navigation;
    // Role conversations are Claude's; one of the person's own runs on the
    // agent they pick here.
    m_newButton = PageBar::newMenu(QStringLiteral("New conversation"),
                                   {QString::fromUtf8(title(Provider::claude)), QString::fromUtf8(title(Provider::codex))},
                                   [model](int chosen) {
                                       if (model)
                                           model->newConversation(chosen == 0 ? Provider::claude : Provider::codex);
                                   },
                                   this);
    m_newButton->setObjectName(QStringLiteral("newConversation"));
    m_newButton->setEnabled(m_model->project().has_value());
    row->addWidget(m_newButton);

    QWidget *search = PageBar::search(
        QStringLiteral("Search names or projects"),
        Binding<QString>{[&navigation] { return QString::fromStdString(navigation.query()); },
                         [&navigation](QString text) { navigation.setQuery(text.toStdString()); }},
        220, {}, this);
    search->setObjectName(QStringLiteral("conversationSearch"));
    m_search = search->findChild<QLineEdit *>();
    row->addWidget(search);

    QWidget *scope = PageBar::choice<bool>(
        Binding<bool>{[&navigation] { return navigation.allProjects(); },
                      [&navigation](bool all) { navigation.setAllProjects(all); }},
        {{false, QStringLiteral("This project")}, {true, QStringLiteral("All projects")}}, this);
    scope->setObjectName(QStringLiteral("conversationScope"));
    row->addWidget(scope);

    PageBar::Options<ConversationListFilter> filters;
    for (const ConversationListFilter filter : allConversationListFilters())
        filters.emplace_back(filter, QString::fromUtf8(rawValue(filter)));
    QWidget *filter = PageBar::choice<ConversationListFilter>(
        Binding<ConversationListFilter>{[&navigation] { return navigation.filter(); },
                                        [&navigation](ConversationListFilter chosen) { navigation.setFilter(chosen); }},
        filters, this);
    filter->setObjectName(QStringLiteral("conversationFilter"));
    row->addWidget(filter);
    row->addStretch(1);
    auto *review = new ProjectManagerCommand(QString::fromUtf8(reviewTitle), QString::fromUtf8(reviewRequest), false,
                                             this);
    review->setObjectName(QStringLiteral("reviewConversations"));
    row->addWidget(review);
}

} // namespace quorl
