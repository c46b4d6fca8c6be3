#include "app/governance_editor_commands.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/conversations/conversation_repository.h"
#include "core/files/file_access.h"
#include "governance/governance_authoring.h"
#include "governance/governance_document.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_category_picker.h"
#include "governance/views/governance_conversation_pane.h"
#include "governance/views/governance_reading.h"
#include "governance/windows/governance_properties.h"
#include "governance/windows/governance_window_view.h"
#include "governance_window_fixture.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/focused_values.h"
#include "platform/views/scene_registry.h"
#include "platform/watching/project_file_events.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/text/symbol_view.h"
#include "workspace/workspace_git_model.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <tuple>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(GovernanceWindowTest, AFileOutsideTheLibraryIsUnavailable)
{
    struct Case {
        std::string file;
        GovernanceKind kind;
        std::string sentence;
    };
    writeFile("docs/cents.md", "---\nname: Cents\n---\nWhole cents.\n");
    const Case cases[] = {
        {".quorl/patterns/missing.md", GovernanceKind::patterns, "This file is not in the project's patterns library."},
        {".quorl/patterns/money.md", GovernanceKind::principles,
         "This file is not in the project's principles library."},
        {".quorl/patterns/./money.md", GovernanceKind::patterns, "This file is not in the project's patterns library."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.file);
        auto shown = window(test.file, test.kind);
        EXPECT_EQ(shown->detail(), nullptr);
        EXPECT_EQ(shown->error(), test.sentence);
        EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("placeholderTitle"))->text(),
                  QStringLiteral("File unavailable"));
        EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("placeholderText"))->text().toStdString(), test.sentence);
        EXPECT_EQ(shown->findChild<SymbolView *>(QStringLiteral("placeholderSymbol"))->name(),
                  QStringLiteral("doc.text"));
    }
    auto principle = window("docs/cents.md", GovernanceKind::principles);
    ASSERT_NE(principle->detail(), nullptr);
    EXPECT_EQ(principle->detail()->document().item().name, "Cents");
}

TEST_F(GovernanceWindowTest, TheMoreMenuFollowsTheDocumentAndItsLock)
{
    writeFile("docs/cents.md", "---\nname: Cents\n---\nWhole cents.\n");
    writeFile(".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: reg-1\n---\nShared.\n");
    auto pattern = window(".quorl/patterns/money.md");
    ASSERT_NE(pattern->detail(), nullptr);
    GovernanceDetail &detail = *pattern->detail();
    const std::map<std::string, bool> open{{"copy", true},     {"rename", true}, {"commit", false},
                                           {"history", true},  {"trash", true},  {"reveal", true},
                                           {"copyPath", true}};
    EXPECT_EQ(menu(detail), open);
    ASSERT_NE(detail.conversationPane(), nullptr);

    quorl::testing::runTask(detail.document().lock(true));
    std::map<std::string, bool> locked = open;
    locked["rename"] = false;
    locked["trash"] = false;
    EXPECT_EQ(menu(detail), locked);
    quorl::testing::runTask(detail.document().lock(false));

    auto principle = window("docs/cents.md", GovernanceKind::principles);
    std::map<std::string, bool> principleMenu = open;
    principleMenu.erase("copy");
    EXPECT_EQ(menu(*principle->detail()), principleMenu);

    // Another author's linked pattern: not the person's to edit here, so no
    // rename and no conversation.
    auto linked = window(".quorl/patterns/linked.md");
    EXPECT_FALSE(linked->detail()->mine());
    EXPECT_EQ(menu(*linked->detail())["rename"], false);
    EXPECT_EQ(menu(*linked->detail())["registryCopy"], true);
    EXPECT_EQ(linked->detail()->conversationPane(), nullptr);

    action(detail, "reveal")->trigger();
    ASSERT_EQ(reveal.revealed.size(), 1u);
    EXPECT_EQ(reveal.revealed.front().toLocalFile().toStdString(), (project / ".quorl/patterns/money.md").string());
    action(detail, "copyPath")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), (project / ".quorl/patterns/money.md").string());
}

