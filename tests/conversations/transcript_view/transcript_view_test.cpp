#include "conversations/transcript_renderer.h"
#include "conversations/transcript_text_blocks.h"
#include "conversations/views/transcript_action_button.h"
#include "conversations/views/transcript_clipboard.h"
#include "conversations/views/transcript_navigation.h"
#include "conversations/views/transcript_text_view.h"
#include "conversations/views/transcript_view.h"
#include "conversations/views/transcript_viewport.h"
#include "core/quorl_error.h"
#include "platform/colour_scheme.h"
#include "platform/file_reveal.h"
#include "platform/quorl_theme.h"
#include "platform/views/text_find_bar.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <gtest/gtest.h>

#include <chrono>

namespace quorl {
namespace {

using namespace std::chrono_literals;

void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

TranscriptEntry made(std::string id, std::string role, std::string text)
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.role = std::move(role);
    entry.text = std::move(text);
    return entry;
}

TranscriptEntry toolCall(std::string id, const char *command)
{
    TranscriptEntry entry = made(id, "Tool", "");
    entry.tool = TranscriptTool{"Bash", JSONValue::makeObject({{"command", command}}), {}, id};
    return entry;
}

TranscriptEntries conversation(int count)
{
    TranscriptEntries entries;
    for (int index = 0; index < count; ++index)
        entries.push_back(index % 2 == 0 ? made("m" + std::to_string(index), "You",
                                                "Question number " + std::to_string(index) + " about the basket.")
                                         : made("m" + std::to_string(index), "Assistant",
                                                "Answer number " + std::to_string(index)
                                                    + ": the basket keeps its items across sessions, and the "
                                                      "address form is asked for once."));
    return entries;
}

class RecordingReveal final : public FileReveal {
public:
    std::vector<QUrl> revealed;
    void reveal(const QUrl &file) override { revealed.push_back(file); }
};

// A shown transcript view over fixture entries whose renderings are counted.
struct Pane {
    testing::ManualClock clock;
    TranscriptViewport viewport;
    std::vector<QUrl> web;
    std::vector<QUrl> mail;
    std::shared_ptr<RecordingReveal> reveal = std::make_shared<RecordingReveal>();
    std::unique_ptr<TranscriptView> view;
    int renders = 0;
    TranscriptViewInput input;

    explicit Pane(TranscriptEntries entries, std::vector<std::filesystem::path> archiveRoots = {},
                  bool documentMode = false)
    {
        TranscriptLinkActions links;
        links.openWeb = [this](const QUrl &link) { web.push_back(link); };
        links.openMail = [this](const QUrl &link) { mail.push_back(link); };
        links.openWithMenu = [](const QUrl &, QWidget *parent) {
            auto *menu = new QMenu(parent);
            menu->addAction(QStringLiteral("Firefox"));
            return menu;
        };
        links.reveal = reveal;
        links.archiveRoots = std::move(archiveRoots);
        view = std::make_unique<TranscriptView>(viewport, std::move(links), clock, documentMode);
        view->setRendering([this](const TranscriptRenderer &renderer, QTextDocument &into,
                                  const TranscriptEntry &entry, bool expanded) {
            ++renders;
            if (renderer.documentMode())
                renderer.renderDocument(into, entry.text);
            else
                renderer.render(into, entry, expanded);
        });
        view->resize(900, 500);
        view->show();
        input.assistantName = QStringLiteral("Claude");
        input.entries = std::move(entries);
        update();
        settle();
    }

