#include "governance/governance_collection.h"

#include "core/text/name_order.h"
#include "core/text/search_fold.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <optional>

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

// The query as the items' texts are searched for it; none for a blank one,
// which every item passes.
std::optional<QString> collectionSearch(const std::string &query)
{
    const QString trimmed = QString::fromStdString(query).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return searchFolded(trimmed);
}

std::vector<GovernanceCollection::Group> collectionGroups(std::vector<GovernanceItem> passing, bool grouped)
{
    std::vector<GovernanceCollection::Group> result;
    if (!grouped) {
        result.push_back({std::string(), std::move(passing)});
        return result;
    }
    std::vector<std::pair<QString, GovernanceCollection::Group>> keyed;
    for (GovernanceItem &item : passing) {
        const QString key = collectionFolderKey(item.folder);
        auto found = std::ranges::find(keyed, key, &std::pair<QString, GovernanceCollection::Group>::first);
        if (found == keyed.end()) {
            keyed.push_back({key, GovernanceCollection::Group{item.folder, {}}});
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
    result.reserve(keyed.size());
    for (auto &[key, group] : keyed)
        result.push_back(std::move(group));
    return result;
}

std::vector<GovernanceItem> collectionOrdered(std::vector<GovernanceCollection::Group> groups)
{
    std::vector<GovernanceItem> flat;
    for (GovernanceCollection::Group &group : groups) {
        for (GovernanceItem &item : group.items)
            flat.push_back(std::move(item));
    }
    return flat;
}

} // namespace

std::vector<GovernanceItem> GovernanceCollection::filtered() const &
{
    const std::optional<QString> search = collectionSearch(query);
    if (!search)
        return items;
    std::vector<GovernanceItem> passing;
    std::ranges::copy_if(items, std::back_inserter(passing),
                         [&search](const GovernanceItem &item) { return collectionItemHolds(item, *search); });
    return passing;
}

std::vector<GovernanceItem> GovernanceCollection::filtered() &&
{
    if (const std::optional<QString> search = collectionSearch(query))
        std::erase_if(items, [&search](const GovernanceItem &item) { return !collectionItemHolds(item, *search); });
    return std::move(items);
}

bool GovernanceCollection::grouped() const
{
    return kind == GovernanceKind::principles
        && std::ranges::any_of(items, [](const GovernanceItem &item) { return !item.folder.empty(); });
}

std::vector<GovernanceCollection::Group> GovernanceCollection::groups() const &
{
    return collectionGroups(filtered(), grouped());
}

std::vector<GovernanceCollection::Group> GovernanceCollection::groups() &&
{
    const bool byFolder = grouped();
    return collectionGroups(std::move(*this).filtered(), byFolder);
}

std::vector<GovernanceItem> GovernanceCollection::ordered() const &
{
    return collectionOrdered(groups());
}

std::vector<GovernanceItem> GovernanceCollection::ordered() &&
{
    return collectionOrdered(std::move(*this).groups());
}

} // namespace quorl
