#pragma once

#include "lifecycle/models/work_popout_target.h"

#include <QObject>
#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class AppModel;

// The part of an item's summary that opens with it.
enum class ItemSection { settings, description, findings, questions, prototype, outcome };

// The section a project manager window shows.
enum class ProjectManagerSection { conversation, retros, housekeeping };

// A request to the Epics page: this epic, at this section.
struct EpicRoute {
    QUuid id;
    EpicSection section;

    bool operator==(const EpicRoute &) const = default;
};

// A request to the project manager window of the project at `project`, a
// standardised folder path.
struct ProjectManagerRoute {
    std::string project;
    ProjectManagerSection section = ProjectManagerSection::conversation;

    bool operator==(const ProjectManagerRoute &) const = default;
};

// The one place through which any view asks a page or window of any
// project to open something. Each field is a one-shot request: the asking
// view sets it and switches pages; the page that takes it sets it back to
// none, and one that nobody takes stays set. Main thread only.
class WorkRoute : public QObject {
    Q_OBJECT
public:
    static WorkRoute &shared();

    const std::optional<EpicRoute> &epic() const { return m_epic; }
    const std::optional<QUuid> &story() const { return m_story; }
    const std::optional<QUuid> &item() const { return m_item; }
    // Travels with `item` and announces nothing of its own.
    const std::optional<ItemSection> &itemSection() const { return m_itemSection; }
    const std::optional<ProjectManagerRoute> &projectManager() const { return m_projectManager; }

    void setEpic(std::optional<EpicRoute> value);
    void setStory(std::optional<QUuid> value);
    void setItem(std::optional<QUuid> value);
    void setItemSection(std::optional<ItemSection> value) { m_itemSection = value; }
    void setProjectManager(std::optional<ProjectManagerRoute> value);

    // A story on the Stories page, or within its epic on the Epics page.
    // The request is set before the window switches, so a refused switch
    // leaves it for the next time that page shows.
    void open(const QUuid &story, const std::optional<QUuid> &epic, AppModel &model);

Q_SIGNALS:
    void epicChanged();
    void storyChanged();
    void itemChanged();
    void projectManagerChanged();

private:
    std::optional<EpicRoute> m_epic;
    std::optional<QUuid> m_story;
    std::optional<QUuid> m_item;
    std::optional<ItemSection> m_itemSection;
    std::optional<ProjectManagerRoute> m_projectManager;
};

} // namespace quorl