    void update()
    {
        view->update(input);
    }
    TranscriptTextView &text() const { return view->textView(); }
    QScrollBar &bar() const { return *text().verticalScrollBar(); }
    int find(const QString &words) const
    {
        const QTextCursor found = text().document()->find(words);
        EXPECT_FALSE(found.isNull()) << words.toStdString();
        return found.selectionStart();
    }
    void select(const QString &words) const
    {
        QTextCursor found = text().document()->find(words);
        text().setTextCursor(found);
    }
    QPoint pointOf(int index) const
    {
        QTextCursor at(text().document());
        at.setPosition(index);
        return text().cursorRect(at).center() + QPoint(2, 0);
    }
};

TEST(TranscriptView, AppendingRendersOnlyTheNewEntryAndKeepsSelectionAndPlace)
{
    Pane pane(conversation(30));
    EXPECT_EQ(pane.renders, 30);
    EXPECT_EQ(pane.text().records().size(), 30u);
    EXPECT_EQ(pane.text().records().back().location + pane.text().records().back().length,
              pane.text().document()->characterCount() - 1);

    pane.text().asPerson([&] { pane.bar().setValue(300); });
    EXPECT_FALSE(pane.text().pinnedToTail);
    pane.select(QStringLiteral("Answer number 3:"));
    const QTextCursor before = pane.text().textCursor();

    pane.renders = 0;
    pane.input.entries.push_back(made("new", "Assistant", "A fresh reply at the end."));
    pane.update();
    EXPECT_EQ(pane.renders, 1);
    EXPECT_EQ(pane.text().textCursor().selectionStart(), before.selectionStart());
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("Answer number 3:"));
    EXPECT_EQ(pane.bar().value(), 300);
    EXPECT_NE(pane.find(QStringLiteral("A fresh reply")), -1);
}

TEST(TranscriptView, TheReadOnlyTextDrawsNoCaret)
{
    Pane pane(conversation(2));
    pane.text().setFocus();
    // Qt keeps the caret's width on the layout of the document shown, which
    // is the view's own.
    EXPECT_EQ(pane.text().cursorWidth(), 0);
}

TEST(TranscriptView, AGrowingReplyKeepsAFollowingViewAtTheEnd)
{
    Pane pane(conversation(20));
    ASSERT_GT(pane.bar().maximum(), 0);
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    pane.input.entries.push_back(made("reply", "Assistant", "Streaming"));
    pane.update();
    for (int step = 0; step < 12; ++step) {
        pane.renders = 0;
        pane.input.entries.back().text += "\n\nAnother paragraph of the reply, long enough to wrap around the line.";
        pane.update();
        EXPECT_EQ(pane.renders, 1);
        EXPECT_EQ(pane.bar().value(), pane.bar().maximum()) << step;
    }
    EXPECT_TRUE(pane.text().pinnedToTail);
}

TEST(TranscriptView, RestylesKeepTheSelectionAndTheLinesInView)
{
    QTemporaryDir roots;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 200));
    ASSERT_TRUE(picture.save(roots.filePath(QStringLiteral("pic.png"))));
    TranscriptEntries entries = conversation(12);
    entries.insert(entries.begin() + 2, toolCall("t1", "npm test"));
    entries.insert(entries.begin() + 3, toolCall("t2", "npm run lint"));
    entries.push_back(made("pic", "Assistant", "The chart: ![chart](pic.png) as drawn."));
    const TranscriptEntries more = conversation(30);
    entries.insert(entries.end(), more.begin() + 12, more.end());
    Pane pane(entries);

    // Opening the group above the reading place keeps that line where it is.
    pane.text().asPerson([&] { pane.bar().setValue(900); });
    const auto before = pane.text().readingAnchor();
    ASSERT_TRUE(before);
    const QChar first = pane.text().document()->characterAt(before->character);
    const int opened = pane.renders;
    pane.text().toggleDisclosure(pane.text().records()[2].entry.id);
    EXPECT_EQ(pane.renders - opened, int(pane.text().records().size()) - 2);
    const auto after = pane.text().readingAnchor();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->offset, before->offset, 1);
    EXPECT_EQ(pane.text().document()->characterAt(after->character), first);
    EXPECT_GT(after->character, before->character);
    EXPECT_FALSE(pane.text().pinnedToTail);

    // A finished image load renders every entry again; the selection keeps
    // its characters.
    pane.select(QStringLiteral("Answer number 5:"));
    pane.input.imageRoots = {roots.path().toStdString()};
    pane.renders = 0;
    pane.update();
    ASSERT_TRUE(testing::waitUntil([&] { return pane.renders >= 2 * int(pane.text().records().size()); }));
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("Answer number 5:"));
}

