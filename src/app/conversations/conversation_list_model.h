#pragma once

#include "app/conversations/conversation_listing.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace quorl {

// The conversation list flattened for a list view: each group's header row
// followed by one row per conversation. Headers cannot be selected.
class ConversationListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    struct Row {
        // The group's label on a header row; empty otherwise.
        QString header;
        std::shared_ptr<ConversationRuntime> runtime;
    };

    using QAbstractListModel::QAbstractListModel;

    void setListing(const ConversationListing &listing);
    const Row &row(int index) const { return m_rows[std::size_t(index)]; }
    std::optional<int> rowOf(const QUuid &id) const;
    // The labels of the headers, in order.
    QStringList headers() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<Row> m_rows;
};

} // namespace quorl
