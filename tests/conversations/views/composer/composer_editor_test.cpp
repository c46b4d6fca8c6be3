#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/views/composer/composer_completion_controller.h"
#include "conversations/views/composer/completion_panel.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/pasted_text_staging.h"
#include "support/pool_hold.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "support/user_input.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#include <filesystem>
#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;

class ComposerEditorTest : public ::testing::Test {
protected:
    testing::ViewFixture fixture;
    std::shared_ptr<ConversationRuntime> runtime = fixture.runtime("Composer");
    ComposerEditorHandle handle;
    QWidget window;
    ComposerEditor *editor = nullptr;

    void SetUp() override
    {
        editor = new ComposerEditor(fixture.root(), *runtime, handle, true, &window);
        window.resize(700, 300);
        editor->setGeometry(20, 150, 660, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(testing::waitForWindowActive(&window));
        editor->textView()->setFocus();
        testing::runPostedEvents();
    }

    fs::path file(const std::string &name, const std::string &text)
    {
        fs::create_directories(fixture.projectRoot);
        const fs::path path = fixture.projectRoot / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::vector<std::string> stagedNames() const
    {
        std::vector<std::string> names;
        for (const ConversationAttachment &attachment : runtime->stagedAttachments())
            names.push_back(attachment.name);
        return names;
    }
};

TEST_F(ComposerEditorTest, TypingWritesTheDraftAndOutsideChangesMoveTheCaretWithin)
{
    testing::keyClicks(editor->textView(), u"Hello"_s);
    EXPECT_EQ(runtime->draft(), "Hello");

    runtime->setDraft(std::string(100, 'a'));
    testing::runPostedEvents();
    QTextCursor caret = editor->textView()->textCursor();
    caret.setPosition(50);
    editor->textView()->setTextCursor(caret);
    runtime->setDraft(std::string(10, 'b'));
    testing::runPostedEvents();
    EXPECT_EQ(editor->textView()->toPlainText(), QString(10, QLatin1Char('b')));
    EXPECT_EQ(editor->textView()->textCursor().position(), 10);
    EXPECT_FALSE(editor->textView()->textCursor().hasSelection());

    caret.setPosition(5);
    editor->textView()->setTextCursor(caret);
    runtime->setDraft(std::string(8, 'c'));
    testing::runPostedEvents();
    EXPECT_EQ(editor->textView()->textCursor().position(), 5);
    EXPECT_EQ(handle.editor, editor->textView());
}

void putImageOnClipboard(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto *content = new QMimeData;
    content->setImageData(image);
    QApplication::clipboard()->setMimeData(content);
}

TEST_F(ComposerEditorTest, PastingAnImageStagesPastedImagePng)
{
    putImageOnClipboard(QSize(4, 3));
    editor->textView()->paste();

    ASSERT_TRUE(waitUntil([&] { return runtime->stagingAttachments() == 0; }));
    ASSERT_EQ(stagedNames(), std::vector<std::string>{"Pasted image.png"});
    const ConversationAttachment &pasted = runtime->stagedAttachments().front();
    EXPECT_EQ(pasted.mediaType, "image/png");
    EXPECT_TRUE(QImage::fromData(pasted.data, "PNG").size() == QSize(4, 3));
    ASSERT_TRUE(pasted.path);
    EXPECT_TRUE(fs::exists(*pasted.path));
    EXPECT_EQ(runtime->draft(), "");

    auto *words = new QMimeData;
    words->setText(u"plain words"_s);
    QApplication::clipboard()->setMimeData(words);
    editor->textView()->paste();
    EXPECT_EQ(runtime->draft(), "plain words");
    EXPECT_EQ(runtime->stagedAttachments().size(), 1u);
}

// A screenshot of a large screen took seconds to encode as PNG, and was
// written to disk, while the window waited.
TEST_F(ComposerEditorTest, APastedImageIsEncodedAndWrittenOffTheMainThread)
{
    putImageOnClipboard(QSize(64, 48));
    testing::PoolHold pool;
    editor->textView()->paste();

    EXPECT_EQ(runtime->stagingAttachments(), 1);
    EXPECT_FALSE(runtime->canSubmitDraft());
    EXPECT_TRUE(runtime->stagedAttachments().empty());
    const fs::path stored = fixture.root().attachmentsDirectory();
    EXPECT_TRUE(!fs::exists(stored) || fs::is_empty(stored));
    pool.release();
    ASSERT_TRUE(waitUntil([&] { return runtime->stagingAttachments() == 0; }));
    ASSERT_EQ(stagedNames(), std::vector<std::string>{"Pasted image.png"});
    EXPECT_TRUE(QImage::fromData(runtime->stagedAttachments().front().data, "PNG").size() == QSize(64, 48));
    EXPECT_EQ(runtime->draft(), "");
}

// Words without a line break, the one block the editor lays out anew at every
// repaint; with letters beyond ASCII, so the stored bytes show the encoding.
QString unbrokenWords(qsizetype length)
{
    QString text;
    text.reserve(length + 16);
    while (text.size() < length)
        text += u"café naïve words "_s;
    text.truncate(length);
    return text;
}

void putOnClipboard(const QString &text)
{
    auto *content = new QMimeData;
    content->setText(text);
    QApplication::clipboard()->setMimeData(content);
}

TEST_F(ComposerEditorTest, PastingATextTooLongForTheEditorStagesItAsATextAttachment)
{
    testing::keyClicks(editor->textView(), u"Before "_s);
    const QString pasted = unbrokenWords(3'000'000);
    putOnClipboard(pasted);
    editor->textView()->paste();

    EXPECT_EQ(runtime->stagingAttachments(), 1);
    EXPECT_FALSE(runtime->canSubmitDraft());
    ASSERT_TRUE(waitUntil([&] { return runtime->stagingAttachments() == 0; }));
    ASSERT_EQ(stagedNames(), std::vector<std::string>{"Pasted text.txt"});
    const ConversationAttachment &staged = runtime->stagedAttachments().front();
    EXPECT_EQ(staged.mediaType, "text/plain");
    EXPECT_TRUE(staged.data == pasted.toUtf8());
    ASSERT_TRUE(staged.path);
    QFile stored(QString::fromStdString(staged.path->string()));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll() == pasted.toUtf8());
    EXPECT_EQ(editor->textView()->toPlainText(), u"Before "_s);
    EXPECT_EQ(runtime->draft(), "Before ");
    EXPECT_FALSE(runtime->error());
}

TEST_F(ComposerEditorTest, TextsTheEditorLaysOutAtOnceArePastedInline)
{
    for (const qsizetype length : {qsizetype(11), qsizetype(40'000), longestTextPastedInline}) {
        SCOPED_TRACE(length);
        runtime->setDraft("");
        testing::runPostedEvents();
        const QString pasted = unbrokenWords(length);
        putOnClipboard(pasted);
        editor->textView()->paste();
        EXPECT_EQ(runtime->stagingAttachments(), 0);
        EXPECT_TRUE(runtime->stagedAttachments().empty());
        EXPECT_TRUE(editor->textView()->toPlainText() == pasted);
        EXPECT_TRUE(runtime->draft() == pasted.toStdString());
    }
}

TEST_F(ComposerEditorTest, APastedTextOverTheAttachmentLimitIsRefusedInWordsAndNotInserted)
{
    testing::keyClicks(editor->textView(), u"Kept"_s);
    putOnClipboard(QString(qsizetype(conversationAttachmentLimit) + 1, QLatin1Char('x')));
    editor->textView()->paste();

    ASSERT_TRUE(waitUntil([&] { return runtime->stagingAttachments() == 0; }));
    EXPECT_TRUE(runtime->stagedAttachments().empty());
    EXPECT_EQ(runtime->error(), "Attachments must be smaller than 32 MB.");
    EXPECT_EQ(editor->textView()->toPlainText(), u"Kept"_s);
    EXPECT_EQ(runtime->draft(), "Kept");
}

TEST_F(ComposerEditorTest, DroppingFilesStagesThemInOrderAndNamesTheOneThatFails)
{
    const fs::path first = file("first.txt", "one");
    const fs::path second = file("second.md", "two");
    const fs::path binary = file("blob", std::string("a\0b", 3));
    QMimeData content;
    content.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string())),
                     QUrl::fromLocalFile(QString::fromStdString(binary.string())),
                     QUrl::fromLocalFile(QString::fromStdString(second.string()))});
    QWidget *viewport = editor->textView()->viewport();
    const QPoint inside(10, 10);
    QDragEnterEvent enter(inside, Qt::CopyAction, &content, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &content, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    EXPECT_EQ(runtime->stagingAttachments(), 1);
    EXPECT_FALSE(runtime->canSubmitDraft());
    ASSERT_TRUE(waitUntil([&] { return runtime->stagingAttachments() == 0; }));
    EXPECT_EQ(stagedNames(), (std::vector<std::string>{"first.txt", "second.md"}));
    EXPECT_EQ(runtime->error(), "blob: This file is not a supported image, PDF or UTF-8 text file.");
    EXPECT_EQ(runtime->draft(), "");
    EXPECT_TRUE(runtime->canSubmitDraft());
}

