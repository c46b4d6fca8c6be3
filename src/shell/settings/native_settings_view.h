#pragma once

#include "shell/settings/settings_section.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QScrollArea;

namespace quorl {

class AppModel;
class ThemedLabel;

// The settings window's content: a sidebar of the sections and, beside it,
// the shown section under its header with the settings issue in red. A
// section asked for elsewhere (`AppShared::requestedSettingsSection`) is
// taken when the window comes on screen and whenever the request changes,
// and the request is cleared.
class NativeSettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{760, 560};
    static constexpr QSize defaultWindowSize{860, 620};
    static constexpr int sidebarMinimumWidth = 170;
    static constexpr int sidebarIdealWidth = 190;
    static constexpr int sidebarMaximumWidth = 230;
    // What stands between a sidebar row and either side of its column.
    static constexpr int sidebarRowInset = 10;

    struct Services {
        // Whether the shipped registry configuration names a test API
        // address; Debug is listed only then.
        bool registryHasTestAPI = false;
        // A section's view, or none while the section has no view yet (its
        // detail then shows only the header).
        std::function<QWidget *(SettingsSection section, QWidget *parent)> makeSection;
    };

    NativeSettingsView(AppModel &root, Services services, QWidget *parent = nullptr);

    // The sidebar's selection; none when the person deselected the row.
    std::optional<SettingsSection> selection() const { return m_selection; }
    // The section in the detail: the selection, or General without one.
    SettingsSection shownSection() const { return m_selection.value_or(SettingsSection::general); }
    void select(std::optional<SettingsSection> section);
    void takeRequestedSection();

    std::vector<SettingsSection> listedSections() const { return m_listed; }
    QListWidget *sidebar() const { return m_sidebar; }
    // The shown section's view; none for a section without one.
    QWidget *sectionView() const { return m_sectionView; }
    QLabel *issueLine() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showSection();
    void showIssue();
    void syncSidebar();

    AppModel &m_root;
    Services m_services;
    std::vector<SettingsSection> m_listed;
    std::optional<SettingsSection> m_selection = SettingsSection::general;
    QListWidget *m_sidebar;
    QScrollArea *m_detail;
    QWidget *m_column = nullptr;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_subtitle = nullptr;
    ThemedLabel *m_issue = nullptr;
    QWidget *m_sectionView = nullptr;
    std::optional<SettingsSection> m_built;
    bool m_syncing = false;
};

} // namespace quorl