TEST(TranscriptView, AnEqualUpdateEditsNothing)
{
    Pane pane(conversation(6));
    int edits = 0;
    QObject::connect(pane.text().document(), &QTextDocument::contentsChange, [&] { ++edits; });
    pane.renders = 0;
    pane.update();
    EXPECT_EQ(pane.renders, 0);
    EXPECT_EQ(edits, 0);
}

TEST(TranscriptView, UpdatesWaitWhileTheMouseIsDownAndTheLastOneApplies)
{
    Pane pane(conversation(4));
    QWidget *surface = pane.text().viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 40));
    pane.renders = 0;
    pane.input.entries.push_back(made("first", "Assistant", "First held reply."));
    pane.update();
    pane.input.entries.back().text = "Second held reply.";
    pane.update();
    EXPECT_EQ(pane.renders, 0);
    EXPECT_TRUE(pane.text().document()->find(QStringLiteral("held reply")).isNull());

    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(200, 40));
    EXPECT_EQ(pane.renders, 1);
    EXPECT_TRUE(pane.text().document()->find(QStringLiteral("First held")).isNull());
    EXPECT_FALSE(pane.text().document()->find(QStringLiteral("Second held reply.")).isNull());
}

TEST(TranscriptView, FindRevealsHiddenActivityAndClosingTheBarEndsTheSearch)
{
    TranscriptEntries entries{made("m0", "You", "Run the tests please."), toolCall("t1", "npm test -- basket"),
                              toolCall("t2", "npm run lint"), made("m1", "Assistant", "All tests pass.")};
    Pane pane(entries);
    const QString hidden = QStringLiteral("npm run lint");
    const bool shownBefore = !pane.text().document()->find(hidden).isNull();
    pane.viewport.expandedActivity["t2"] = false;
    pane.viewport.expandedActivity["m1"] = true;

    pane.viewport.find();
    EXPECT_TRUE(pane.viewport.searching);
    EXPECT_TRUE(pane.view->findBar().isOpen());
    // The closing is forgotten, the opening kept.
    EXPECT_FALSE(pane.viewport.expandedActivity.contains("t2"));
    EXPECT_TRUE(pane.viewport.expandedActivity.at("m1"));
    EXPECT_FALSE(pane.text().document()->find(hidden).isNull());
    EXPECT_FALSE(pane.text().document()->find(QStringLiteral("basket")).isNull());

    pane.view->findBar().field().setText(QStringLiteral("lint"));
    EXPECT_TRUE(pane.view->findBar().findNext());
    EXPECT_EQ(pane.text().textCursor().selectedText(), QStringLiteral("lint"));

    // A second find keeps what the search state holds.
    pane.viewport.expandedActivity["t1"] = false;
    pane.viewport.find();
    EXPECT_TRUE(pane.viewport.expandedActivity.contains("t1"));

    pane.view->findBar().close();
    EXPECT_FALSE(pane.viewport.searching);
    EXPECT_EQ(!pane.text().document()->find(hidden).isNull(), shownBefore);
}

TEST(TranscriptView, JumpToLatestReplacesTheSelectionAndFollowsAgain)
{
    Pane pane(conversation(30));
    pane.text().asPerson([&] { pane.bar().setValue(0); });
    pane.select(QStringLiteral("Question number 0"));
    settle();
    EXPECT_FALSE(pane.text().pinnedToTail);
    EXPECT_TRUE(pane.viewport.canJumpToLatest());

    TranscriptNavigation latest(pane.viewport);
    EXPECT_FALSE(latest.isHidden());
    latest.click();
    EXPECT_TRUE(pane.text().pinnedToTail);
    EXPECT_FALSE(pane.text().textCursor().hasSelection());
    EXPECT_EQ(pane.text().textCursor().position(), pane.text().document()->characterCount() - 1);
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
    EXPECT_FALSE(pane.viewport.canJumpToLatest());
    EXPECT_TRUE(latest.isHidden());

    pane.input.entries.push_back(made("later", "Assistant", "Later reply."));
    pane.update();
    EXPECT_EQ(pane.bar().value(), pane.bar().maximum());
}