TEST_F(GovernanceWindowTest, CopyingMakesAnUnlinkedCopyBasedOnTheOriginalAndEditsIt)
{
    writeFile(".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: reg-1\nmatch: Prices\n---\nShared.\n");
    auto shown = window(".quorl/patterns/linked.md");
    GovernanceDetail &detail = *shown->detail();
    action(detail, "copy")->trigger();
    ASSERT_TRUE(waitUntil([&] { return detail.document().item().name == "Linked copy"; }));
    EXPECT_EQ(detail.document().item().url, project / ".quorl/patterns/linked-copy.md");
    EXPECT_FALSE(detail.document().item().registryID);
    const std::string copied = readWholeFile(project / ".quorl/patterns/linked-copy.md");
    EXPECT_NE(copied.find("basedOn: reg-1"), std::string::npos) << copied;
    EXPECT_NE(copied.find("Shared."), std::string::npos) << copied;
    EXPECT_EQ(readWholeFile(project / ".quorl/patterns/linked.md"),
              "---\nname: Linked\nregistryId: reg-1\nmatch: Prices\n---\nShared.\n");
    // The copy is the person's own: the conversation pane comes.
    EXPECT_TRUE(detail.document().owned());
    EXPECT_NE(detail.conversationPane(), nullptr);
}

TEST_F(GovernanceWindowTest, RenamingMovesTheFileAndItsConversation)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    ASSERT_TRUE(waitUntil([&] { return root().documentConversation(detail.document().item(), project) != nullptr; }));
    const auto conversation = root().documentConversation(detail.document().item(), project);
    action(detail, "rename")->trigger();
    ASSERT_TRUE(waitUntil([&] { return detail.document().item().name == "Cents"; }));
    EXPECT_EQ(detail.document().item().url, project / ".quorl/patterns/cents.md");
    EXPECT_FALSE(fs::exists(project / ".quorl/patterns/money.md"));
    EXPECT_EQ(conversation->record().document, ".quorl/patterns/cents.md");
    EXPECT_EQ(conversation->record().title, "Cents");
    // The one conversation follows the file: the pane, seeing the new path,
    // must find it moved rather than start another under the new name, in
    // the shared list and in the saved record alike.
    QApplication::processEvents();
    ASSERT_EQ(root().conversations().size(), 1U);
    EXPECT_EQ(root().conversations().front(), conversation);
    EXPECT_EQ(detail.conversationPane()->runtime(), conversation);
    const std::vector<Conversation> saved = root().repository()->all();
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_EQ(saved.front().id, conversation->record().id);
    EXPECT_EQ(saved.front().document, ".quorl/patterns/cents.md");
    // The window's head names the document by its new name.
    const QWidget *item = shown->findChild<QWidget *>(QStringLiteral("itemText"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), QStringLiteral("Cents"));
}

// One window per file: once the window renamed its file, opening that file
// finds the window, and the old name no longer does.
TEST_F(GovernanceWindowTest, OpeningARenamedDocumentRaisesTheWindowThatRenamedIt)
{
    // The scene shows a document only within its project's open session.
    ASSERT_NE(root().openSession(project), nullptr);
    SceneRegistry scenes;
    declareGovernanceScene(scenes, root(), [this] { return services(); });
    const auto open = [&](const char *file) {
        return scenes.open(QStringLiteral("governance"),
                           windowValue(GovernanceWindowTarget{project, GovernanceKind::patterns, project / file}));
    };
    QWidget *renaming = open(".quorl/patterns/money.md");
    ASSERT_NE(renaming, nullptr);
    GovernanceWindowView *view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        view = renaming->findChild<GovernanceWindowView *>();
        return view && view->detail();
    }));
    action(*view->detail(), "rename")->trigger();
    ASSERT_TRUE(waitUntil([&] { return view->detail()->document().item().name == "Cents"; }));
    EXPECT_EQ(view->target().file, project / ".quorl/patterns/cents.md");
    EXPECT_EQ(open(".quorl/patterns/cents.md"), renaming);
    EXPECT_EQ(scenes.windows(QStringLiteral("governance")).size(), 1U);
    QWidget *former = open(".quorl/patterns/money.md");
    EXPECT_NE(former, renaming);
    EXPECT_EQ(scenes.windows(QStringLiteral("governance")).size(), 2U);
}

