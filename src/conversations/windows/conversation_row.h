#pragma once

#include "conversations/conversation_aura_state.h"

#include <QStyledItemDelegate>

#include <functional>

namespace quorl {

class ConversationListModel;
class ConversationRuntime;

// Draws the conversation list's rows and its section headers: the state's
// symbol, the title on up to two lines, the place (or provider and model),
// the project folder when every project is listed, the unread dot and the
// pin button, which shows while the row is pinned or under the pointer.
// One delegate draws every row, so a list of thousands stays cheap.
class ConversationRow final : public QStyledItemDelegate {
    Q_OBJECT

public:
    ConversationRow(const ConversationListModel &rows, QObject *parent = nullptr);

    static QString symbol(ConversationAuraState state);

    void setShowProject(bool show) { m_showProject = show; }
    // Pressing a row's pin button.
    std::function<void(ConversationRuntime &)> togglePin;

    // The pin button's place in a row's rectangle.
    static QRect pinRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QString &label) const;

    const ConversationListModel &m_rows;
    bool m_showProject = false;
};

} // namespace quorl
