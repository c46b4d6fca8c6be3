#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "platform/views/scene_registry.h"
#include "platform/watching/inotify_file_watching.h"
#include "shell/documents/document_file.h"
#include "shell/documents/native_documents.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/text/long_lines.h"

#include <QPointer>
#include <QThreadPool>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::runTask;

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

    // Shows the window and types `typed` at the end of its text, as a
    // person does.
    static void typeAtTheEnd(NativeDocument &document, const QString &typed)
    {
        document.show();
        document.textView()->moveCursor(QTextCursor::End);
        testing::keyClicks(document.textView(), typed);
    }

    // A window of a new file holding "draft", with " mine" typed after it.
    NativeDocument *editedDraft(const std::string &name)
    {
        NativeDocument *document = testing::runTask(documents.open(file(name, "draft")));
        if (document)
            typeAtTheEnd(*document, u" mine"_s);
        return document;
    }

    // Moves the clock past the reaction's delay and waits for the read of
    // the file it started to end.
    void react(NativeDocument *document, std::chrono::milliseconds by = 150ms)
    {
        clock.advance(by);
        ASSERT_TRUE(testing::waitUntil([document] { return !document->readingDisk(); }));
    }
};

TEST_F(NativeDocumentTest, ReloadsACleanDocumentAfterTheLastEvent)
{
    const fs::path path = file("notes.txt", "one\ntwo\n");
    NativeDocument *document = runTask(documents.open(path));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->windowTitle(), u"notes.txt[*]"_s);
    EXPECT_EQ(document->size(), QSize(760, 640));
    QTextCursor selection = document->textView()->textCursor();
    selection.setPosition(0);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    document->textView()->setTextCursor(selection);

    change([&] { std::ofstream(path, std::ios::app) << "three\n"; });
    react(document, 149ms);
    EXPECT_EQ(textOf(document), u"one\ntwo\n"_s);
    react(document, 1ms);
    EXPECT_EQ(textOf(document), u"one\ntwo\nthree\n"_s);
    EXPECT_FALSE(document->textView()->document()->isUndoAvailable());
    EXPECT_EQ(document->textView()->textCursor().selectedText(), u"one"_s);
    EXPECT_EQ(document->stateLine(), u""_s);
}

TEST_F(NativeDocumentTest, RefusesAPlainSaveOverChangedBytesButSavesElsewhere)
{
    const fs::path path = file("plan.md", "draft");
    NativeDocument *document = runTask(documents.open(path));
    typeAtTheEnd(*document, u" mine"_s);
    ASSERT_TRUE(document->isEdited());
    EXPECT_EQ(documents.editedDocuments(), std::vector<NativeDocument *>{document});

    change([&] { std::ofstream(path, std::ios::trunc) << "theirs"; });
    react(document);
    EXPECT_EQ(document->stateLine(), u"Changed on disk — review before saving"_s);
    EXPECT_EQ(textOf(document), u"draft mine"_s);
    try {
        runTask(document->save());
        ADD_FAILURE() << "saved over the newer file";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(),
                  "The file changed on disk. Revert to the saved version, or save your edits to a different file.");
    }
    EXPECT_EQ(contents(path), "theirs");
    EXPECT_TRUE(document->isEdited());

    const fs::path copy = root / "plan copy.md";
    runTask(document->saveAs(copy));
    EXPECT_EQ(contents(copy), "draft mine");
    EXPECT_EQ(document->file(), copy);
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(runTask(documents.open(copy)), document);

    // The window now follows the new file.
    change([&] { std::ofstream(copy, std::ios::app) << "!"; });
    react(document);
    EXPECT_EQ(textOf(document), u"draft mine!"_s);
    EXPECT_EQ(document->stateLine(), u""_s);
}

