#pragma once

#include "core/notification_hub.h"
#include "lifecycle/views/item/item_detail.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
class QSettings;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class ConversationSplit;
class ItemBrief;
class ProjectStore;
class ThemedLabel;
struct ConversationViewServices;

// One Planning item in its own window: a head with the trail and, while
// the item is unresolved, its "Actions" menu; under it the item's brief
// beside its planner's conversation. It loads the item when shown and at
// every change of its record, and shows a failed load in place of the
// brief.
class ItemWindow final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> close;
        const ConversationViewServices *conversations = nullptr;
        // Where the split keeps its divider, shared by every item window.
        QSettings *defaults = nullptr;
    };

    ItemWindow(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid itemID, Hooks hooks,
               QWidget *parent = nullptr);
    ~ItemWindow() override;

    QCoro::Task<void> load();
    // Writes only the priority: a shape or prototype wish changed elsewhere
    // since this window loaded is kept.
    void setPriority(ItemPriority priority);
    void askToDelete();

    const std::optional<ItemDetail> &detail() const { return m_detail; }
    const std::optional<std::string> &error() const { return m_error; }
    ItemBrief *brief() const { return m_brief; }
    QMessageBox *deleteDialog() const { return m_deleteDialog; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> loading(QPointer<ItemWindow> self);
    static QCoro::Task<void> runPriority(QPointer<ItemWindow> window, QPointer<AppModel> model, QUuid item,
                                         ItemPriority priority);
    static QCoro::Task<void> runDelete(QPointer<ItemWindow> window, QPointer<AppModel> model, QUuid item);
    void fail(std::string sentence);
    void rebuild();
    // Follows the item's newest planner, whose failed start, or start again
    // under way, the brief shows beside what the record says.
    void watchPlanner();
    // The planner the window follows, while it is still the item's newest.
    std::shared_ptr<ConversationRuntime> followedPlanner() const;
    std::optional<PlannerStartFailure> plannerStartFailure() const;
    bool plannerStarting() const;
    void notePlannerStart();
    QWidget *head();

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    QUuid m_itemID;
    Hooks m_hooks;
    std::optional<ItemDetail> m_detail;
    std::optional<std::string> m_error;
    bool m_loadedOnce = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    NotificationHub::Subscription m_changes;
    std::weak_ptr<ConversationRuntime> m_planner;

    QVBoxLayout *m_layout;
    QWidget *m_head = nullptr;
    ThemedLabel *m_issue;
    QWidget *m_left;
    QVBoxLayout *m_leftLayout;
    ThemedLabel *m_message;
    QWidget *m_loading;
    ItemBrief *m_brief = nullptr;
    ConversationSplit *m_split;
    QPointer<QMessageBox> m_deleteDialog;
};

} // namespace quorl
