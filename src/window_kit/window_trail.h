#pragma once

#include "app/window_place.h"
#include "platform/theme/project_palette.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace quorl {

class AppModel;

// The breadcrumb row at the top of a project's secondary window: the
// project, the place in it and the item the window shows. The project crumb
// brings the project's window forward; a section crumb first moves that
// window to the section. Drawn in the palette given, else in the session's
// project palette read afresh on every redraw. Redraws when the session
// changes.
class WindowTrail final : public QWidget {
    Q_OBJECT

public:
    WindowTrail(AppModel &model, WindowPlace place, std::optional<ProjectPalette> palette = std::nullopt,
                QWidget *parent = nullptr);

    // The title of the project's secondary windows.
    static std::string title(const std::string &project, const WindowPlace &place);

    const WindowPlace &place() const { return m_place; }
    void setPlace(WindowPlace place);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void rebuildCrumbs();
    void showSection(std::optional<WorkspaceSection> section);

    QPointer<AppModel> m_model;
    WindowPlace m_place;
    std::optional<ProjectPalette> m_palette;
};

} // namespace quorl