// A file that could not be read again was taken as unchanged, and Save
// wrote the window's text over it: a log grown to 3 MB became ten bytes.
TEST_F(NativeDocumentTest, AFileThatCannotBeReadAgainIsNeverSavedOver)
{
    const std::string grown(std::size_t(DocumentFile::shownLimit) + 1'000'000, 'x');
    const struct {
        const char *name;
        std::function<void(const fs::path &)> change;
        std::function<bool(const fs::path &)> kept;
    } cases[] = {
        {"grown past what a window shows", [&grown](const fs::path &path) { std::ofstream(path) << grown; },
         [&grown](const fs::path &path) { return contents(path) == grown; }},
        {"gone", [](const fs::path &path) { fs::remove(path); }, [](const fs::path &path) { return !fs::exists(path); }},
        {"a folder now",
         [](const fs::path &path) {
             fs::remove(path);
             fs::create_directory(path);
         },
         [](const fs::path &path) { return fs::is_directory(path); }},
        {"a pipe now",
         [](const fs::path &path) {
             fs::remove(path);
             ::mkfifo(path.c_str(), 0600);
         },
         [](const fs::path &path) { return fs::is_fifo(path); }},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NativeDocument *document = editedDraft("notes-" + std::to_string(++index) + ".txt");
        ASSERT_TRUE(document);
        const fs::path path = document->file();
        c.change(path);
        try {
            runTask(document->save());
            ADD_FAILURE() << "saved over a file it could not read";
        } catch (const QuorlError &error) {
            EXPECT_TRUE(error.message().ends_with(
                "Saving could write over what it holds now; choose Save As… to keep your edits in a different file."))
                << error.message();
        }
        EXPECT_TRUE(c.kept(path));
        EXPECT_TRUE(document->isEdited());
        answer = NativeDocument::CloseAnswer::discard;
        document->close();
    }
}

TEST_F(NativeDocumentTest, SaysWhenTheFileIsGoneAndReloadsWhenItReturns)
{
    const fs::path path = file("log.txt", "first");
    NativeDocument *document = runTask(documents.open(path));
    change([&] { fs::remove(path); });
    react(document);
    EXPECT_TRUE(document->stateLine().startsWith(u"File unavailable: "_s)) << document->stateLine().toStdString();
    EXPECT_EQ(textOf(document), u"first"_s);

    change([&] { std::ofstream(path) << "second"; });
    react(document);
    EXPECT_EQ(textOf(document), u"second"_s);
    EXPECT_EQ(document->stateLine(), u""_s);
}

