#include "app/attention_item.h"

#include "app/conversations/conversation_runtime.h"

#include <QString>

#include <algorithm>
#include <set>

namespace quorl {
namespace {

std::string folderOf(const Conversation &record)
{
    return record.workflowProject.value_or(record.project);
}

// What the person is asked: the first question's text, else the command to
// allow, else the request's title.
std::string questionText(const Approval &approval)
{
    if (!approval.questions.empty())
        if (const auto question = approval.questions.front()["question"].string())
            return *question;
    if (const auto command = approval.detail["command"].string())
        return "Allow: " + *command;
    return approval.title;
}

std::string firstLine(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

// UTF-8 bytes order like the code points they encode.
std::string titleKey(const std::string &title)
{
    return QString::fromStdString(title).normalized(QString::NormalizationForm_C).toStdString();
}

} // namespace

std::optional<AttentionItem> AttentionItem::of(const ConversationRuntime &runtime)
{
    AttentionItem item;
    item.id = runtime.id();
    item.title = runtime.record().title;
    item.project = folderOf(runtime.record());
    const Approvals &approvals = runtime.approvals();
    const auto free = std::find_if(approvals.begin(), approvals.end(),
                                   [](const Approval &approval) { return !approval.heldBy; });
    if (free != approvals.end()) {
        item.kind = Kind::question;
        item.detail = firstLine(questionText(*free));
        return item;
    }
    if (runtime.needsAttention() && !runtime.busy()) {
        item.kind = Kind::finished;
        return item;
    }
    return std::nullopt;
}

std::vector<AttentionItem> AttentionItem::items(const RuntimeList &runtimes)
{
    std::vector<std::pair<std::string, AttentionItem>> keyed;
    for (const auto &runtime : runtimes)
        if (auto item = of(*runtime))
            keyed.emplace_back(titleKey(item->title), std::move(*item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.second.kind != b.second.kind)
            return a.second.kind < b.second.kind;
        return a.first < b.first;
    });
    std::vector<AttentionItem> result;
    result.reserve(keyed.size());
    for (auto &entry : keyed)
        result.push_back(std::move(entry.second));
    return result;
}

std::vector<AttentionItem::Group> AttentionItem::grouped(const std::vector<AttentionItem> &items)
{
    std::vector<Group> groups;
    for (const AttentionItem &item : items) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group &candidate) { return candidate.project == item.project; });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{item.project, {}});
        group->items.push_back(item);
    }
    return groups;
}

std::vector<AttentionItem> AttentionAnnouncer::fresh(const std::vector<AttentionItem> &items)
{
    std::vector<AttentionItem> result;
    std::set<QUuid> present;
    for (const AttentionItem &item : items) {
        present.insert(item.id);
        const auto known = announced.find(item.id);
        if (known != announced.end() && known->second == item.kind)
            continue;
        announced[item.id] = item.kind;
        result.push_back(item);
    }
    std::erase_if(announced, [&](const auto &entry) { return !present.contains(entry.first); });
    return result;
}

} // namespace quorl
