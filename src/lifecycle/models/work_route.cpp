#include "lifecycle/models/work_route.h"

#include "app/model/app_model.h"

namespace quorl {

WorkRoute &WorkRoute::shared()
{
    // One for the whole application, whichever project window asks.
    static WorkRoute route;
    return route;
}

void WorkRoute::setEpic(std::optional<EpicRoute> value)
{
    m_epic = std::move(value);
    Q_EMIT epicChanged();
}

void WorkRoute::setStory(std::optional<QUuid> value)
{
    m_story = value;
    Q_EMIT storyChanged();
}

void WorkRoute::setItem(std::optional<QUuid> value)
{
    m_item = value;
    Q_EMIT itemChanged();
}

void WorkRoute::setProjectManager(std::optional<ProjectManagerRoute> value)
{
    m_projectManager = std::move(value);
    Q_EMIT projectManagerChanged();
}

void WorkRoute::open(const QUuid &story, const std::optional<QUuid> &epic, AppModel &model)
{
    if (!epic) {
        setStory(story);
        model.navigate(WorkspaceSection::stories);
        return;
    }
    setEpic(EpicRoute{*epic, EpicSection::storySection(story)});
    model.navigate(WorkspaceSection::epics);
}

} // namespace quorl