// The rename is asked for within the autosave's wait, and the person goes
// on typing while the file is moved: neither edit may stop the rename or be
// lost to it.
TEST_F(GovernanceWindowTest, RenamingKeepsTheEditsTypedBeforeAndWhileTheFileMoves)
{
    struct Case {
        const char *file;
        bool typedWhileMoving;
    };
    for (const Case c : {Case{"money.md", false}, Case{"prices.md", true}}) {
        SCOPED_TRACE(c.file);
        const std::string file = std::string(".quorl/patterns/") + c.file;
        writeFile(file, "---\nname: Money\nmatch: Prices\n---\nKeep money in cents.\n");
        fs::remove(project / ".quorl/patterns/cents.md");
        auto shown = window(file);
        GovernanceDetail &detail = *shown->detail();
        GovernanceDocument &doc = detail.document();
        type(doc, "Keep money in whole cents.");
        action(detail, "rename")->trigger();
        if (c.typedWhileMoving)
            type(doc, "Keep money in whole cents, always.");
        ASSERT_TRUE(waitUntil([&] { return doc.item().name == "Cents" || doc.error(); }));
        EXPECT_EQ(doc.error(), std::nullopt);
        EXPECT_EQ(doc.item().url, project / ".quorl/patterns/cents.md");
        const std::string last = c.typedWhileMoving ? "Keep money in whole cents, always." : "Keep money in whole cents.";
        EXPECT_EQ(doc.draft().content, last);
        doc.save();
        EXPECT_FALSE(doc.isDirty());
        EXPECT_EQ(doc.error(), std::nullopt);
        EXPECT_NE(readWholeFile(project / ".quorl/patterns/cents.md").find(last), std::string::npos);
        EXPECT_FALSE(fs::exists(project / file));
    }
}

TEST_F(GovernanceWindowTest, TrashingClosesTheWindowAndMarksAnotherOnTheFileMissing)
{
    auto first = window(".quorl/patterns/money.md");
    auto second = window(".quorl/patterns/money.md");
    action(*first->detail(), "trash")->trigger();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    EXPECT_FALSE(fs::exists(project / ".quorl/patterns/money.md"));
    EXPECT_TRUE(fs::exists(app.home / "data/Trash/files/money.md"));
    GovernanceDocument &other = second->detail()->document();
    EXPECT_TRUE(other.missing());
    EXPECT_EQ(other.error(), "This file was moved to Trash. Close this window or restore it from the file manager.");
    EXPECT_EQ(other.item().content, "Keep money in cents.");
    EXPECT_EQ(second->detail()->conversationPane(), nullptr);
    EXPECT_EQ(menu(*second->detail())["trash"], false);
}

TEST_F(GovernanceWindowTest, CommitSelectsTheFileAndPreparesTheLibrarysMessage)
{
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeFile("README.md", "# Shop\n");
    setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Start")});
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    ASSERT_TRUE(waitUntil([&] { return detail.change().has_value(); }));
    EXPECT_EQ(detail.change(), "Untracked");
    ASSERT_TRUE(menu(detail)["commit"]);
    action(detail, "commit")->trigger();
    EXPECT_EQ(detail.git().selection(), std::optional<std::set<std::string>>({".quorl/patterns/money.md"}));
    EXPECT_EQ(detail.git().typedMessage(), "Update Quorl patterns");
    ASSERT_TRUE(waitUntil([&] { return detail.git().review().has_value() || detail.git().error().has_value(); }));
    EXPECT_EQ(detail.git().error(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return detail.findChild<QDialog *>() && detail.findChild<QDialog *>()->isVisible(); }));
}

TEST_F(GovernanceWindowTest, SaveIsOfferedExactlyForAnUnsavedDraftTheWindowMayWrite)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDocument &doc = shown->detail()->document();
    EXPECT_FALSE(canSave(*shown));
    type(doc, "Keep money in integer cents.");
    EXPECT_TRUE(canSave(*shown));
    quorl::testing::runTask(doc.lock(true));
    EXPECT_FALSE(canSave(*shown));
    quorl::testing::runTask(doc.lock(false));
    type(doc, "Keep money in integer cents, always.");
    ASSERT_TRUE(canSave(*shown));
    focusedValuesOf(shown->window()).governanceEditor->save();
    EXPECT_FALSE(canSave(*shown));
    EXPECT_NE(readWholeFile(project / ".quorl/patterns/money.md").find("integer cents, always."), std::string::npos);
}