TEST(TranscriptView, TheTailStateIsPublishedOneTurnLater)
{
    Pane pane(conversation(30));
    EXPECT_FALSE(pane.viewport.canJumpToLatest());
    pane.text().asPerson([&] { pane.bar().setValue(0); });
    EXPECT_FALSE(pane.viewport.canJumpToLatest());
    settle();
    EXPECT_TRUE(pane.viewport.canJumpToLatest());
    // A view scrolled by the person does not snap back when the text grows.
    pane.input.entries.push_back(made("later", "Assistant", "Later reply."));
    pane.update();
    EXPECT_EQ(pane.bar().value(), 0);
}

TEST(TranscriptView, ASurfaceOutsideAWindowLeavesTheShownOne)
{
    Pane pane(conversation(2));
    EXPECT_EQ(pane.viewport.surface, pane.view.get());
    testing::ManualClock clock;
    TranscriptView hidden(pane.viewport, {}, clock);
    hidden.update(pane.input);
    EXPECT_EQ(pane.viewport.surface, pane.view.get());
    pane.view.reset();
    EXPECT_EQ(pane.viewport.surface, nullptr);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The "Archive unavailable" alert over the pane's window, once it shows.
QMessageBox *awaitAlert(const TranscriptView &view)
{
    QMessageBox *alert = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] {
        alert = view.window()->findChild<QMessageBox *>();
        return alert != nullptr;
    }));
    return alert;
}

TEST(TranscriptView, LinkClicksReachTheirHandlers)
{
    QTemporaryDir roots;
    const QString archived = roots.filePath(QStringLiteral("capture.png"));
    ASSERT_TRUE(writeFile(archived, "png"));
    TranscriptEntry archive = made("a1", "Assistant", "");
    archive.archive = TranscriptArchive{"image", archived.toStdString(), 3, 1};
    TranscriptEntry picture = made("p1", "You", "The sketch.");
    picture.attachments.push_back({"sketch", "sketch.png", "image/png", QByteArray("not an image"), std::nullopt});
    TranscriptEntries entries{
        made("m1", "Assistant",
             "See [secure](https://example.com/a), [plain](http://example.com/b) and [mail](mailto:ann@example.com)."),
        toolCall("t1", "npm test"), archive, picture};
    Pane pane(entries, {roots.path().toStdString()});

    const struct {
        const char *words;
        std::size_t web;
        std::size_t mail;
    } links[] = {{"secure", 1, 0}, {"plain", 2, 0}, {"mail", 2, 1}, {"local", 2, 1}, {"other", 2, 1}};
    // The renderer links only web and mail addresses; links of other
    // schemes reach the view from other text, and do nothing.
    QTextCursor end(pane.text().document());
    end.movePosition(QTextCursor::End);
    for (const char *other : {"local", "other"}) {
        QTextCharFormat linked;
        linked.setAnchor(true);
        linked.setAnchorHref(QString::fromLatin1(other) == QLatin1String("local") ? QStringLiteral("file:///etc/passwd")
                                                                                   : QStringLiteral("ftp://example.com/c"));
        end.insertText(QString::fromLatin1(other), linked);
        end.insertText(QStringLiteral(" "), QTextCharFormat());
    }
    for (const auto &link : links) {
        EXPECT_TRUE(pane.text().clickLink(pane.find(QString::fromLatin1(link.words)) + 1)) << link.words;
        EXPECT_EQ(pane.web.size(), link.web) << link.words;
        EXPECT_EQ(pane.mail.size(), link.mail) << link.words;
    }
    EXPECT_EQ(pane.web.front(), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_FALSE(pane.text().clickLink(pane.find(QStringLiteral("See")) + 1));
    pane.update();

    // A real click on the folded tool call's line opens it.
    ASSERT_TRUE(pane.viewport.expandedActivity.empty());
    QTest::mouseClick(pane.text().viewport(), Qt::LeftButton, {}, pane.pointOf(pane.find(QStringLiteral("npm test")) + 2));
    ASSERT_EQ(pane.viewport.expandedActivity.size(), 1u);
    EXPECT_TRUE(pane.viewport.expandedActivity.begin()->second);

    const int marker = pane.find(archived);
    pane.text().clickLink(marker + 1);
    ASSERT_TRUE(testing::waitUntil([&] { return !pane.reveal->revealed.empty(); }));
    EXPECT_EQ(pane.reveal->revealed.front(), QUrl::fromLocalFile(archived));

    QFile::remove(archived);
    pane.text().clickLink(pane.find(archived) + 1);
    QMessageBox *alert = awaitAlert(*pane.view);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Archive unavailable"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The saved archive could not be found at:\n") + archived);
    EXPECT_EQ(pane.reveal->revealed.size(), 1u);
    alert->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A mark is text anyone in the conversation can write: a file that is
    // there but outside the archive roots is not revealed either.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(outside, "notes"));
    TranscriptEntry stray = made("a2", "Assistant", "");
    stray.archive = TranscriptArchive{"text", outside.toStdString(), 5, 1};
    pane.input.entries.push_back(stray);
    pane.update();
    pane.text().clickLink(pane.find(outside) + 1);
    alert = awaitAlert(*pane.view);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The saved archive could not be found at:\n") + outside);
    EXPECT_EQ(pane.reveal->revealed.size(), 1u);
    alert->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    pane.text().clickLink(pane.find(QStringLiteral("sketch.png")) + 1);
    auto *sheet = pane.view->window()->findChild<QDialog *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("sketch.png"));
    EXPECT_EQ(sheet->size(), QSize(720, 560));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->close();
}

