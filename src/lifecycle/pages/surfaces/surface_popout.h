#pragma once

#include "app/window_place.h"
#include "core/notification_hub.h"
#include "lifecycle/views/surface_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QLabel>
#include <QPushButton>
class QVBoxLayout;

namespace quorl {

class AppModel;
class ProjectStore;
class SurfaceFields;
class SurfaceLineStack;
struct LeanStory;

// The story rows of a surface: its showing rows, then, when some wait, the
// "Queued" heading and the queued rows. A story's row opens it on its page
// (its epic's when it has one); an item that is not a story opens
// Planning; then `after` runs. The caller's column stacks and spaces them.
namespace SurfaceLines {

std::vector<QWidget *> rows(AppModel &model, const std::vector<LeanStory> &showing,
                            const std::vector<LeanStory> &queued, std::function<void()> after = {});
// Rows read where they are held, by as many as show them.
using Rows = std::shared_ptr<const std::vector<LeanStory>>;
// The same rows, `spacing` apart, in one stack that makes only the rows in
// view; each at its own width at the left when `natural`.
SurfaceLineStack *stack(AppModel &model, Rows showing, Rows queued, int spacing, bool natural,
                        std::function<void()> after = {});
// What pressing one row does.
void open(AppModel &model, const LeanStory &row, const std::function<void()> &after);

} // namespace SurfaceLines

// One surface: its head, its document (or the field grid while it is
// edited) with the action row under it, and the pane of its latest shows.
// Shown in place over the Surfaces page and in its own window. It keeps
// the loaded detail, the last failure's sentence and the draft; it loads
// when shown and after every change its store announces, and its actions
// never reload by themselves.
class SurfacePopout final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Moves the surface into its own window; empty does nothing.
        std::function<void()> open;
        std::function<void()> close;
        // Makes the project's trail for the head in a window; may be empty.
        std::function<QWidget *(WindowPlace)> trail;
    };

    static constexpr double documentGap = 21.6;
    static constexpr double factLabelWidth = 115.2;
    static constexpr double linesWidth = 576;

    SurfacePopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid surfaceID, bool windowed, Hooks hooks,
                  QWidget *parent = nullptr);
    ~SurfacePopout() override;

    const QUuid &surfaceID() const { return m_surfaceID; }
    bool windowed() const { return m_windowed; }
    const std::optional<SurfaceDetail> &detail() const { return m_detail; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<Surface> &editing() const { return m_editing; }

    QCoro::Task<void> load();
    void edit();
    void cancel();
    // Writes the draft over the stored surface; the store's announcement
    // brings the new facts.
    void save(Surface draft);
    // Soft-deletes the surface and closes, unless a show holds a slot or
    // waits for one; the check and the delete are one transaction.
    void retire();

    // The parts drawn now, for tests; null while not shown.
    QLabel *title() const { return m_title; }
    SurfaceFields *fields() const;
    QPushButton *button(const QString &text) const;

    // The sentence a retire is refused with.
    static std::string retireRefusal(const std::string &name);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The read of `load`, which reaches the popout only through `popout`
    // once it has ended.
    static QCoro::Task<void> loading(QPointer<SurfacePopout> popout, std::shared_ptr<ProjectStore> store, QUuid surface,
                                     Date now, const BrowserCatalog &browsers);
    void rebuild();
    void rebuildParts();
    QWidget *makeHead();
    QWidget *makeDocument();
    QWidget *makeActions();
    QWidget *block(const QString &label, const std::vector<LeanStory> &rows);
    void failed(std::optional<QString> failure);

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    QUuid m_surfaceID;
    bool m_windowed;
    Hooks m_hooks;
    std::optional<SurfaceDetail> m_detail;
    std::optional<QString> m_error;
    std::optional<Surface> m_editing;
    bool m_loadedOnce = false;
    QVBoxLayout *m_column;
    QPointer<QLabel> m_title;
    QPointer<SurfaceFields> m_fields;
    QPointer<QPushButton> m_save;
    std::vector<QPointer<QPushButton>> m_buttons;
    NotificationHub::Subscription m_changes;
};

} // namespace quorl
