#include "governance/governance_collection.h"

#include "core/text/name_order.h"
#include "core/text/search_fold.h"

#include <QString>

#include <algorithm>

namespace quorl {
namespace {

bool collectionItemHolds(const GovernanceItem &item, const QString &foldedQuery)
{
    const auto holds = [&foldedQuery](const std::string &text) {
        return searchFolded(text).contains(foldedQuery);
    };
    for (const std::string *text : {&item.name, &item.summary, &item.folder, &item.match, &item.content}) {
        if (holds(*text))
            return true;
    }
    return std::ranges::any_of(item.globs, holds) || std::ranges::any_of(item.categories, holds);
}

// Folders written in another Unicode form are one folder; case still tells
// two folders apart, as it does on disk.
QString collectionFolderKey(const std::string &folder)
{
    return QString::fromStdString(folder).normalized(QString::NormalizationForm_C);
}

} // namespace

std::vector<GovernanceItem> GovernanceCollection::filtered() const
{
    const QString trimmed = QString::fromStdString(query).trimmed();
    if (trimmed.isEmpty())
        return items;
    const QString foldedQuery = searchFolded(trimmed);
    std::vector<GovernanceItem> passing;
    for (const GovernanceItem &item : items) {
        if (collectionItemHolds(item, foldedQuery))
            passing.push_back(item);
    }
    return passing;
}

bool GovernanceCollection::grouped() const
{
    return kind == GovernanceKind::principles
        && std::ranges::any_of(items, [](const GovernanceItem &item) { return !item.folder.empty(); });
}

std::vector<GovernanceCollection::Group> GovernanceCollection::groups() const
{
    std::vector<GovernanceItem> passing = filtered();
    if (!grouped())
        return {Group{std::string(), std::move(passing)}};
    std::vector<std::pair<QString, Group>> keyed;
    for (GovernanceItem &item : passing) {
        const QString key = collectionFolderKey(item.folder);
        auto found = std::ranges::find(keyed, key, &std::pair<QString, Group>::first);
        if (found == keyed.end()) {
            keyed.push_back({key, Group{item.folder, {}}});
            found = std::prev(keyed.end());
        }
        found->second.items.push_back(std::move(item));
    }
    // The library folder's own documents come first, then the sub-folders
    // as a file manager lists them.
    std::ranges::stable_sort(keyed, [](const auto &lhs, const auto &rhs) {
        if (lhs.first.isEmpty() || rhs.first.isEmpty())
            return lhs.first.isEmpty() && !rhs.first.isEmpty();
        return namesInOrder(lhs.first, rhs.first);
    });
    std::vector<Group> result;
    result.reserve(keyed.size());
    for (auto &[key, group] : keyed)
        result.push_back(std::move(group));
    return result;
}

std::vector<GovernanceItem> GovernanceCollection::ordered() const
{
    std::vector<GovernanceItem> flat;
    for (Group &group : groups()) {
        for (GovernanceItem &item : group.items)
            flat.push_back(std::move(item));
    }
    return flat;
}

} // namespace quorl