QStringList titles(const QMenu &menu)
{
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("—") : QString(action->text()).remove(QLatin1Char('&')));
    return shown;
}

TEST(TranscriptView, ContextMenuOffersTheMessageCodeLinkAndHistoryItems)
{
    TranscriptEntry reply = made("m1", "Assistant", "Run it:\n\n```bash\nnpm test\n```\n\nSee [notes](https://example.com).");
    reply.checkpoint = TranscriptCheckpoint{"m1", std::nullopt, TranscriptCheckpoint::Unit::message};
    Pane pane({reply});
    std::vector<std::pair<std::string, ConversationHistoryAction>> chosen;
    pane.input.historyAction = [&](const TranscriptEntry &entry, ConversationHistoryAction action) {
        chosen.emplace_back(entry.id, action);
    };
    pane.update();

    std::unique_ptr<QMenu> code(pane.text().contextMenuAt(pane.pointOf(pane.find(QStringLiteral("npm test")) + 1)));
    QStringList items = titles(*code);
    const qsizetype copyMessage = items.indexOf(QStringLiteral("Copy message as Markdown"));
    ASSERT_GE(copyMessage, 1);
    EXPECT_EQ(items[copyMessage - 1], QStringLiteral("—"));
    EXPECT_EQ(items.mid(copyMessage, 6),
              (QStringList{QStringLiteral("Copy message as Markdown"), QStringLiteral("Copy message as formatted text"), QStringLiteral("Copy code"), QStringLiteral("—"),
                           QStringLiteral("Fork through here…"), QStringLiteral("Roll back before here…")}));
    // Disabled until history actions are enabled.
    EXPECT_FALSE(code->actions().last()->isEnabled());
    code->actions()[copyMessage + 2]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("npm test"));

    pane.input.historyActionsEnabled = true;
    pane.update();
    std::unique_ptr<QMenu> link(pane.text().contextMenuAt(pane.pointOf(pane.find(QStringLiteral("notes")) + 1)));
    items = titles(*link);
    // Qt's menu has no "Open Link" and its own "Copy Link Location".
    EXPECT_EQ(items.mid(0, 2), (QStringList{QStringLiteral("Open With"), QStringLiteral("—")}));
    EXPECT_TRUE(items.contains(QStringLiteral("Copy Link Location")));
    EXPECT_FALSE(items.contains(QStringLiteral("Copy Link")));
    EXPECT_EQ(link->actions().first()->menu()->actions().first()->text(), QStringLiteral("Firefox"));
    EXPECT_FALSE(items.contains(QStringLiteral("Copy code")));
    link->actions().last()->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front(), std::pair(std::string("m1"), ConversationHistoryAction::rollback));

    Pane document({made("d", "Document", "Some text:\n\n```sh\nmake\n```\n")}, {}, true);
    std::unique_ptr<QMenu> inDocument(document.text().contextMenuAt(document.pointOf(document.find(QStringLiteral("make")) + 1)));
    items = titles(*inDocument);
    EXPECT_TRUE(items.contains(QStringLiteral("Copy code")));
    EXPECT_FALSE(items.contains(QStringLiteral("Copy message as Markdown")));
}

