#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/models/project_scopes.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class NotificationHub;
class ShownReload;

// The scopes of a project's settings page: a card per scope, the card being
// edited shown as its editor, a new card's editor after them, and the
// buttons that start a scope and ask the project manager to review them.
// The scopes are read again every 5 s while shown and whenever the record
// announces a change.
class ProjectScopesBlock final : public QWidget {
    Q_OBJECT
public:
    // Gives the page's error line a save's failure, or clears it.
    using Report = std::function<void(std::optional<QString> sentence)>;

    ProjectScopesBlock(AppModel &model, Clock &clock, NotificationHub &hub, Report report, QWidget *parent = nullptr);
    ~ProjectScopesBlock() override;

    LifecycleLoader<ProjectScopes> &loader() { return m_loader; }
    const std::optional<ScopeCard> &editing() const { return m_editing; }
    const std::optional<ScopeCard> &creating() const { return m_creating; }
    QPushButton *newScopeButton() const { return m_newScope; }
    QWidget *grid() const { return m_grid; }

    // Reads the scopes now, as the reload does.
    QCoro::Task<void> reload();
    void edit(const ScopeCard &card);
    void startNewScope();
    void save(const ScopeCard &card);
    void create(const ScopeCard &card);
    // What a finished save or create leaves.
    void written(bool created, std::optional<QString> failure);

Q_SIGNALS:
    // After each save or create has ended, well or not.
    void writeEnded();

private:
    void present();
    // Draws a read that differs from the one drawn, keeping the keyboard at
    // its place.
    void presentRead();
    // Draws the block anew and, where a press inside it had the keyboard,
    // gives it to what `next` finds in the new drawing, as the press had it.
    void presentFocusing(const std::function<QWidget *()> &next);
    QWidget *editorName(const QString &editor) const;
    QWidget *cardOf(const QUuid &scope) const;

    LoadingDrawn m_drawn;
    QPointer<AppModel> m_model;
    Report m_report;
    LifecycleLoader<ProjectScopes> m_loader;
    std::optional<ScopeCard> m_editing;
    std::optional<ScopeCard> m_creating;
    QVBoxLayout *m_column;
    QLabel *m_issue;
    QWidget *m_state = nullptr;
    QWidget *m_grid = nullptr;
    QPushButton *m_newScope = nullptr;
    ShownReload *m_reload;
};

} // namespace quorl