TEST_F(GovernanceWindowTest, KeepsInStepWithTheFileAndOffersTheFilesVersionOverUnsavedEdits)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDocument &doc = shown->detail()->document();
    writeFile(".quorl/patterns/money.md", "---\nname: Money\nmatch: Prices\n---\nWhole cents.\n");
    app.hub.postPath(ProjectFileEvents::changedNotification, project);
    // The library is read off the main thread.
    ASSERT_TRUE(testing::waitUntil([&] { return doc.item().content == "Whole cents."; }));
    EXPECT_EQ(doc.draft().content, "Whole cents.");

    type(doc, "My own words.");
    writeFile(".quorl/patterns/money.md", "---\nname: Money\nmatch: Prices\n---\nTheir words.\n");
    app.hub.postPath(ProjectFileEvents::changedNotification, project);
    ASSERT_TRUE(testing::waitUntil([&] { return doc.error().has_value(); }));
    EXPECT_EQ(doc.error(), "This file changed on disk while your edits were unsaved.");
    EXPECT_EQ(doc.draft().content, "My own words.");
    auto *useFile = shown->findChild<QPushButton *>(QStringLiteral("useFile"));
    ASSERT_NE(useFile, nullptr);
    ASSERT_TRUE(useFile->isVisible());
    useFile->click();
    ASSERT_TRUE(testing::waitUntil([&] { return doc.draft().content == "Their words."; }));
    EXPECT_EQ(doc.error(), std::nullopt);
    EXPECT_FALSE(useFile->isVisible());
}

TEST_F(GovernanceWindowTest, ThePreviewReadsTheFileAsWrittenAndSaysWhyABodyIsEmpty)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDocument &doc = shown->detail()->document();
    auto *preview = shown->findChild<GovernanceReading *>(QStringLiteral("preview"));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->nameLabel().text(), QStringLiteral("Money"));
    EXPECT_EQ(preview->detailsLabel().text(), QStringLiteral("Version 1 \u00b7 Applies to: Prices"));
    EXPECT_TRUE(preview->body().textView().toPlainText().contains(QStringLiteral("Keep money in cents.")));
    // An unsaved draft stays out of the preview.
    type(doc, "Keep money in integer cents.");
    EXPECT_FALSE(preview->body().textView().toPlainText().contains(QStringLiteral("integer")));

    writeFile(".quorl/patterns/empty.md", "---\nname: Empty\nmatch: Prices\n---\n");
    writeFile(".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: reg-1\nmatch: Prices\n---\n");
    struct Case {
        std::string file;
        bool locked;
        QString title;
        QString hint;
    };
    const Case cases[] = {
        {".quorl/patterns/empty.md", false, QStringLiteral("Nothing written yet"),
         QStringLiteral("Tell Claude what it should capture, or write it under Edit.")},
        {".quorl/patterns/empty.md", true, QStringLiteral("Claude is writing\u2026"),
         QStringLiteral("Tell Claude what it should capture, or write it under Edit.")},
        // Another author's pattern may not be changed here.
        {".quorl/patterns/linked.md", false, QStringLiteral("Nothing written yet"),
         QStringLiteral("This file has no content.")},
    };
    for (const Case &state : cases) {
        auto empty = window(state.file);
        quorl::testing::runTask(empty->detail()->document().lock(state.locked));
        auto *reading = empty->findChild<GovernanceReading *>(QStringLiteral("preview"));
        ASSERT_NE(reading, nullptr) << state.file;
        EXPECT_FALSE(reading->showsBody()) << state.file;
        EXPECT_EQ(reading->emptyTitle().text(), state.title) << state.file;
        EXPECT_EQ(reading->emptyHint().text(), state.hint) << state.file;
        EXPECT_EQ(reading->emptySymbol().name(), QStringLiteral("doc.text.magnifyingglass"));
    }
}

