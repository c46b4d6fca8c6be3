#pragma once

#include "core/workspace_section.h"
#include "lifecycle/engine/tab_count.h"
#include "workspace_kit/binding.h"
#include "workspace_kit/tab_count_badge.h"

#include <QColor>
#include <QAbstractButton>

#include <array>
#include <map>

namespace quorl {

class AppModel;
class SectionTab;

// The session's section as the section pickers bind it: reading gives the
// shown section, setting navigates to it, refusal included. Main thread
// only; a binding that outlives its session reads the home section and
// writes nothing.
Binding<WorkspaceSection> navigation(AppModel &model);

// The row of section tabs in a project window's header. It is built in four
// variants of decreasing width and shows the widest that fits, the
// icon-only one when none does. It writes the section only through the
// binding its host gives, whose owner may refuse the change.
class WorkspaceNavigation final : public QWidget {
    Q_OBJECT
public:
    using Counts = std::map<WorkspaceSection, TabCount>;

    // The tabs' text colour and the header's fill they are drawn on.
    WorkspaceNavigation(Binding<WorkspaceSection> selection, Counts counts, QColor foreground, QColor background,
                        QWidget *parent = nullptr);

    static constexpr int variantCount = 4;
    // The variant shown now, 0 for the widest.
    int shownVariant() const { return m_shown; }
    QWidget *variant(int index) const { return m_variants[std::size_t(index)]; }
    // The section's tab in the variant shown now.
    SectionTab *tab(WorkspaceSection section) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();

    std::array<QWidget *, variantCount> m_variants{};
    int m_shown = 0;
};

// One tab of the strip: the section's title, or its symbol, with its badge.
class SectionTab final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        bool titles = true;
        double padding = 0;
        double textSize = 0;
    };

    // Tabs not chosen are drawn at this share of the text colour, or more
    // where the fill needs it for the text to read.
    static constexpr double inactiveOpacity = 0.65;
    static constexpr double textContrast = 4.5;

    SectionTab(WorkspaceSection section, Look look, std::function<WorkspaceSection()> selection,
               std::optional<TabCount> count, QColor foreground, QColor background, QWidget *parent);

    WorkspaceSection section() const { return m_section; }
    bool isSelected() const;
    // Reads the selection again after a click.
    void refresh();
    std::optional<TabCountShown> badge() const { return m_badge; }
    // The colour its title and symbol are drawn in now.
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF contentSize() const;
    double iconTrailingRoom() const;

    WorkspaceSection m_section;
    Look m_look;
    std::function<WorkspaceSection()> m_selection;
    std::optional<TabCount> m_count;
    std::optional<TabCountShown> m_badge;
    QColor m_foreground;
    QColor m_background;
};

} // namespace quorl
