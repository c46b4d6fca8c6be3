#include "app/conversations/conversation_list_model.h"

#include "app/conversations/conversation_runtime.h"

namespace quorl {

void ConversationListModel::setListing(const ConversationListing &listing)
{
    std::vector<Row> rows;
    for (const ConversationRecency::Group &group : listing.groups) {
        rows.push_back({QString::fromStdString(group.label), nullptr});
        for (const Conversation &conversation : group.conversations)
            if (const auto found = listing.listed.find(conversation.id); found != listing.listed.end())
                rows.push_back({QString(), found->second});
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

std::optional<int> ConversationListModel::rowOf(const QUuid &id) const
{
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        if (m_rows[index].runtime && m_rows[index].runtime->id() == id)
            return int(index);
    return std::nullopt;
}

QStringList ConversationListModel::headers() const
{
    QStringList result;
    for (const Row &row : m_rows)
        if (!row.runtime)
            result.push_back(row.header);
    return result;
}

int ConversationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Row &shown = row(index.row());
    return shown.runtime ? QString::fromStdString(shown.runtime->record().title) : shown.header;
}

Qt::ItemFlags ConversationListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !row(index.row()).runtime)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace quorl