TranscriptActionButton *button(const Pane &pane, const std::string &key)
{
    const auto found = pane.text().buttons().find(key);
    return found == pane.text().buttons().end() ? nullptr : found->second;
}

TEST(TranscriptView, ControlsOfMessagesAndCodeBlocks)
{
    TranscriptEntry reply = made("m1", "Assistant", "Two blocks:\n\n```bash\nnpm test\n```\n\n```swift\nlet a = 1\n```\n");
    reply.checkpoint = TranscriptCheckpoint{"m1", std::nullopt, TranscriptCheckpoint::Unit::message};
    TranscriptEntries entries{made("p1", "You", "Please check."), reply, made("i1", "Interrupted", ""),
                              toolCall("t1", "ls")};
    Pane pane(entries);
    pane.viewport.expandedActivity["t1"] = true;
    pane.update();

    std::map<std::string, bool> expected{{"p1:markdown", true}, {"p1:formatted", true}, {"m1:markdown", true},
                                         {"m1:formatted", true}};
    std::vector<std::string> keys;
    for (const auto &[key, control] : pane.text().buttons())
        keys.push_back(key);
    // Without a runCode action and a historyAction there is no Run nor history.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string &key) { return key.ends_with(":run"); }), 0);
    EXPECT_EQ(button(pane, "m1:history"), nullptr);
    for (const auto &[key, present] : expected)
        EXPECT_NE(button(pane, key), nullptr) << key;
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string &key) { return key.starts_with("i1"); }), 0);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string &key) { return key.starts_with("t1:") && !key.starts_with("t1:code"); }), 0);
    const auto codeKeys = std::count_if(keys.begin(), keys.end(),
                                        [](const std::string &key) { return key.starts_with("m1:code:"); });
    EXPECT_EQ(codeKeys, 2);

    std::vector<std::string> ran;
    pane.input.runCode = [&](const std::string &command) { ran.push_back(command); };
    pane.input.historyAction = [](const TranscriptEntry &, ConversationHistoryAction) {};
    pane.update();
    std::vector<std::string> runs;
    for (const auto &[key, control] : pane.text().buttons())
        if (key.ends_with(":run"))
            runs.push_back(key);
    ASSERT_EQ(runs.size(), 1u);
    TranscriptActionButton *run = button(pane, runs.front());
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    EXPECT_EQ(run->size(), QSize(56, 22));
    EXPECT_DOUBLE_EQ(run->opacity(), 1);
    run->click();
    EXPECT_EQ(ran, std::vector<std::string>{"npm test"});

    // The column: left of the person's bubble, right of the agent's card,
    // three buttons 26 apart with history.
    const QRectF personBox = *pane.text().entryBox(pane.text().records()[0]);
    const QRectF replyBox = *pane.text().entryBox(pane.text().records()[1]);
    const int scroll = pane.bar().value();
    EXPECT_EQ(button(pane, "p1:markdown")->x(), int(personBox.left() - 34));
    EXPECT_EQ(button(pane, "m1:markdown")->x(), int(replyBox.right() + 6));
    EXPECT_EQ(button(pane, "m1:history")->y() - button(pane, "m1:markdown")->y(), 52);
    EXPECT_EQ(button(pane, "m1:formatted")->y() - button(pane, "m1:markdown")->y(), 26);
    EXPECT_GE(button(pane, "m1:markdown")->y() + scroll, int(replyBox.top()));

    // Hover shows one message's column; leaving hides it, not a focused one.
    EXPECT_DOUBLE_EQ(button(pane, "m1:markdown")->opacity(), 0);
    QTest::mouseMove(pane.text().viewport(), pane.pointOf(pane.find(QStringLiteral("Two blocks"))));
    EXPECT_EQ(pane.text().hoveredEntry(), std::optional<std::string>("m1"));
    EXPECT_DOUBLE_EQ(button(pane, "m1:markdown")->opacity(), 1);
    EXPECT_DOUBLE_EQ(button(pane, "p1:markdown")->opacity(), 0);
    button(pane, "p1:formatted")->setFocus();
    pane.text().setHoveredEntry(std::nullopt);
    EXPECT_DOUBLE_EQ(button(pane, "m1:markdown")->opacity(), 0);
    EXPECT_DOUBLE_EQ(button(pane, "p1:formatted")->opacity(), 1);
    pane.text().setFocus();
    EXPECT_DOUBLE_EQ(button(pane, "p1:formatted")->opacity(), 1);
    settle();
    EXPECT_DOUBLE_EQ(button(pane, "p1:formatted")->opacity(), 0);

    std::unique_ptr<QMenu> history(pane.text().historyMenu(pane.text().records()[1].entry, nullptr));
    EXPECT_EQ(titles(*history), (QStringList{QStringLiteral("Fork through here…"), QStringLiteral("Roll back before here…")}));
    EXPECT_FALSE(history->actions().first()->isEnabled());
}

