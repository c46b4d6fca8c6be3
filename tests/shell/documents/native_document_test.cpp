#include "core/quorl_error.h"
#include "platform/views/scene_registry.h"
#include "platform/watching/inotify_file_watching.h"
#include "shell/documents/native_documents.h"
#include "support/manual_clock.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real inotify watching, with a count of the events it delivered, so a
// test knows the system has spoken before it moves the clock.
class CountingWatching final : public FileWatching {
public:
    std::unique_ptr<FileEventSource> watch(const fs::path &path, Target target, Handler handler) override
    {
        return m_inner.watch(path, target, [this, handler = std::move(handler)](const FileEvents &events) {
            ++delivered;
            handler(events);
        });
    }
    int delivered = 0;

private:
    InotifyFileWatching m_inner;
};

class NativeDocumentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    CountingWatching watching;
    testing::ManualClock clock;
    SceneRegistry scenes;
    std::vector<QString> alerts;
    NativeDocument::CloseAnswer answer = NativeDocument::CloseAnswer::cancel;
    NativeDocuments documents{scenes, services()};

    NativeDocument::Services services()
    {
        return {watching, clock, [this](QWidget *, const QString &sentence) { alerts.push_back(sentence); },
                [this](QWidget *, const QString &) { return answer; }, {}, {}};
    }

    fs::path file(const std::string &name, const std::string &contents)
    {
        std::ofstream(root / name, std::ios::binary) << contents;
        return root / name;
    }

    static std::string contents(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Changes the disk, waits until the watch has reported it, and lets the
    // events that belong to the same change arrive too.
    void change(const std::function<void()> &action)
    {
        const int before = watching.delivered;
        action();
        ASSERT_TRUE(testing::waitUntil([&] { return watching.delivered > before; }));
        QCoreApplication::processEvents();
    }

    static QString textOf(NativeDocument *document) { return document->textView()->toPlainText(); }
};

TEST_F(NativeDocumentTest, ReloadsACleanDocumentAfterTheLastEvent)
{
    const fs::path path = file("notes.txt", "one\ntwo\n");
    NativeDocument *document = documents.open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->windowTitle(), u"notes.txt[*]"_s);
    EXPECT_EQ(document->size(), QSize(760, 640));
    QTextCursor selection = document->textView()->textCursor();
    selection.setPosition(0);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    document->textView()->setTextCursor(selection);

    change([&] { std::ofstream(path, std::ios::app) << "three\n"; });
    clock.advance(149ms);
    EXPECT_EQ(textOf(document), u"one\ntwo\n"_s);
    clock.advance(1ms);
    EXPECT_EQ(textOf(document), u"one\ntwo\nthree\n"_s);
    EXPECT_FALSE(document->textView()->document()->isUndoAvailable());
    EXPECT_EQ(document->textView()->textCursor().selectedText(), u"one"_s);
    EXPECT_EQ(document->stateLine(), u""_s);
}

TEST_F(NativeDocumentTest, RefusesAPlainSaveOverChangedBytesButSavesElsewhere)
{
    const fs::path path = file("plan.md", "draft");
    NativeDocument *document = documents.open(path);
    document->show();
    document->textView()->moveCursor(QTextCursor::End);
    testing::keyClicks(document->textView(), u" mine"_s);
    ASSERT_TRUE(document->isEdited());
    EXPECT_EQ(documents.editedDocuments(), std::vector<NativeDocument *>{document});

    change([&] { std::ofstream(path, std::ios::trunc) << "theirs"; });
    clock.advance(150ms);
    EXPECT_EQ(document->stateLine(), u"Changed on disk — review before saving"_s);
    EXPECT_EQ(textOf(document), u"draft mine"_s);
    try {
        document->save();
        ADD_FAILURE() << "saved over the newer file";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(),
                  "The file changed on disk. Revert to the saved version, or save your edits to a different file.");
    }
    EXPECT_EQ(contents(path), "theirs");
    EXPECT_TRUE(document->isEdited());

    const fs::path copy = root / "plan copy.md";
    document->saveAs(copy);
    EXPECT_EQ(contents(copy), "draft mine");
    EXPECT_EQ(document->file(), copy);
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(documents.open(copy), document);

    // The window now follows the new file.
    change([&] { std::ofstream(copy, std::ios::app) << "!"; });
    clock.advance(150ms);
    EXPECT_EQ(textOf(document), u"draft mine!"_s);
    EXPECT_EQ(document->stateLine(), u""_s);
}

