#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/models/planning_snapshot.h"
#include "lifecycle/models/work_route.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QHBoxLayout;
class QMessageBox;
class QSettings;
class QVBoxLayout;

namespace quorl {

class AppModel;
class LifecycleTable;
class NewItemPopup;
class SceneRegistry;
class ShownReload;
struct ItemMenu;

// The Planning snapshot as the page holds it: shared, so that the table
// shows the snapshot's own rows rather than a copy, and freed on a pool
// thread whoever lets go of it last. Equal when the snapshots are.
struct LoadedPlanning {
    std::shared_ptr<const PlanningSnapshot> snapshot;

    bool operator==(const LoadedPlanning &other) const;
};

// The Planning section of a project window: the open items in the
// person's order, to search, filter by source and group, with the new-item
// form, the review by the project manager and each item's menu. The page
// writes the record only through the new item, the Planning order and the
// page actions; the change announcement then reloads it.
class LifecyclePlanningPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr double searchWidth = 230.4;
    static const char *const groupingKey;
    static const char *const detailScene;

    enum class Grouping { none, priority, source, stage };
    struct Place {
        int rank;
        std::string title;
    };
    struct Source {
        ItemSourceKind kind;
        QString label;
    };

    struct Services {
        // Where the item windows open; without one, opening does nothing.
        SceneRegistry *scenes = nullptr;
        // Keeps the grouping; without one it lasts as long as the page.
        QSettings *defaults = nullptr;
        // Opens an item's window in place of the scenes, as tests watch it.
        std::function<void(const LifecycleDetailTarget &)> openDetail;
    };

    LifecyclePlanningPage(AppModel &model, Services services, QWidget *parent = nullptr);
    ~LifecyclePlanningPage() override;

    static std::string_view rawValue(Grouping grouping);
    // Exactly one of the four words, letter case and all; else none.
    static std::optional<Grouping> grouping(std::string_view text);
    static Place place(Grouping grouping, const PlanningRow &row);
    static const std::vector<Source> &sources();
    static QString deleteTitle(const std::optional<PlanningRow> &row);
    // "Delete ‘<title>’?" with its one destructive "Delete" and Cancel.
    static QMessageBox *deleteConfirmation(const std::optional<PlanningRow> &row, QWidget *parent);
    // The same for an item known by its title only, as its window knows it.
    static QMessageBox *deleteConfirmation(const std::optional<std::string> &title, QWidget *parent);

    LifecycleLoader<LoadedPlanning> &loader() { return m_loader; }
    QCoro::Task<void> reload();

    // The snapshot's rows after the search, the source and the grouping.
    std::vector<PlanningRow> rows() const;
    QString caption() const;
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const std::optional<QString> &source() const { return m_source; }
    void setSource(std::optional<QString> source);
    Grouping currentGrouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);

    void follow();
    void open(const QUuid &id, std::optional<ItemSection> section);
    ItemMenu menu(const PlanningRow &row);
    void move(const QUuid &id, ItemPriority priority);
    void askToDelete(const PlanningRow &row);
    void remove(const QUuid &id);
    // "New item": an empty form under its button.
    void startNewItem();
    void create();

    LifecycleTable *table() const { return m_table; }
    NewItemPopup &newItemPopup() const { return *m_popup; }
    QMessageBox *deleteDialog() const;
    const std::optional<PlanningRow> &deleting() const { return m_deleting; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString captionFor(std::size_t count) const;
    // The rows to show: the snapshot's own when nothing filters or orders
    // them anew.
    std::shared_ptr<const std::vector<PlanningRow>> shownRows() const;
    void buildToolbar();
    void rebuildScanNote();
    void rebuildContent();

    QPointer<AppModel> m_model;
    Services m_services;
    LifecycleLoader<LoadedPlanning> m_loader;
    // What the page last drew, to pass over a publication that changes
    // nothing.
    LoadingDrawn m_drawn;
    QString m_search;
    std::optional<QString> m_source;
    Grouping m_grouping = Grouping::none;
    std::optional<PlanningRow> m_deleting;
    QHBoxLayout *m_toolbarRow = nullptr;
    QWidget *m_newButton = nullptr;
    QWidget *m_sourceFilter = nullptr;
    QWidget *m_groupingChoice = nullptr;
    QPointer<QWidget> m_scanNote;
    int m_scanNoteIndex = 0;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_scroll = nullptr;
    QPointer<QWidget> m_issue;
    LifecycleTable *m_table = nullptr;
    // The items the table shows.
    std::shared_ptr<const std::vector<PlanningRow>> m_shown;
    QLabel *m_caption = nullptr;
    NewItemPopup *m_popup = nullptr;
    QPointer<QMessageBox> m_deleteDialog;
    ShownReload *m_reload = nullptr;
};

} // namespace quorl
