#include "support/user_input.h"
#include "widgets/text/long_lines.h"
#include "window_kit/text/native_source_editor.h"

#include <QInputMethodEvent>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

TEST(NativeSourceEditorTest, TypingWritesTheWholeTextAndKeepsUndo)
{
    QString text = u"name: x"_s;
    NativeSourceEditor editor(Binding<QString>::to(text), u"Pattern text"_s, true);
    editor.show();
    PlainTextView *view = editor.textView();
    EXPECT_EQ(view->accessibleName(), u"Pattern text"_s);
    view->moveCursor(QTextCursor::End);
    testing::keyClicks(view, u"y"_s);
    EXPECT_EQ(text, u"name: xy"_s);
    editor.refresh(Binding<QString>::to(text), true);
    EXPECT_TRUE(view->document()->isUndoAvailable());
    EXPECT_EQ(view->textCursor().position(), 8);
}

// The editor wrote its text as the view gives it to a reader, with every
// no-break space made a space and every line separator a line end, so one
// letter typed changed the pattern all through.
TEST(NativeSourceEditorTest, TypingKeepsTheCharactersThePersonDidNotTouch)
{
    const QString loaded = u"Prix\u00a0: 12\u00a0\u20ac\n\"first\u2028second\""_s;
    QString text = loaded;
    NativeSourceEditor editor(Binding<QString>::to(text), u"Pattern text"_s, true);
    editor.show();
    PlainTextView *view = editor.textView();
    view->moveCursor(QTextCursor::End);
    testing::keyClicks(view, u"y"_s);
    ASSERT_TRUE(view->document()->isUndoAvailable());
    EXPECT_EQ(text, loaded + u"y"_s);
    editor.refresh(Binding<QString>::to(text), true);
    EXPECT_TRUE(view->document()->isUndoAvailable());
    EXPECT_EQ(view->textCursor().position(), loaded.size() + 1);
}

TEST(NativeSourceEditorTest, AnOutsideChangeReplacesTheTextAndEmptiesUndo)
{
    QString text(160, u'a');
    NativeSourceEditor editor(Binding<QString>::to(text), u"Text"_s, true);
    editor.show();
    PlainTextView *view = editor.textView();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(110);
    cursor.setPosition(120, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    testing::keyClicks(view, u"b"_s);
    ASSERT_TRUE(view->document()->isUndoAvailable());

    text = QString(80, u'c');
    editor.refresh(Binding<QString>::to(text), true);
    EXPECT_EQ(view->toPlainText(), text);
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_EQ(view->textCursor().position(), 80);
    EXPECT_FALSE(view->document()->isUndoAvailable());

    editor.refresh(Binding<QString>::to(text), false);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(editor.textView(), view);
}

// A host that hears of the edit refreshes the editor with a binding made
// anew, from inside the write the editor is making.
TEST(NativeSourceEditorTest, AHostMayHandANewBindingFromInsideTheWrite)
{
    auto text = std::make_shared<QString>(u"name: x"_s);
    std::vector<QString> written;
    std::unique_ptr<NativeSourceEditor> editor;
    std::function<Binding<QString>()> binding = [&] {
        return Binding<QString>{[text] { return *text; }, [text, &written, &editor, &binding](QString next) {
                                    *text = std::move(next);
                                    editor->refresh(binding(), true);
                                    written.push_back(*text);
                                }};
    };
    editor = std::make_unique<NativeSourceEditor>(binding(), u"Text"_s, true);
    editor->show();
    PlainTextView *view = editor->textView();
    view->moveCursor(QTextCursor::End);
    testing::keyClicks(view, u"yz"_s);
    EXPECT_EQ(written, (std::vector<QString>{u"name: xy"_s, u"name: xyz"_s}));
    EXPECT_EQ(view->toPlainText(), u"name: xyz"_s);
    EXPECT_TRUE(view->document()->isUndoAvailable());
}

TEST(NativeSourceEditorTest, WaitsWhileAnInputMethodComposes)
{
    QString text = u"ka"_s;
    NativeSourceEditor editor(Binding<QString>::to(text), u"Text"_s, true);
    editor.show();
    PlainTextView *view = editor.textView();
    QInputMethodEvent composing(u"か"_s, {});
    QCoreApplication::sendEvent(view, &composing);
    ASSERT_TRUE(view->isComposing());

    text = u"outside"_s;
    editor.refresh(Binding<QString>::to(text), true);
    EXPECT_EQ(view->toPlainText(), u"ka"_s);

    QInputMethodEvent committed;
    committed.setCommitString(QString());
    QCoreApplication::sendEvent(view, &committed);
    text = u"outside"_s;
    editor.refresh(Binding<QString>::to(text), true);
    EXPECT_EQ(view->toPlainText(), u"outside"_s);
}

// A pattern's text may hold a line of megabytes without a break, which
// word wrapping lays out in time growing with the square of its length, at
// opening and at every layout after: such a text is wrapped anywhere, from
// the start and through each change, with every character kept.
TEST(NativeSourceEditorTest, WrapsAnywhereOnlyWhileALineIsTooLongToWrapAtWords)
{
    const QString longLine(longestWordWrappedLine * 4, u'q');
    const QString ordinary = u"name: x\n\nKeep money in cents.\n"_s;
    const struct {
        const char *name;
        QString text;
        QTextOption::WrapMode wrap;
    } steps[] = {
        {"opened with a long line", u"---\n"_s + longLine + u"\n---\n"_s, QTextOption::WrapAnywhere},
        {"changed to ordinary lines", ordinary, QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"changed to one long line", longLine, QTextOption::WrapAnywhere},
    };
    QString text = steps[0].text;
    NativeSourceEditor editor(Binding<QString>::to(text), u"Markdown content"_s, false);
    editor.show();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        text = step.text;
        editor.refresh(Binding<QString>::to(text), false);
        EXPECT_EQ(editor.textView()->wordWrapMode(), step.wrap);
        EXPECT_TRUE(editor.textView()->toPlainText() == step.text);
    }
}

} // namespace
} // namespace quorl
