#pragma once

#include "core/workspace_section.h"
#include "lifecycle/engine/tab_count.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class HeaderIconButton;
struct WorkspaceSnapshot;
class WorkspaceActivityObserver;
class WorkspaceNavigation;

// The bar across the top of a project window: the section tabs with their
// counts, and at the trailing end one button each for the places where
// work runs (conversations, search, git, services), with a badge of what
// runs there. It keeps nothing but its activity observer: every draw reads
// the model afresh.
class WorkspaceHeader final : public QWidget {
    Q_OBJECT

public:
    using Counts = std::map<WorkspaceSection, TabCount>;

    static constexpr double barHeight = 57.6;
    static constexpr std::array<WorkspaceSection, 4> iconSections{
        WorkspaceSection::conversations, WorkspaceSection::search, WorkspaceSection::git,
        WorkspaceSection::processes};

    explicit WorkspaceHeader(AppModel &model, QWidget *parent = nullptr);
    ~WorkspaceHeader() override;

    // The activity behind one icon button: busy conversations of the
    // project, the uncommitted files, running terminals, background tasks
    // and commands; none for any other section, and none for git while
    // the number of changes is not known.
    static std::optional<int> count(const AppModel &model, WorkspaceSection section,
                                    std::optional<int> gitChanges);
    // The icon button's tooltip.
    static std::string help(WorkspaceSection section, std::optional<int> count);

    // The tab strip's counts: the overview's, with the patterns and
    // principles entries always the catalog's own.
    static Counts counts(Counts tabs, const WorkspaceSnapshot &snapshot);

    // The overview's counts per section.
    void setTabs(Counts tabs);
    const Counts &tabs() const { return m_tabs; }
    // The catalog's documents, pattern sync and uncommitted files.
    void setCatalog(const WorkspaceSnapshot &snapshot);
    void setColours(const QColor &background, const QColor &foreground);

    WorkspaceNavigation *navigation() const { return m_navigation; }
    HeaderIconButton *iconButton(WorkspaceSection section) const;
    // What names the section here: its tab in the strip shown now, or its
    // icon button; none for a section the header shows neither of.
    QWidget *names(WorkspaceSection section) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildNavigation(const Counts &shown);
    void place();

    QPointer<AppModel> m_model;
    WorkspaceActivityObserver *m_activity;
    Counts m_tabs;
    // The catalog's patterns and principles entries.
    Counts m_catalogCounts;
    std::optional<int> m_gitChanges;
    QColor m_background;
    QColor m_foreground;
    WorkspaceNavigation *m_navigation = nullptr;
    std::optional<WorkspaceSection> m_shownSection;
    Counts m_shownCounts;
    std::array<HeaderIconButton *, 4> m_icons{};
};

// One of the header's icon buttons.
class HeaderIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    HeaderIconButton(WorkspaceSection section, QWidget *parent);

    WorkspaceSection section() const { return m_section; }
    bool selected() const { return m_selected; }
    std::optional<int> badge() const { return m_count; }
    void show(bool selected, std::optional<int> count, const QColor &foreground);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WorkspaceSection m_section;
    bool m_selected = false;
    std::optional<int> m_count;
    QColor m_foreground;
};

} // namespace quorl
