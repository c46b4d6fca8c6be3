#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/models/surfaces_snapshot.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <vector>
class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SceneRegistry;
class ShownReload;
class SurfaceForm;
class SurfacePopout;
class SystemMotion;

namespace LifecycleParts {
class Peek;
}

// The Surfaces snapshot as the page holds it: shared, so that the tiles'
// line stacks read the snapshot's own rows rather than copies of its
// thousands of shows, and freed on a pool thread whoever lets go of it
// last. Equal when the snapshots are.
struct LoadedSurfaces {
    std::shared_ptr<const SurfacesSnapshot> snapshot;

    bool operator==(const LoadedSurfaces &other) const;
};

// The Surfaces section of a project window: one tile per surface with its
// slots in use and the stories showing on it or waiting for it, searched
// by name and filtered by kind; "New surface" adds one, a tile's head
// opens its popout in place, and the popout can move into its own window.
// The page itself writes nothing.
class LifecycleSurfacesPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr double searchWidth = 230.4;
    static const char *const detailScene;

    struct Services {
        // Opens a surface in its own window; null, or a registry without
        // the detail window, leaves the popout in place.
        SceneRegistry *scenes = nullptr;
        SystemMotion *motion = nullptr;
    };

    LifecycleSurfacesPage(AppModel &model, Services services, QWidget *parent = nullptr);
    ~LifecycleSurfacesPage() override;

    LifecycleLoader<LoadedSurfaces> &loader() { return m_loader; }
    // Reads the record now, as the reload does. While a read runs, another
    // is not started beside it: one more read follows it for all the asks
    // made meanwhile, and each ask ends once that read has landed.
    QCoro::Task<void> reload();

    // The snapshot's tiles that the search and the kind filter keep.
    std::vector<SurfaceTile> tiles() const;
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const std::optional<QString> &kind() const { return m_kind; }
    void setKind(std::optional<QString> kind);

    const std::optional<QUuid> &peek() const { return m_peek; }
    void setPeek(std::optional<QUuid> peek);
    // Moves the surface from its in-place popout into its own window.
    void open(const QUuid &surface);

    // The "New surface" popover; opening makes a fresh form.
    bool creating() const { return m_popover != nullptr; }
    void setCreating(bool creating);
    SurfaceForm *form() const;
    SurfacePopout *popout() const;
    LifecycleParts::Peek &peekView() const { return *m_peekView; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The reads of `reload`, which reach the page only through `page`, left
    // empty by a page gone meanwhile.
    static QCoro::Task<void> reloading(QPointer<LifecycleSurfacesPage> page);
    // The same tiles where the snapshot holds them: a tile's rows are many.
    std::vector<const SurfaceTile *> keptTiles() const;
    // The loaded snapshot, none before the first load.
    const SurfacesSnapshot *snapshot() const;
    void published();
    void rebuildBar();
    void rebuildContent();
    QWidget *cell(const std::shared_ptr<const SurfacesSnapshot> &snapshot, const SurfaceTile &tile);
    void formDone(std::optional<QUuid> surface);

    QPointer<AppModel> m_model;
    Services m_services;
    LifecycleLoader<LoadedSurfaces> m_loader;
    // What the page last drew, to pass over a publication that changes
    // nothing.
    LoadingDrawn m_drawn;
    QString m_search;
    std::optional<QString> m_kind;
    std::optional<QUuid> m_peek;
    QHBoxLayout *m_bar = nullptr;
    QWidget *m_newButton = nullptr;
    // Kept across redraws, so typing keeps its place.
    QWidget *m_searchField = nullptr;
    QWidget *m_review = nullptr;
    QWidget *m_filter = nullptr;
    QWidget *m_note = nullptr;
    QVBoxLayout *m_content = nullptr;
    LifecycleParts::Peek *m_peekView = nullptr;
    // Dismissed by a click elsewhere or Escape, the popover and its form go
    // by themselves.
    QPointer<QFrame> m_popover;
    QPointer<SurfaceForm> m_form;
    ShownReload *m_reload = nullptr;
    bool m_reading = false;
    bool m_readAgain = false;
    // The asks waiting for the read after the running one.
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace quorl
