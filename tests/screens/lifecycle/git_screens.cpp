#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/conversation_git.h"
#include "core/quorl_error.h"
#include "lifecycle/pages/git/git_change_sheet.h"
#include "lifecycle/pages/git/git_commit_confirmation.h"
#include "lifecycle/pages/git/git_commit_row.h"
#include "lifecycle/pages/git/project_git_view.h"
#include "platform/desktop/document_opener.h"
#include "screens/git_sample.h"
#include "screens/inert_openers.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// The working tree's one-file diffs of the sample.
class SampleDiffs final : public ConversationGitReads {
public:
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string) const override { co_return ConversationGitSnapshot{}; }
    QCoro::Task<std::string> diff(std::string, std::string path, bool staged) const override
    {
        co_return "diff --git a/" + path + " b/" + path + "\n@@ -3,4 +3,5 @@\n Totals are rounded once.\n"
            + (staged ? "+Rounding happens at the end of the cart.\n" : "-Each line is rounded.\n+Lines keep every digit.\n")
            + " Currency follows the shop.\n";
    }
};

// A diff refused with a sentence that names a file of a very long name.
class RefusedDiffs final : public ConversationGitReads {
public:
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string) const override { co_return ConversationGitSnapshot{}; }
    QCoro::Task<std::string> diff(std::string, std::string, bool) const override
    {
        throw QuorlError("Git diff: fatal: unable to read " + std::string(240, 'n')
                         + ".txt: the file could not be opened. Check that it can be read and refresh.");
        co_return std::string();
    }
};

GitViewServices gitServices(ViewFixture &fixture, std::shared_ptr<const ConversationGitReads> diffs = {})
{
    static NoDocuments documents;
    return {fixture.clock, fixture.root().services().hub, diffs ? diffs : std::make_shared<SampleDiffs>(), documents,
            nullptr};
}

QWidget *gitPage(ViewFixture &fixture, bool repository)
{
    GitSample sample;
    if (!repository)
        sample.snapshot = WorkspaceGit::Snapshot{};
    return new ProjectGitView("/home/ada/shop", gitServices(fixture), sample.operations());
}

// A commit git refused on its standard output alone, in git's own words.
QWidget *refusedCommitPage(ViewFixture &fixture)
{
    auto *view = static_cast<ProjectGitView *>(gitPage(fixture, true));
    QCoro::waitFor(view->model().refresh());
    view->model().setError(
        "Commit did not complete: Git commit: On branch main\nChanges not staged for commit:\n"
        "  (use \"git add <file>...\" to update what will be committed)\n"
        "  (use \"git restore <file>...\" to discard changes in working directory)\n"
        "  (commit or discard the untracked or modified content in submodules)\n"
        "\tmodified:   nested (modified content)\n\n"
        "no changes added to commit (use \"git add\" and/or \"git commit -a\")\n"
        "Your message is retained. Selected files may remain staged; unrelated staged files were not included. "
        "Check history before retrying if a hook or signing step timed out.");
    return view;
}

// A project folder that went while its window was open.
QWidget *folderGonePage(ViewFixture &fixture)
{
    GitSample sample;
    sample.snapshot = WorkspaceGit::Snapshot{};
    sample.snapshot.folderGone = true;
    return new ProjectGitView("/home/ada/shop", gitServices(fixture), sample.operations());
}

QWidget *expandedRow(ViewFixture &fixture)
{
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    GitSample sample;
    auto *row = new GitCommitRow(*sample.snapshot.root, sample.history[0], sample.operations(), fixture.clock);
    row->setExpanded(true);
    column->addWidget(row);
    auto *merge = new GitCommitRow(*sample.snapshot.root, sample.history[2], sample.operations(), fixture.clock);
    merge->setExpanded(true);
    column->addWidget(merge);
    column->addStretch(1);
    return scene;
}

QWidget *changeSheet(ViewFixture &fixture)
{
    GitSample sample;
    return new GitChangeSheet(*sample.snapshot.root, sample.snapshot.changes[0], gitServices(fixture), [] {});
}

QWidget *refusedChangeSheet(ViewFixture &fixture)
{
    GitSample sample;
    return new GitChangeSheet(*sample.snapshot.root, sample.snapshot.changes[0],
                              gitServices(fixture, std::make_shared<RefusedDiffs>()), [] {});
}

// The confirmation while its commit runs: the commit waits for the scene's
// gate, which opens first when the scene goes, so the commit ends while the
// sheet still stands.
class BusyConfirmation final : public QWidget {
public:
    explicit BusyConfirmation(ViewFixture &fixture)
    {
        GitSample sample;
        auto model = WorkspaceGitModel::create("/home/ada/shop", fixture.root().services().hub,
                                               sample.operations(GitGate::commitAfter(m_gate)));
        startDetachedRefresh(*model);
        WorkspaceGit::Review review{"sample-review", "/home/ada/shop",
                                    {".quorl/patterns/checkout-totals.md", ".quorl/patterns/money-rounding.md",
                                     "CLAUDE.md", "docs/prices-are-integers.md"},
                                    "Update Quorl patterns, principles and CLAUDE.md", std::string(64, 'a')};
        model->setReview(review);
        auto *sheet = new GitCommitConfirmation(model, review, GitCommitConfirmation::pageNote, this);
        sheet->setWindowFlags(Qt::Widget);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(sheet);
        // Drawn in place of its window: a sheet given a new parent is hidden.
        sheet->setVisible(true);
        sheet->commit();
    }
    ~BusyConfirmation() override
    {
        // The commit goes on from the event loop once the gate opens.
        m_gate.open();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

private:
    static void startDetachedRefresh(WorkspaceGitModel &model) { QCoro::waitFor(model.refresh()); }

    GitGate m_gate;
};

} // namespace

void addGitScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("git");
    catalog.add({area, QStringLiteral("page"), {1180, 720}, [](ViewFixture &fixture) { return gitPage(fixture, true); }});
    catalog.add({area, QStringLiteral("page-no-repository"), {1000, 520},
                 [](ViewFixture &fixture) { return gitPage(fixture, false); }});
    catalog.add({area, QStringLiteral("page-folder-gone"), {1000, 520}, folderGonePage});
    catalog.add({area, QStringLiteral("page-commit-refused"), {1180, 720}, refusedCommitPage});
    catalog.add({area, QStringLiteral("commit-rows"), {620, 460}, expandedRow});
    catalog.add({area, QStringLiteral("change-sheet"), {850, 600}, changeSheet});
    catalog.add({area, QStringLiteral("change-sheet-refused"), {850, 600}, refusedChangeSheet});
    catalog.add({area, QStringLiteral("confirmation-busy"), {600, 380},
                 [](ViewFixture &fixture) { return new BusyConfirmation(fixture); }});
}

} // namespace quorl::testing
