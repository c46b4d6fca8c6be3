#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/tests_snapshot.h"
#include "lifecycle/pages/tests/tests_page_rules.h"
#include "widgets/style/assistive_roles.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class DocumentOpener;
class LifecycleActing;
class ApproveTestForm;
class NewTestForm;
class SceneRegistry;
class ShownReload;
class SystemMotion;
class TestList;
class TestPopout;
class TestsPopover;
class WorkPeek;
struct LeanStory;

// The Tests section of a project window: the project's tests in folders by
// app or by feature, searched and filtered by kind, each opening in a peek
// or its own window; found tests are approved or retired in their row, and
// tests run in the project's batch.
class LifecycleTestsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr double searchWidth = 230.4;

    struct Services {
        // Opens a test in the "lifecycle-detail" window; null offers none.
        SceneRegistry *scenes = nullptr;
        SystemMotion *motion = nullptr;
        // The batch runner; null is the application's one.
        TestBatchRuns *batches = nullptr;
        // Opens a run's log; null offers none.
        DocumentOpener *documents = nullptr;
        // Where a finished run is announced; none is assistive technology.
        AnnouncementSink announce;
    };

    LifecycleTestsPage(AppModel &model, Services services, QWidget *parent = nullptr);
    ~LifecycleTestsPage() override;

    // One load of the snapshot for the session's open record.
    QCoro::Task<void> reload();
    const LifecycleLoader<TestsSnapshot> &loader() const { return *m_loader; }
    const TestsPageRules &rules() const { return m_rules; }

    void setSearch(const QString &search);
    void setKind(std::optional<std::string> kind);
    // Kept in the user defaults as "app" or "feature".
    void setGrouping(TestGrouping grouping);
    void toggle(const TestFolder &folder, bool open, bool everything);

    const std::vector<TestFolder> &folders() const { return m_folders; }
    const std::vector<TestListLine> &lines() const { return m_lines; }
    TestList *list() const { return m_list; }
    // The row of the line at a position, made now when it was not yet.
    QWidget *lineRow(int line) const;

    const std::optional<QUuid> &peek() const { return m_peek; }
    void setPeek(std::optional<QUuid> test);
    TestPopout *popout() const;
    void open(const QUuid &test);
    void openStory(const LeanStory &story);
    void run(const std::vector<QUuid> &tests);
    void stop(const std::vector<QUuid> &tests);
    void retire(const QUuid &test);
    bool retiring(const QUuid &test) const { return m_retiring.contains(test); }
    // Trims the texts and adds the test as found by "You"; the form stays
    // open with its texts until the record has it.
    void create(const QString &name, const QString &kind, const QString &command);

    void setCreating(bool creating);
    bool creating() const;
    NewTestForm *newTestForm() const;
    void setApproving(std::optional<QUuid> test);
    const std::optional<QUuid> &approving() const { return m_approving; }
    ApproveTestForm *approveForm() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QCoro::Task<void> creatingTest(QPointer<LifecycleTestsPage> page, std::shared_ptr<ProjectStore> store,
                                          std::string name, std::string kind, std::string command);
    static QCoro::Task<void> retiringTest(QPointer<LifecycleTestsPage> page, QPointer<AppModel> model,
                                          std::shared_ptr<ProjectStore> store, QUuid test);
    void published();
    // Tells of each run that was under way at the last snapshot and has its
    // result now: on the test's last-run cell, or on the list while a
    // closed folder or the filters hide the test. A failed run is an alert:
    // its gate turned red.
    void announceFinishedRuns();
    void rebuildBar();
    void rebuildContent();
    // What changed since the lines were drawn: only which folders are open;
    // the snapshot, after which a test keeps its row unless its own row
    // changed; or anything any row shows.
    enum class Change { folders, snapshot, rows };
    void rebuildLines(Change change = Change::rows);
    QWidget *makeLine(int index, QWidget *parent);
    // The line of the test, or -1.
    int testLine(const QUuid &test) const;
    // Where the keyboard's focus stood in the list: the line, its id and
    // the test it shows, if it shows one.
    struct FocusedLine {
        QPointer<QWidget> control;
        int line = -1;
        std::string id;
        std::optional<QUuid> test;
    };
    std::optional<FocusedLine> focusedLine() const;
    // A row drawn anew gives up the focus as it goes; the row that stands
    // for the same test (approved, it moves to another folder), else the
    // same line, else the line now at its place takes it.
    void refocus(const FocusedLine &focused);
    QWidget *folderRow(const TestListLine::Folder &line, bool striped, QWidget *parent);
    QWidget *testRow(const TestRow &row, int depth, bool striped, QWidget *parent);
    std::string project() const;
    // The page actions the batch runs through; none, with the reason in the
    // session's issue line.
    std::shared_ptr<LifecycleActing> batchActions() const;
    TestBatchRuns::Report batchReport() const;
    bool busy(const QUuid &test) const;
    void decidePeek();
    // Puts the focus on the row of the test whose peek has closed, or on
    // it once it is drawn.
    void focusRowAfterPeek(const QUuid &test);
    void focusRowAwaited();

    QPointer<AppModel> m_model;
    Services m_services;
    TestBatchRuns &m_batches;
    std::unique_ptr<LifecycleLoader<TestsSnapshot>> m_loader;
    // What the page last drew, to pass over a publication that changes
    // nothing.
    LoadingDrawn m_drawn;
    ShownReload *m_reload = nullptr;
    TestsPageRules m_rules;
    std::map<QUuid, const TestRow *> m_rows;
    std::vector<TestFolder> m_folders;
    std::vector<TestListLine> m_lines;
    std::optional<QUuid> m_peek;
    // The test whose row takes the focus once drawn, its peek closed.
    std::optional<QUuid> m_rowAfterPeek;
    std::optional<QUuid> m_approving;
    std::set<QUuid> m_retiring;
    QHBoxLayout *m_bar = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_contentHolder = nullptr;
    TestList *m_list = nullptr;
    QPointer<QWidget> m_newButton;
    QPointer<TestsPopover> m_creating;
    QPointer<TestsPopover> m_approvePopover;
    std::map<QUuid, QPointer<QWidget>> m_approveButtons;
    WorkPeek *m_peekCard = nullptr;
    QPointer<TestPopout> m_popout;
    std::optional<QUuid> m_popoutFor;
    // Counts the changes that can alter any row's content; a folder's row
    // also shows its tests', so a snapshot that changes any test or folder
    // counts for the folders.
    std::uint64_t m_rowsGeneration = 0;
    std::uint64_t m_foldersGeneration = 0;
    // Each test's row as last drawn and how often it changed since, and
    // the folders and paths last drawn: every load publishes, and a reload
    // draws anew only the rows of what changed.
    std::map<QUuid, TestRow> m_drawnRows;
    std::map<QUuid, std::uint64_t> m_rowVersions;
    std::vector<TestFolder> m_drawnFolders;
    std::map<std::string, std::vector<std::string>> m_drawnPaths;
    // The tests whose gate was running at the last snapshot, with the
    // result they had before it.
    std::map<QUuid, std::optional<TestRow::LastRun>> m_runningBefore;
};

} // namespace quorl
