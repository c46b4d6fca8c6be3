#include "transcript_pane.h"

#include "conversations/views/transcript/transcript_text_view.h"
#include "support/wait_until.h"
#include "support/user_input.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace transcript_test;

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
    testing::mouseClick(pane.text().viewport(), Qt::LeftButton, {}, pane.pointOf(pane.find(QStringLiteral("npm test")) + 2));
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

} // namespace
} // namespace quorl