TEST_F(ComposerEditorTest, ADroppedFileWhoseNameIsNotUTF8IsTheFileStaged)
{
    const fs::path latin = file("caf\xE9.txt", "one");
    QMimeData content;
    content.setData(u"text/uri-list"_s,
                    "file://" + QByteArray::fromStdString(latin.string()).toPercentEncoding("/") + "\r\n");
    QWidget *viewport = editor->textView()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &content, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &content, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    ASSERT_TRUE(waitUntil([&] { return runtime->stagingAttachments() == 0; }));
    EXPECT_EQ(runtime->error(), std::nullopt);
    EXPECT_EQ(stagedNames(), (std::vector<std::string>{"caf\xE9.txt"}));
    // The temporary folder's own removal cannot name the file either.
    fs::remove(latin);
}

TEST_F(ComposerEditorTest, CompletionPanelFollowsTheCaretWithoutTakingTheFocus)
{
    QPlainTextEdit *text = editor->textView();
    testing::keyClicks(text, u"@"_s);
    ComposerCompletionController &completion = editor->completion();
    ASSERT_TRUE(completion.query());
    EXPECT_EQ(completion.status(), u"Sample references"_s);
    CompletionPanel *panel = completion.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(panel->size(), CompletionPanel::sizeFor(window.width(), 4));
    const int firstX = panel->x();
    const QRect trigger = text->cursorRect(QTextCursor(text->document()));
    EXPECT_EQ(firstX, std::max(text->viewport()->mapToGlobal(trigger.topLeft()).x(), 8));

    completion.dismiss();
    testing::keyClicks(text, u"                    @asy"_s);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_GT(panel->x(), firstX);
    EXPECT_EQ(completion.items().size(), 1u);
    // Above the trigger's line, 6 apart, when the screen has room there.
    QTextCursor at(text->document());
    at.setPosition(int(completion.query()->location));
    EXPECT_EQ(panel->geometry().bottom() + 1, text->viewport()->mapToGlobal(text->cursorRect(at).topLeft()).y() - 6);

    testing::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(runtime->draft(), "@                    @.quorl/patterns/async-loading.md");
    EXPECT_EQ(completion.undoActionName(), u"Insert reference"_s);
    text->undo();
    EXPECT_EQ(text->toPlainText(), u"@                    @asy"_s);
}

TEST(CompletionPanel, SizeFollowsTheWindowAndTheRows)
{
    const std::vector<std::pair<std::pair<int, int>, QSize>> cases{
        {{200, 0}, {300, 108}}, {{400, 1}, {352, 108}}, {{1000, 2}, {480, 154}},
        {{1000, 6}, {480, 338}}, {{1000, 40}, {480, 338}},
    };
    for (const auto &[input, size] : cases)
        EXPECT_EQ(CompletionPanel::sizeFor(input.first, input.second), size) << input.first << " " << input.second;
}

} // namespace
} // namespace quorl
