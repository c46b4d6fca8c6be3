#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QPointer>
#include <QWidget>

namespace quorl {

class AppModel;
class SceneRegistry;

// Where an epic stands with releases, as a link: into its release's own
// window, or, for a ready epic in no release, to the Releases section.
// While no registry offers the work windows the release is named as
// plain text rather than offered as a link that opens nothing.
class EpicReleasePointerView final : public QWidget {
    Q_OBJECT
public:
    EpicReleasePointerView(AppModel &model, EpicReleasePointer pointer, SceneRegistry *scenes,
                           QWidget *parent = nullptr);

    static QString text(const EpicReleasePointer &pointer);
    static QString help(const EpicReleasePointer &pointer);
    bool clickable() const { return m_clickable; }
    // What a click does.
    void activate();

private:
    QPointer<AppModel> m_model;
    EpicReleasePointer m_pointer;
    SceneRegistry *m_scenes;
    bool m_clickable;
};

} // namespace quorl
