#include "conversations/views/conversation_toolbar.h"
#include "core/files/file_access.h"
#include "governance/views/governance_reading.h"
#include "governance/windows/governance_detail.h"
#include "governance/windows/governance_properties.h"
#include "governance_window_fixture.h"
#include "platform/theme/appearance.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "window_kit/text/native_source_editor.h"
#include "window_kit/text/plain_text_view.h"
#include "workspace/workspace_git_model.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

class GovernanceDocumentTabTest : public GovernanceWindowTest {
protected:
    // The top of a shown row in the window's own coordinates.
    static int rowTop(QWidget &window, const char *name)
    {
        auto *row = window.findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(row, nullptr) << name;
        if (!row)
            return -1;
        EXPECT_TRUE(row->isVisible()) << name;
        return row->mapTo(&window, QPoint(0, 0)).y();
    }

    static QLabel *label(QWidget &window, const char *name)
    {
        return window.findChild<QLabel *>(QString::fromLatin1(name));
    }
};

TEST_F(GovernanceDocumentTabTest, TheMoreMenuOpensFromTheToolbarsEllipsis)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    ConversationToolbarIcon *more = detail.moreButton();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->symbol(), u"ellipsis"_s);
    EXPECT_FALSE(more->selected());
    EXPECT_EQ(more->accessibleName(), u"More"_s);
    EXPECT_NE(qobject_cast<ConversationToolbarGroup *>(more->parentWidget()), nullptr);

    testing::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detail.moreMenu().isVisible(); }));
    // Opening it brought its items up to date.
    QStringList titles;
    for (QAction *action : detail.moreMenu().actions())
        if (!action->isSeparator())
            titles << action->text();
    EXPECT_EQ(titles, QStringList({u"Copy as new pattern"_s, u"Rename…"_s, u"Commit file…"_s, u"File history…"_s,
                                   u"Move to Trash…"_s, u"Reveal in the file manager"_s, u"Copy file path"_s}));
    detail.moreMenu().close();
}

TEST_F(GovernanceDocumentTabTest, OnePickerChoosesTheModeByClickOrKey)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    QWidget *picker = detail.modePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->accessibleName(), u"View"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Value), u"Preview"_s);

    auto *preview = shown->findChild<GovernanceReading *>(u"preview"_s);
    NativeSourceEditor *editor = detail.editor();
    picker->setFocus(Qt::TabFocusReason);
    testing::keyClick(picker, Qt::Key_Right);
    EXPECT_EQ(detail.tab(), GovernanceDetail::Tab::edit);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(preview->isVisible());
    testing::keyClick(picker, Qt::Key_End);
    EXPECT_EQ(detail.tab(), GovernanceDetail::Tab::details);
    EXPECT_TRUE(detail.properties()->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Value), u"Details"_s);

    testing::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, picker->height() / 2));
    EXPECT_EQ(detail.tab(), GovernanceDetail::Tab::preview);
    EXPECT_TRUE(preview->isVisible());
    // A mode set from outside shows in the picker too.
    detail.setTab(GovernanceDetail::Tab::edit);
    picker->repaint();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Value), u"Edit"_s);
}

TEST_F(GovernanceDocumentTabTest, TheNoticeRowsStandInTheirOrderUnderTheModeRow)
{
    writeFile(".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: reg-1\nmatch: Prices\n---\nShared.\n");
    // Markers the table cannot be written between.
    writeFile("README.md", "# Shop\n<!-- quorl:docs-start -->\n");
    app.governanceUpdates->sync(GovernanceStore(project, GovernanceKind::principles));
    ASSERT_TRUE(app.governanceUpdates->readmeFailures().contains(project));

    auto shown = window(".quorl/patterns/linked.md");
    GovernanceDetail &detail = *shown->detail();
    quorl::testing::runTask(detail.document().lock(true));
    detail.document().setError("The record could not be read: disk full.");
    detail.git().setError("fatal: not a git repository");
    QApplication::processEvents();

    EXPECT_EQ(label(*shown, "readOnly")->text(),
              u"Sign in as the author to change this pattern, or copy it as a new pattern."_s);
    EXPECT_EQ(label(*shown, "readmeFailure")->text(),
              u"Your principle changes were saved. README update needs attention: "_s +
                  QString::fromStdString(app.governanceUpdates->readmeFailures().at(project)));
    EXPECT_EQ(label(*shown, "gitError")->text(), u"fatal: not a git repository"_s);
    const std::vector<const char *> order{"syncBadge", "readOnly",   "modePicker", "governanceReadmeNotice",
                                          "error",     "gitError",   "lockBanner", "preview"};
    for (std::size_t index = 1; index < order.size(); ++index)
        EXPECT_LT(rowTop(*shown, order[index - 1]), rowTop(*shown, order[index]))
            << order[index - 1] << " above " << order[index];

    // Once the README can take the table, the retry clears the notice.
    writeFile("README.md", "# Shop\n");
    shown->findChild<QPushButton *>(u"retryReadme"_s)->click();
    EXPECT_FALSE(app.governanceUpdates->readmeFailures().contains(project));
    EXPECT_FALSE(label(*shown, "readmeFailure")->isVisible());

    // The person's own pattern is not read-only, and nothing failed in git.
    auto own = window(".quorl/patterns/money.md");
    EXPECT_FALSE(label(*own, "readOnly")->isVisible());
    EXPECT_FALSE(label(*own, "gitError")->isVisible());
    EXPECT_FALSE(label(*own, "gitNotice")->isVisible());
}