TEST_F(NativeDocumentTest, FoldsABurstOfWritesIntoOneReaction)
{
    const fs::path path = file("burst.txt", "");
    NativeDocument *document = runTask(documents.open(path));
    for (int write = 0; write < 10; ++write) {
        change([&] { std::ofstream(path, std::ios::app) << write; });
        clock.advance(10ms);
        EXPECT_EQ(textOf(document), u""_s) << write;
    }
    react(document);
    EXPECT_EQ(textOf(document), u"0123456789"_s);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(NativeDocumentTest, ItsOwnSaveCausesNoReaction)
{
    const fs::path path = file("own.txt", "a\r\nb\r\n");
    NativeDocument *document = runTask(documents.open(path));
    typeAtTheEnd(*document, u"c"_s);
    runTask(document->save());
    QCoreApplication::processEvents();
    react(document);
    EXPECT_EQ(contents(path), "a\r\nb\r\nc");
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(document->stateLine(), u""_s);
    // No reload ran: the typing can still be undone.
    EXPECT_TRUE(document->textView()->document()->isUndoAvailable());
}

TEST_F(NativeDocumentTest, FollowsAFileReplacedByRename)
{
    const fs::path path = file("config.json", "{}");
    NativeDocument *document = runTask(documents.open(path));
    change([&] {
        std::ofstream(root / ".config.json.tmp") << "{\"a\": 1}";
        fs::rename(root / ".config.json.tmp", path);
    });
    react(document);
    EXPECT_EQ(textOf(document), u"{\"a\": 1}"_s);
    change([&] { std::ofstream(path, std::ios::app) << "\n"; });
    react(document);
    EXPECT_EQ(textOf(document), u"{\"a\": 1}\n"_s);
}

TEST_F(NativeDocumentTest, OpensEachFileOnceAndOnlyUtf8)
{
    const fs::path path = file("same.txt", "x");
    NativeDocument *first = runTask(documents.open(path));
    EXPECT_EQ(runTask(documents.open(root / "." / "same.txt")), first);
    EXPECT_EQ(documents.documents().size(), 1u);

    const fs::path binary = file("image.bin", std::string("\xff\xfe\x00\x01", 4));
    EXPECT_EQ(runTask(documents.open(binary)), nullptr);
    EXPECT_EQ(alerts, std::vector<QString>{u"“image.bin” could not be opened: it is not UTF-8 text."_s});
    EXPECT_EQ(documents.documents().size(), 1u);
}

// A save wrote the text as the view gives it to a reader, with every
// no-break space made a space and every line separator a line end, so an
// edit of one word changed characters all through the file.
TEST_F(NativeDocumentTest, ASaveKeepsTheCharactersThePersonDidNotTouch)
{
    const std::string kept = "Prix\u00a0: 12\u00a0\u20ac\n\"first\u2028second\"\nend";
    const fs::path path = file("notes.md", kept);
    NativeDocument *document = runTask(documents.open(path));
    ASSERT_TRUE(document);
    typeAtTheEnd(*document, u"!"_s);
    runTask(document->save());
    EXPECT_EQ(contents(path), "Prix\u00a0: 12\u00a0\u20ac\n\"first\u2028second\"\nend!");
    EXPECT_FALSE(document->isEdited());
}

TEST_F(NativeDocumentTest, OpensOnlyRegularFilesAndInAProjectNoLinkLeadingOutOfIt)
{
    const fs::path project = root / "shop";
    fs::create_directories(project);
    const fs::path secret = file("credentials", "aws_secret_access_key = hidden");
    fs::create_symlink(secret, project / "secret.md");
    fs::create_symlink("/dev/zero", project / "zero.log");
    ASSERT_EQ(::mkfifo((project / "pipe.log").c_str(), 0600), 0);
    fs::create_directories(project / "docs");
    std::ofstream(project / "docs/real.md") << "inside";
    fs::create_symlink(project / "docs/real.md", project / "alias.md");
    struct Case {
        fs::path file;
        std::optional<fs::path> project;
        QString alert;
    };
    const Case cases[] = {
        {project / "secret.md", project, u"“secret.md” leads outside the project, so it was not opened."_s},
        {project / "zero.log", std::nullopt,
         u"“zero.log” is not a regular file (a folder, a pipe or a device), so it was not opened."_s},
        {project / "pipe.log", project,
         u"“pipe.log” is not a regular file (a folder, a pipe or a device), so it was not opened."_s},
        {project / "docs", project,
         u"“docs” is not a regular file (a folder, a pipe or a device), so it was not opened."_s},
        // Gone since it was listed, which read as a file outside.
        {project / "gone.md", project, u"“gone.md” is missing, so it was not opened."_s},
    };
    for (const Case &example : cases) {
        alerts.clear();
        EXPECT_EQ(runTask(documents.open(example.file, example.project)), nullptr) << example.file;
        EXPECT_EQ(alerts, std::vector<QString>{example.alert}) << example.file;
    }
    EXPECT_TRUE(documents.documents().empty());
    NativeDocument *alias = runTask(documents.open(project / "alias.md", project));
    ASSERT_TRUE(alias);
    EXPECT_EQ(textOf(alias), u"inside"_s);

    // A name that is not UTF-8 is opened by its bytes, as a page lists it.
    const fs::path odd = project / std::string("bad-\xff-name.txt");
    std::ofstream(odd) << "odd";
    documents.openInProject(odd, project);
    ASSERT_TRUE(testing::waitUntil([&] { return documents.documents().size() == 2; })) << alerts.size();
    EXPECT_EQ(documents.documents().back()->file(), odd);
    EXPECT_EQ(textOf(documents.documents().back()), u"odd"_s);
}

// A name that is not UTF-8 is saved under its own bytes: made into text on
// the way, the bytes became two replacement characters, and the save made
// a second file of that name beside the one the window showed.
TEST_F(NativeDocumentTest, SavesAFileWhoseNameIsNotUtf8UnderItsOwnName)
{
    const fs::path folder = root / "odd";
    fs::create_directories(folder);
    const fs::path odd = folder / std::string("bad\xff\xfename.txt");
    std::ofstream(odd, std::ios::binary) << "bad\n";
    NativeDocument *document = runTask(documents.open(odd, root));
    ASSERT_TRUE(document);
    typeAtTheEnd(*document, u"saved"_s);
    runTask(document->save());
    EXPECT_EQ(contents(odd), "bad\nsaved");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_FALSE(document->isEdited());

    const fs::path copy = folder / std::string("copy\xff.txt");
    runTask(document->saveAs(copy));
    EXPECT_EQ(contents(copy), "bad\nsaved");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(NativeDocumentTest, ALargeFileShowsItsBeginningReadOnlyAndIsNeverSaved)
{
    std::string lines;
    while (lines.size() < std::size_t(DocumentFile::shownLimit) + 100'000)
        lines += "a line of a long log, with ü in it\n";
    const fs::path path = file("big.log", lines);
    NativeDocument *document = runTask(documents.open(path));
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isShortened());
    EXPECT_TRUE(document->textView()->isReadOnly());
    const QString shown = textOf(document);
    EXPECT_TRUE(shown.endsWith(u"with ü in it\n"_s));
    EXPECT_LE(shown.toUtf8().size(), DocumentFile::shownLimit);
    EXPECT_EQ(document->stateLine(),
              DocumentFile::leftOutLine(std::int64_t(lines.size()) - std::int64_t(shown.toUtf8().size())));
    EXPECT_TRUE(document->stateLine().startsWith(u"Only the beginning of this file is shown, read-only; the rest ("_s));
    try {
        runTask(document->save());
        ADD_FAILURE() << "A shortened document was saved.";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Only the beginning of “big.log” is open, so it cannot be saved.");
    }
    EXPECT_EQ(contents(path), lines);
}

// A line of base64, `length` characters without a break opportunity.
std::string spacelessLine(std::size_t length)
{
    std::string line;
    while (line.size() < length)
        line += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0123456789";
    line.resize(length);
    return line;
}

// Word wrapping lays out a line without a break in time growing with the
// square of its length, at opening and at every keystroke after.
TEST_F(NativeDocumentTest, WrapsAnywhereOnlyWhenALineIsTooLongToWrapAtWords)
{
    const auto bound = std::size_t(longestWordWrappedLine);
    const struct {
        const char *name;
        std::string contents;
        QTextOption::WrapMode wrap;
    } cases[] = {
        {"one line past the bound", spacelessLine(bound + 1), QTextOption::WrapAnywhere},
        {"a long line among short ones, CR LF",
         "{\r\n" + spacelessLine(300'000) + "\r\n}\r\n", QTextOption::WrapAnywhere},
        {"a long last line after ü", "ü\n" + spacelessLine(bound + 1), QTextOption::WrapAnywhere},
        {"a line of exactly the bound", spacelessLine(bound) + "\n" + spacelessLine(bound),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"ordinary lines", "int main()\n{\n    return 0;\n}\n", QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    int index = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path path = file("case" + std::to_string(index++) + ".json", row.contents);
        NativeDocument *document = runTask(documents.open(path));
        ASSERT_TRUE(document);
        document->show();
        EXPECT_EQ(document->textView()->wordWrapMode(), row.wrap);
        EXPECT_EQ(document->textView()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QString expected = QString::fromStdString(row.contents);
        expected.replace(u"\r\n"_s, u"\n"_s);
        EXPECT_TRUE(textOf(document) == expected);
        runTask(document->save());
        EXPECT_EQ(contents(path), row.contents);
    }
}

TEST_F(NativeDocumentTest, TheWrapFollowsTheLinesOfEachReload)
{
    const std::string longLine = spacelessLine(std::size_t(longestWordWrappedLine) * 4);
    const fs::path path = file("data.json", longLine);
    NativeDocument *document = runTask(documents.open(path));
    ASSERT_TRUE(document);
    document->show();
    EXPECT_EQ(document->textView()->wordWrapMode(), QTextOption::WrapAnywhere);

    change([&] { std::ofstream(path) << "{\n  \"short\": true\n}\n"; });
    react(document);
    EXPECT_EQ(textOf(document), u"{\n  \"short\": true\n}\n"_s);
    EXPECT_EQ(document->textView()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    change([&] { std::ofstream(path) << longLine; });
    react(document);
    EXPECT_TRUE(textOf(document) == QString::fromStdString(longLine));
    EXPECT_EQ(document->textView()->wordWrapMode(), QTextOption::WrapAnywhere);

    // Reverting brings the file's lines back, and their wrap with them.
    document->textView()->selectAll();
    testing::keyClicks(document->textView(), u"typed over"_s);
    EXPECT_EQ(document->textView()->wordWrapMode(), QTextOption::WrapAnywhere);
    runTask(document->revert());
    EXPECT_TRUE(textOf(document) == QString::fromStdString(longLine));
    EXPECT_EQ(document->textView()->wordWrapMode(), QTextOption::WrapAnywhere);
}

TEST_F(NativeDocumentTest, AsksBeforeClosingUnsavedEdits)
{
    const fs::path path = file("ask.txt", "x");
    NativeDocument *document = runTask(documents.open(path));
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

    // Saving on the way out writes off the window's thread, then closes.
    const fs::path kept = file("keep.txt", "x");
    // The window goes when it closes.
    QPointer<NativeDocument> saved = runTask(documents.open(kept));
    saved->show();
    testing::keyClicks(saved->textView(), u"y"_s);
    answer = NativeDocument::CloseAnswer::save;
    saved->close();
    ASSERT_TRUE(testing::waitUntil([&] { return !saved; }));
    EXPECT_EQ(contents(kept), "yx");
}

// The work a menu command or closing starts runs detached: there is no task
// of it to await.
QCoro::Task<void> startedDetached()
{
    co_return;
}

// The window goes while a save, a Save As, a revert, a look at the disk, a
// failed save's sentence or a save on closing still waits: each ends
// without reaching it, as the sanitizers would tell, tells nobody, and
// leaves the file as the wait left it.
// A save asked while another of the same window writes waits for it, then
// compares the disk with what that one wrote and writes the newest text.
// Here the shared pool runs one job at a time, so that the second save's
// look at the disk surely comes after the first one's write.
TEST_F(NativeDocumentTest, ASaveAskedWhileAnotherWritesWaitsForItAndWritesTheNewestText)
{
    NativeDocument *document = editedDraft("twice.md");
    ASSERT_TRUE(document);
    QThreadPool &pool = *QThreadPool::globalInstance();
    struct PoolOfOne {
        QThreadPool &pool;
        int threads = pool.maxThreadCount();
        ~PoolOfOne() { pool.setMaxThreadCount(threads); }
    } one{pool};
    pool.setMaxThreadCount(1);
    QCoro::Task<void> first = document->save();
    typeAtTheEnd(*document, u" more"_s);
    QCoro::Task<void> second = document->save();
    std::string failure;
    try {
        runTask(std::move(first));
        runTask(std::move(second));
    } catch (const QuorlError &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(contents(document->file()), "draft mine more");
    EXPECT_FALSE(document->isEdited());
}

TEST_F(NativeDocumentTest, AWindowGoneWhileItWaitsIsLeftAloneWhenTheWaitEnds)
{
    using Document = NativeDocument;
    const struct {
        const char *name;
        // Another program wrote the file before the wait began.
        bool changed;
        std::function<QCoro::Task<void>(Document &, const fs::path &)> start;
        // The file the wait wrote or left, beside the document's own.
        std::string suffix;
        std::string left;
    } cases[] = {
        {"save", false, [](Document &document, const fs::path &) { return document.save(); }, "", "draft mine"},
        {"Save As", false,
         [](Document &document, const fs::path &path) { return document.saveAs(path.string() + ".copy"); }, ".copy",
         "draft mine"},
        {"a save waiting for another", false,
         [](Document &document, const fs::path &) {
             document.saveShowingFailure();
             return document.save();
         },
         "", "draft mine"},
        {"revert", true, [](Document &document, const fs::path &) { return document.revert(); }, "", "theirs"},
        {"a look at the disk", true,
         [](Document &document, const fs::path &) {
             document.checkDisk();
             return startedDetached();
         },
         "", "theirs"},
        {"a failed save's sentence", true,
         [](Document &document, const fs::path &) {
             document.saveShowingFailure();
             return startedDetached();
         },
         "", "theirs"},
        {"a save on closing", false,
         [this](Document &document, const fs::path &) {
             answer = NativeDocument::CloseAnswer::save;
             document.close();
             return startedDetached();
         },
         "", "draft mine"},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NativeDocument *document = editedDraft("gone-" + std::to_string(++index) + ".txt");
        ASSERT_TRUE(document);
        const fs::path path = document->file();
        if (c.changed)
            std::ofstream(path, std::ios::trunc) << "theirs";
        QCoro::Task<void> waiting = c.start(*document, path);
        delete document;
        runTask(std::move(waiting));
        finishBackgroundWork(std::chrono::seconds(20));
        EXPECT_EQ(contents(path.string() + c.suffix), c.left);
    }
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(documents.documents().empty());
}

// The manager goes while the file it opens is read: the read ends without
// reaching it, as the sanitizers would tell, and opens no window.
TEST_F(NativeDocumentTest, AManagerGoneWhileItReadsAFileIsLeftAloneWhenTheReadEnds)
{
    SceneRegistry ownScenes;
    auto manager = std::make_unique<NativeDocuments>(ownScenes, services());
    QCoro::Task<NativeDocument *> opening = manager->open(file("late.txt", "late"));
    manager.reset();
    EXPECT_EQ(runTask(std::move(opening)), nullptr);
    EXPECT_TRUE(ownScenes.windows(NativeDocuments::sceneId).empty());
    EXPECT_TRUE(alerts.empty());
}

} // namespace
} // namespace quorl
