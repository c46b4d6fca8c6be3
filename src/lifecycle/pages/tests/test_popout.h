#pragma once

#include "app/window_place.h"
#include "core/notification_hub.h"
#include "lifecycle/views/test_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ApproveTestForm;
class ProjectStore;
class TestsPopover;

// One test of the record: its head, its document or, while the person edits
// it, the editor in its place, the action bar beneath and, for a test that
// is not only found, its runs. It loads when shown and again on every change
// its store announces; the load that finishes last is the one shown, and
// the edits under way survive every reload.
class TestPopout final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Opens the test in its own window; none offers no such button.
        std::function<void()> open;
        std::function<void()> close;
        // Makes the project's trail in the window; may be empty.
        std::function<QWidget *(WindowPlace)> trail;
        // Opens a run's whole log; none offers no such button.
        std::function<void(const std::filesystem::path &)> openLog;
    };

    TestPopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid testID, std::optional<QUuid> story,
               bool windowed, Hooks hooks, QWidget *parent = nullptr);
    ~TestPopout() override;

    QCoro::Task<void> load();

    const std::optional<TestDetail> &detail() const { return m_detail; }
    const std::optional<std::string> &error() const { return m_error; }
    const std::optional<ProjectTest> &editing() const { return m_editing; }
    const std::set<QUuid> &editingScopes() const { return m_editingScopes; }
    const std::optional<std::string> &runText() const { return m_run; }
    // The sentence under the bar as shown: the last failure, else why the
    // last run stopped; none when the bar shows none.
    std::optional<QString> errorLine() const;
    bool running() const { return m_running; }
    // The texts of the bar's buttons, left to right.
    QStringList barButtons() const;
    QPushButton *button(const QString &text) const;
    ApproveTestForm *approveForm() const;

    void edit();
    void cancelEdit();
    void save();
    void retire();
    void runNow();
    void setApproving(bool approving);
    // The editor's writes: none while not editing.
    void setText(std::string ProjectTest::*field, const QString &text);
    void setOptionalText(std::optional<std::string> ProjectTest::*field, const QString &text);
    void setAtOnce(const QString &text);
    void setScopeTicked(const QUuid &scope, bool ticked);

    // Only digits are kept; none, 0 or a number beyond 64 bits is no limit.
    static std::optional<std::int64_t> atOnce(const QString &text);
    // The request "Review" sends for the test.
    static QString reviewRequest(const ProjectTest &test);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> loading(QPointer<TestPopout> popout, std::shared_ptr<ProjectStore> store, QUuid test,
                                     Date now);
    static QCoro::Task<void> saving(QPointer<TestPopout> popout, ProjectTest test, std::vector<QUuid> scopes,
                                    std::shared_ptr<ProjectStore> store);
    static QCoro::Task<void> retiring(QPointer<TestPopout> popout, QUuid test, std::shared_ptr<ProjectStore> store);
    static QCoro::Task<void> runningNow(QPointer<TestPopout> popout, QPointer<AppModel> model, ProjectTest test,
                                        std::optional<QUuid> story, std::shared_ptr<ProjectStore> store);
    // Draws the pop-out anew, the focus kept at its place.
    void rebuild();
    void rebuildParts();
    QWidget *makeHead();
    QWidget *makeDocument(const TestDetail &detail);
    QWidget *makeEditor(const TestDetail &detail);
    QWidget *makeBar(const TestDetail &detail);
    void setError(std::optional<std::string> error);

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    QUuid m_testID;
    std::optional<QUuid> m_story;
    bool m_windowed;
    Hooks m_hooks;
    std::optional<TestDetail> m_detail;
    std::optional<std::string> m_error;
    std::optional<ProjectTest> m_editing;
    std::set<QUuid> m_editingScopes;
    bool m_approving = false;
    std::optional<std::string> m_run;
    // Why the last run stopped, as the engine warned; kept like the run text
    // through reloads, dropped by the next run or the next failure.
    std::optional<std::string> m_stoppedBecause;
    bool m_running = false;
    bool m_shownOnce = false;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    QPointer<QPushButton> m_approveButton;
    QPointer<TestsPopover> m_approvePopover;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    NotificationHub::Subscription m_changes;
};

} // namespace quorl
