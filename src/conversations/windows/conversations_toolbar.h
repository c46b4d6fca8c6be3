#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace quorl {

class AppModel;
class ConversationNavigationState;

// The bar above the conversation list: a new conversation, the search
// query, the project scope, the activity filter and the project manager's
// review of the conversations.
class ConversationsToolbar final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char *reviewTitle = "Review";
    static constexpr const char *reviewRequest =
        "Review Conversations: is any stalled, waiting on nothing, or finished and not closed?";

    ConversationsToolbar(AppModel &model, ConversationNavigationState &navigation, QWidget *parent = nullptr);

    QLineEdit *searchField() const;

private:
    void refresh();
    void rebuild();

    QPointer<AppModel> m_model;
    // Lives as long as `m_model`, whose member it is.
    ConversationNavigationState &m_navigation;
    QPointer<QLineEdit> m_search;
    QPointer<QWidget> m_newButton;
};

} // namespace quorl