TEST_F(GovernanceWindowTest, WhenTheAgentStopsItsChangesAreOfferedAsADiff)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDocument &doc = shown->detail()->document();
    auto *lockBanner = shown->findChild<QWidget *>(QStringLiteral("lockBanner"));
    auto *changesBanner = shown->findChild<QWidget *>(QStringLiteral("changesBanner"));
    quorl::testing::runTask(doc.lock(true));
    EXPECT_TRUE(lockBanner->isVisible());
    EXPECT_FALSE(canSave(*shown));
    writeFile(".quorl/patterns/money.md", "---\nname: Money\nmatch: Prices\n---\nKeep money in cents.\nRound once.\n");
    quorl::testing::runTask(doc.lock(false));
    EXPECT_FALSE(lockBanner->isVisible());
    ASSERT_TRUE(changesBanner->isVisible());
    auto *show = shown->findChild<QPushButton *>(QStringLiteral("showChanges"));
    EXPECT_EQ(show->text(), QStringLiteral("Show changes"));
    show->click();
    EXPECT_EQ(show->text(), QStringLiteral("Hide changes"));
    auto *changes = shown->findChild<TranscriptView *>(QStringLiteral("changes"));
    ASSERT_NE(changes, nullptr);
    ASSERT_TRUE(changes->isVisible());
    EXPECT_NE(changes->textView().toPlainText().indexOf(QStringLiteral("+Round once.")), -1)
        << changes->textView().toPlainText().toStdString();
    shown->findChild<QPushButton *>(QStringLiteral("changesDone"))->click();
    EXPECT_FALSE(changesBanner->isVisible());
    EXPECT_FALSE(changes->isVisible());
    EXPECT_EQ(doc.changes(), std::nullopt);
}

TEST_F(GovernanceWindowTest, ClosingAfterAFailedSaveAsksAndKeepsTheEditGuarded)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDocument &doc = shown->detail()->document();
    type(doc, "My own words.");
    // The file changes underneath, so every save of the draft is refused.
    writeFile(".quorl/patterns/money.md", "---\nname: Money\nmatch: Prices\n---\nTheir words.\n");
    answer = GovernanceDetail::CloseChoice::keepOpen;
    EXPECT_FALSE(shown->close());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), doc.error().value_or("no failure shown"));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(root().shared().dirtyGovernanceEditors.contains(doc.session()));
    // The quit guard and navigation still refuse on its account.
    root().navigate(WorkspaceSection::home);
    EXPECT_EQ(root().issue(),
              "An edit to a pattern or principle has not saved; resolve it on its page before navigating.");

    answer = GovernanceDetail::CloseChoice::saveAgain;
    EXPECT_FALSE(shown->close());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(root().shared().dirtyGovernanceEditors.contains(doc.session()));

    answer = GovernanceDetail::CloseChoice::discard;
    EXPECT_TRUE(shown->close());
    EXPECT_TRUE(root().shared().dirtyGovernanceEditors.empty());
    EXPECT_EQ(readWholeFile(project / ".quorl/patterns/money.md"), "---\nname: Money\nmatch: Prices\n---\nTheir words.\n");
}

TEST_F(GovernanceWindowTest, TheDetailsFormEditsTheDraftAndAsksTheAgentForMatchCriteria)
{
    writeFile("docs/cents.md", "---\nname: Cents\n---\nWhole cents.\n");
    writeFile(".quorl/patterns/linked.md",
              "---\nname: Linked\nregistryId: reg-1\nvisibility: public\nversion: 3\n---\nShared.\n");
    auto principle = window("docs/cents.md", GovernanceKind::principles);
    principle->detail()->setTab(GovernanceDetail::Tab::details);
    GovernanceProperties *form = principle->detail()->properties();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    auto shownTitles = [](QWidget &widget) {
        std::set<std::string> titles;
        for (QLabel *label : widget.findChildren<QLabel *>())
            if (label->isVisibleTo(&widget))
                titles.insert(label->text().toStdString());
        return titles;
    };
    std::set<std::string> titles = shownTitles(*form);
    EXPECT_TRUE(titles.contains("Covers"));
    EXPECT_FALSE(titles.contains("Content strings, one per line"));
    EXPECT_FALSE(titles.contains("Categories"));
    EXPECT_FALSE(titles.contains("Registry"));
    EXPECT_TRUE(titles.contains("Version"));

    form->findChild<QPlainTextEdit *>(QStringLiteral("globs"))->setPlainText(QStringLiteral("src/money/**"));
    EXPECT_EQ(principle->detail()->document().draft().globs, "src/money/**");
    EXPECT_TRUE(principle->detail()->document().isDirty());
    form->workOutButton().click();
    ASSERT_EQ(app.client.dispatches.size(), 1u);
    EXPECT_EQ(app.client.dispatches.front().request.text,
              GovernanceAuthoring::criteria(principle->detail()->document().item(), project));
    // The button saved the typed globs first.
    EXPECT_NE(readWholeFile(project / "docs/cents.md").find("src/money/**"), std::string::npos);

    auto linked = window(".quorl/patterns/linked.md");
    linked->detail()->setTab(GovernanceDetail::Tab::details);
    GovernanceProperties *linkedForm = linked->detail()->properties();
    titles = shownTitles(*linkedForm);
    EXPECT_TRUE(titles.contains("Applies to"));
    EXPECT_TRUE(titles.contains("Public"));
    EXPECT_TRUE(titles.contains("reg-1"));
    EXPECT_TRUE(titles.contains("3"));
    // Another author's pattern: inert, and no request to the agent.
    EXPECT_FALSE(linkedForm->findChild<QPlainTextEdit *>(QStringLiteral("globs"))->isEnabled());
    EXPECT_FALSE(linkedForm->workOutButton().isVisibleTo(linkedForm));
}