TEST_F(GovernanceDocumentTabTest, ALockedEditorFadesItsTextOverItsOwnBackgroundInEitherScheme)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    detail.setTab(GovernanceDetail::Tab::edit);
    PlainTextView &text = *detail.editor()->textView();
    for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
        shown->setPalette(Appearance::palette(scheme));
        const QColor ink = QuorlTheme::ink.in(scheme);
        const QColor card = QuorlTheme::card.in(scheme);
        quorl::testing::runTask(detail.document().lock(true));
        QApplication::processEvents();
        EXPECT_TRUE(text.isReadOnly());
        const QColor faded = text.palette().color(QPalette::Text);
        EXPECT_EQ(text.palette().color(QPalette::Base), card);
        // Six tenths of the ink over the card, channel by channel.
        EXPECT_NEAR(faded.redF(), 0.6 * ink.redF() + 0.4 * card.redF(), 0.01);
        EXPECT_NEAR(faded.blueF(), 0.6 * ink.blueF() + 0.4 * card.blueF(), 0.01);
        // The viewport draws the card itself: no effect paints it again.
        EXPECT_EQ(detail.editor()->graphicsEffect(), nullptr);
        quorl::testing::runTask(detail.document().lock(false));
        QApplication::processEvents();
        EXPECT_FALSE(text.isReadOnly());
        EXPECT_EQ(text.palette().color(QPalette::Text), ink);
    }
}

// Each keystroke writes the draft, and the window refreshes the editor from
// it while the editor's own write is still under way.
TEST_F(GovernanceDocumentTabTest, TypingPastingAndUndoingInTheEditorWriteTheDraft)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    detail.setTab(GovernanceDetail::Tab::edit);
    PlainTextView *text = detail.editor()->textView();
    ASSERT_FALSE(text->isReadOnly());
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    const auto draft = [&] { return QString::fromStdString(detail.document().draft().content); };
    const QString loaded = draft();

    testing::keyClicks(text, u" Round"_s);
    EXPECT_EQ(draft(), loaded + u" Round"_s);
    EXPECT_TRUE(detail.document().isDirty());
    QApplication::clipboard()->setText(u" half up."_s);
    testing::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(draft(), loaded + u" Round half up."_s);
    testing::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(draft(), loaded + u" Round"_s);
    EXPECT_EQ(text->toPlainText(), draft());
    // The editor is the one the window built, still taking keys.
    EXPECT_EQ(detail.editor()->textView(), text);
    testing::keyClicks(text, u"!"_s);
    EXPECT_EQ(draft(), loaded + u" Round!"_s);
}

TEST_F(GovernanceDocumentTabTest, ACommitOfTheFileIsReportedInGreenUnderTheErrors)
{
    setUpGit(project, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
    setUpGit(project, {u"config"_s, u"user.email"_s, u"ann@example.com"_s});
    setUpGit(project, {u"config"_s, u"user.name"_s, u"Ann"_s});
    writeFile("README.md", "# Shop\n");
    setUpGit(project, {u"add"_s, u"README.md"_s});
    setUpGit(project, {u"commit"_s, u"-q"_s, u"-m"_s, u"Start"_s});
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDetail &detail = *shown->detail();
    ASSERT_TRUE(waitUntil([&] { return detail.change().has_value(); }));
    detail.commit();
    ASSERT_TRUE(waitUntil([&] { return detail.git().review().has_value() || detail.git().error().has_value(); }));
    ASSERT_EQ(detail.git().error(), std::nullopt);
    auto committing = detail.git().commit(*detail.git().review());
    ASSERT_TRUE(waitUntil([&] { return detail.git().notice().has_value() || detail.git().error().has_value(); }));
    EXPECT_EQ(detail.git().error(), std::nullopt);
    QLabel *notice = label(*shown, "gitNotice");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(u"Committed "_s)) << notice->text().toStdString();
    EXPECT_FALSE(label(*shown, "gitError")->isVisible());
    // The commit ends with a refresh and the library's notification.
    ASSERT_TRUE(waitUntil([&] { return committing.isReady(); }));
}

TEST_F(GovernanceDocumentTabTest, TheFilesVersionIsOfferedForEveryUnsavedDraftOfAFileStillThere)
{
    auto shown = window(".quorl/patterns/money.md");
    GovernanceDocument &doc = shown->detail()->document();
    auto *useFile = shown->findChild<QPushButton *>(u"useFile"_s);
    struct Case {
        const char *error;
        bool dirty;
        bool shown;
    };
    // Whatever the failure, an unsaved draft may be given up for the file.
    const Case cases[] = {
        {"This file changed on disk while your edits were unsaved.", true, true},
        {"The file could not be written: permission denied.", true, true},
        {"The library could not be listed.", false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.error);
        quorl::testing::runTask(doc.reload(true));
        if (test.dirty)
            type(doc, "My own words.");
        doc.setError(std::string(test.error));
        EXPECT_EQ(useFile->isVisible(), test.shown);
        EXPECT_EQ(label(*shown, "error")->text().toStdString(), test.error);
    }
}

} // namespace
} // namespace quorl::testing