TEST_F(NativeDocumentTest, SaysWhenTheFileIsGoneAndReloadsWhenItReturns)
{
    const fs::path path = file("log.txt", "first");
    NativeDocument *document = documents.open(path);
    change([&] { fs::remove(path); });
    clock.advance(150ms);
    EXPECT_TRUE(document->stateLine().startsWith(u"File unavailable: "_s)) << document->stateLine().toStdString();
    EXPECT_EQ(textOf(document), u"first"_s);

    change([&] { std::ofstream(path) << "second"; });
    clock.advance(150ms);
    EXPECT_EQ(textOf(document), u"second"_s);
    EXPECT_EQ(document->stateLine(), u""_s);
}

TEST_F(NativeDocumentTest, FoldsABurstOfWritesIntoOneReaction)
{
    const fs::path path = file("burst.txt", "");
    NativeDocument *document = documents.open(path);
    for (int write = 0; write < 10; ++write) {
        change([&] { std::ofstream(path, std::ios::app) << write; });
        clock.advance(10ms);
        EXPECT_EQ(textOf(document), u""_s) << write;
    }
    clock.advance(150ms);
    EXPECT_EQ(textOf(document), u"0123456789"_s);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(NativeDocumentTest, ItsOwnSaveCausesNoReaction)
{
    const fs::path path = file("own.txt", "a\r\nb\r\n");
    NativeDocument *document = documents.open(path);
    document->show();
    document->textView()->moveCursor(QTextCursor::End);
    testing::keyClicks(document->textView(), u"c"_s);
    document->save();
    QCoreApplication::processEvents();
    clock.advance(150ms);
    EXPECT_EQ(contents(path), "a\r\nb\r\nc");
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(document->stateLine(), u""_s);
    // No reload ran: the typing can still be undone.
    EXPECT_TRUE(document->textView()->document()->isUndoAvailable());
}

TEST_F(NativeDocumentTest, FollowsAFileReplacedByRename)
{
    const fs::path path = file("config.json", "{}");
    NativeDocument *document = documents.open(path);
    change([&] {
        std::ofstream(root / ".config.json.tmp") << "{\"a\": 1}";
        fs::rename(root / ".config.json.tmp", path);
    });
    clock.advance(150ms);
    EXPECT_EQ(textOf(document), u"{\"a\": 1}"_s);
    change([&] { std::ofstream(path, std::ios::app) << "\n"; });
    clock.advance(150ms);
    EXPECT_EQ(textOf(document), u"{\"a\": 1}\n"_s);
}

TEST_F(NativeDocumentTest, OpensEachFileOnceAndOnlyUtf8)
{
    const fs::path path = file("same.txt", "x");
    NativeDocument *first = documents.open(path);
    EXPECT_EQ(documents.open(root / "." / "same.txt"), first);
    EXPECT_EQ(documents.documents().size(), 1u);

    const fs::path binary = file("image.bin", std::string("\xff\xfe\x00\x01", 4));
    EXPECT_EQ(documents.open(binary), nullptr);
    EXPECT_EQ(alerts, std::vector<QString>{u"“image.bin” could not be opened: it is not UTF-8 text."_s});
    EXPECT_EQ(documents.documents().size(), 1u);
}

TEST_F(NativeDocumentTest, AsksBeforeClosingUnsavedEdits)
{
    const fs::path path = file("ask.txt", "x");
    NativeDocument *document = documents.open(path);
    document->show();
    testing::keyClicks(document->textView(), u"y"_s);
    answer = NativeDocument::CloseAnswer::cancel;
    EXPECT_FALSE(document->close());
    EXPECT_EQ(documents.documents().size(), 1u);

    // Closing while a reaction waits cancels it.
    change([&] { std::ofstream(path, std::ios::app) << "z"; });
    answer = NativeDocument::CloseAnswer::discard;
    EXPECT_TRUE(document->close());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(contents(path), "xz");
}

} // namespace
} // namespace quorl