// A description of one line without a break opportunity, as a pattern
// from elsewhere may carry, would be wrapped at words, which takes seconds
// at every layout: the field wraps it anywhere and keeps every character.
TEST_F(GovernanceWindowTest, TheDetailsFormWrapsAnOverlongDescriptionAnywhere)
{
    const std::string description(300'000, 'q');
    writeFile(".quorl/patterns/long.md", "---\nname: Long\ndescription: " + description + "\n---\nBody.\n");
    writeFile(".quorl/patterns/short.md", "---\nname: Short\ndescription: Boats in the bay.\n---\nBody.\n");
    for (const auto &[file, text, mode] :
         {std::tuple(".quorl/patterns/long.md", description, QTextOption::WrapAnywhere),
          std::tuple(".quorl/patterns/short.md", std::string("Boats in the bay."),
                     QTextOption::WrapAtWordBoundaryOrAnywhere)}) {
        auto shown = window(file);
        shown->detail()->setTab(GovernanceDetail::Tab::details);
        auto *field = shown->detail()->properties()->findChild<QPlainTextEdit *>(QStringLiteral("description"));
        ASSERT_NE(field, nullptr) << file;
        EXPECT_EQ(field->wordWrapMode(), mode) << file;
        EXPECT_EQ(field->toPlainText().toStdString(), text) << file;
    }
}

TEST_F(GovernanceWindowTest, APatternsCategoriesAreTickedIntoItsDraftAndSaved)
{
    writeFile(".quorl/patterns/money.md",
              "---\nname: Money\nmatch: Prices\ncategories:\n  - made:up\n---\nKeep money in cents.\n");
    writeFile(".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: reg-1\n---\nShared.\n");
    auto shown = window(".quorl/patterns/money.md");
    shown->detail()->setTab(GovernanceDetail::Tab::details);
    GovernanceCategoryPicker &picker = shown->detail()->properties()->categoryPicker();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.value(), QStringLiteral("made:up"));

    QAction *caching = nullptr;
    for (QAction *toggle : picker.menu().actions())
        if (toggle->text() == QStringLiteral("Caching"))
            caching = toggle;
    ASSERT_NE(caching, nullptr);
    caching->trigger();
    GovernanceDocument &doc = shown->detail()->document();
    EXPECT_EQ(doc.draft().categories, "made:up, data:caching");
    EXPECT_TRUE(doc.isDirty());
    doc.save();
    ASSERT_TRUE(waitUntil([&] { return !doc.isDirty(); }));
    EXPECT_NE(readWholeFile(project / ".quorl/patterns/money.md").find("categories:\n- made:up\n- data:caching\n"),
              std::string::npos);

    // Another author's pattern: the picker is inert.
    auto linked = window(".quorl/patterns/linked.md");
    linked->detail()->setTab(GovernanceDetail::Tab::details);
    EXPECT_FALSE(linked->detail()->properties()->categoryPicker().isEnabled());
}

} // namespace
} // namespace quorl::testing