TEST(TranscriptView, BlockRectsGiveTheMessagesBoxOrTheCodeBlockInsideIt)
{
    Pane pane({made("m1", "Assistant", "The fix:\n\n```bash\nnpm test\n```\n"), made("p2", "You", "Thanks.")});
    const TranscriptTextView &text = pane.text();
    const int code = pane.find(QStringLiteral("npm test"));
    const std::optional<QRectF> outer = text.blockRect(code, true);
    const std::optional<QRectF> inner = text.blockRect(code, false);
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(*outer, *text.entryBox(text.records()[0]));
    EXPECT_TRUE(outer->contains(*inner));
    EXPECT_LT(inner->width(), outer->width());
    // Outside the code both forms give the message's box.
    EXPECT_EQ(text.blockRect(pane.find(QStringLiteral("The fix")), false), outer);
    // None at the end of the text, nor in the room below a message.
    EXPECT_FALSE(text.blockRect(text.document()->characterCount() - 1, true));
    // The paragraph of room below the first message, whose line feed the
    // next message's text starts with.
    const int below = text.records()[1].location;
    EXPECT_TRUE(boxesOf(text.document()->findBlock(below)).empty());
    EXPECT_FALSE(text.blockRect(below, true));
}

TEST(TranscriptView, CopiedShowsForOneAndAHalfSecondsOfTheClock)
{
    Pane pane({made("m1", "Assistant", "Copy **me** please.")});
    TranscriptActionButton *markdown = button(pane, "m1:markdown");
    ASSERT_NE(markdown, nullptr);
    markdown->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Copy **me** please."));
    EXPECT_EQ(markdown->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(markdown->accessibleDescription(), QStringLiteral("Copied"));
    EXPECT_DOUBLE_EQ(markdown->opacity(), 1);
    pane.clock.advance(1400ms);
    EXPECT_EQ(markdown->symbol(), QStringLiteral("checkmark"));
    pane.clock.advance(100ms);
    EXPECT_EQ(markdown->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_TRUE(markdown->accessibleDescription().isEmpty());

    // A failed formatted copy beeps, leaves the clipboard and shows nothing.
    pane.text().formattedConversion = [](const QTextDocumentFragment &) -> QString {
        throw QuorlError("The message could not be converted to formatted text.");
    };
    QApplication::clipboard()->setText(QStringLiteral("before"));
    TranscriptActionButton *formatted = button(pane, "m1:formatted");
    formatted->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(formatted->symbol(), QStringLiteral("text.badge.checkmark"));
}

// The paragraph of a pasted document that holds a text, or an invalid one.
QTextBlock paragraphWith(const QTextDocument &pasted, const QString &text)
{
    for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    ADD_FAILURE() << "No paragraph holds " << text.toStdString();
    return {};
}

TEST(TranscriptClipboard, FormattedCopyPutsHtmlBesideTheMarkdown)
{
    TranscriptEntry reply = made("m1", "You", "The **plan**:\n\n```swift\nlet total = 1\n```\n\nThen ship it.\n");
    TranscriptClipboard::copyFormatted(reply, *QApplication::clipboard());
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QString::fromStdString(reply.text));
    ASSERT_TRUE(copied->hasHtml());
    QTextDocument pasted;
    pasted.setHtml(copied->html());
    EXPECT_TRUE(pasted.toPlainText().contains(QStringLiteral("plan")));
    // The header and the message's box stay behind, and so do the indents
    // and margins the box gave the paragraphs.
    EXPECT_FALSE(pasted.toPlainText().contains(QStringLiteral("Assistant")));
    EXPECT_FALSE(pasted.toPlainText().contains(QStringLiteral("You")));
    // The paragraph after the code keeps the room above it: the message's
    // box took back only what it had added.
    EXPECT_GT(paragraphWith(pasted, QStringLiteral("ship")).blockFormat().topMargin(), 0);
    EXPECT_EQ(paragraphWith(pasted, QStringLiteral("plan")).blockFormat().leftMargin(), 0);
    EXPECT_EQ(paragraphWith(pasted, QStringLiteral("ship")).blockFormat().leftMargin(), 0);

    // The code keeps its own box: one frame with the code's colours around
    // its lines, whose indents hold the box's padding.
    const QTextBlock code = paragraphWith(pasted, QStringLiteral("let total = 1"));
    ASSERT_EQ(pasted.rootFrame()->childFrames().size(), 1);
    const QTextFrame *frame = pasted.rootFrame()->childFrames().front();
    EXPECT_EQ(QTextCursor(code).currentFrame(), frame);
    EXPECT_NE(QTextCursor(paragraphWith(pasted, QStringLiteral("ship"))).currentFrame(), frame);
    const QTextFrameFormat box = frame->frameFormat();
    EXPECT_EQ(box.background().color(), QuorlTheme::code.in(ColourScheme::light));
    EXPECT_GT(box.border(), 0);
    EXPECT_EQ(box.leftMargin(), 0);
    EXPECT_EQ(code.blockFormat().leftMargin(), 12);

    QApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_THROW(TranscriptClipboard::copyFormatted(reply, *QApplication::clipboard(),
                                                    [](const QTextDocumentFragment &) -> QString {
                                                        throw QuorlError("The message could not be converted.");
                                                    }),
                 QuorlError);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(TranscriptClipboard, FormattedCopyKeepsACodeBlockThatOpensTheMessage)
{
    const TranscriptEntry reply = made("m1", "Assistant", "```bash\nmake test\n```\n");
    TranscriptClipboard::copyFormatted(reply, *QApplication::clipboard());
    QTextDocument pasted;
    pasted.setHtml(QApplication::clipboard()->mimeData()->html());
    ASSERT_EQ(pasted.rootFrame()->childFrames().size(), 1);
    const QTextFrame *frame = pasted.rootFrame()->childFrames().front();
    EXPECT_EQ(QTextCursor(paragraphWith(pasted, QStringLiteral("BASH"))).currentFrame(), frame);
    EXPECT_EQ(QTextCursor(paragraphWith(pasted, QStringLiteral("make test"))).currentFrame(), frame);
    // The box's top padding stays above its first line.
    EXPECT_GE(paragraphWith(pasted, QStringLiteral("BASH")).blockFormat().topMargin(), 12);
}

} // namespace
} // namespace quorl
