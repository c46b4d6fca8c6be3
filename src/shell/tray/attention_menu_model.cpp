#include "shell/tray/attention_menu_model.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_panel_row.h"
#include "platform/desktop/desktop_notifications.h"

#include <QPointer>

#include <algorithm>

namespace quorl {
namespace {

const std::string separator = " \u00b7 ";

std::function<void()> onModel(AppModel &model, std::function<void(AppModel &)> action)
{
    return [model = QPointer<AppModel>(&model), action = std::move(action)] {
        if (model)
            action(*model);
    };
}

AttentionMenuEntry button(std::string text, std::string symbol, std::function<void()> action)
{
    return {AttentionMenuEntry::Kind::button, std::move(text), std::move(symbol), std::move(action)};
}

void addProjects(std::vector<AttentionMenuEntry> &entries, AppModel &model)
{
    const std::vector<ProjectPanelRow> rows = ProjectPanelRow::rows(model.panelSessions());
    if (rows.empty()) {
        entries.push_back({AttentionMenuEntry::Kind::text, "No project open", {}, {}});
        return;
    }
    entries.push_back({AttentionMenuEntry::Kind::header, "Projects", {}, {}});
    for (const ProjectPanelRow &row : rows)
        entries.push_back(button(row.name + separator + row.summary(), {},
                                 onModel(model, [path = row.path](AppModel &root) { root.focusProject(path); })));
}

void addConversations(std::vector<AttentionMenuEntry> &entries, AppModel &model,
                      const std::vector<AttentionItem> &items)
{
    if (items.empty()) {
        entries.push_back({AttentionMenuEntry::Kind::text, "No conversation needs you", {}, {}});
        return;
    }
    const auto &recent = model.shared().recentProjects();
    for (const AttentionItem::Group &group : AttentionItem::grouped(items)) {
        entries.push_back({AttentionMenuEntry::Kind::header, ProjectLabel::of(recent, group.project).name, {}, {}});
        for (const AttentionItem &item : group.items) {
            const bool question = item.kind == AttentionItem::Kind::question;
            std::string text = item.title + separator + (question ? item.detail.value_or("question") : "finished");
            entries.push_back(button(std::move(text), question ? "hand.raised" : "checkmark.circle",
                                     onModel(model, [id = item.id](AppModel &root) { root.focusConversation(id); })));
        }
    }
}

} // namespace

AttentionMenuLabel AttentionMenuLabel::of(const std::vector<AttentionItem> &items)
{
    if (items.empty())
        return {"bubble.left.and.bubble.right", std::nullopt};
    const bool asks = std::any_of(items.begin(), items.end(),
                                  [](const AttentionItem &item) { return item.kind == AttentionItem::Kind::question; });
    return {asks ? "hand.raised.fill" : "bubble.left.and.bubble.right.fill", int(items.size())};
}

std::vector<AttentionMenuEntry> attentionMenuEntries(AppModel &model, const std::vector<AttentionItem> &items,
                                                     std::function<void()> quit)
{
    std::vector<AttentionMenuEntry> entries;
    addProjects(entries, model);
    addConversations(entries, model, items);
    entries.push_back({AttentionMenuEntry::Kind::separator, {}, {}, {}});
    entries.push_back(button("Open Quorl", {}, onModel(model, [](AppModel &root) { openQuorl(root); })));
    entries.push_back(button("Quit Quorl", {}, std::move(quit)));
    return entries;
}

void openQuorl(AppModel &model)
{
    if (model.services().presence)
        model.services().presence->activate();
    const std::vector<AppModel *> sessions = model.panelSessions();
    if (!sessions.empty() && sessions.front()->project()) {
        model.focusProject(sessions.front()->project()->string());
        return;
    }
    if (const auto &showLauncher = model.shared().showLauncher)
        showLauncher();
    else if (model.revealWorkspace)
        model.revealWorkspace();
}

} // namespace quorl
