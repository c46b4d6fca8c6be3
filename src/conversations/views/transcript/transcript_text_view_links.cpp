#include "conversations/transcript/transcript_archive.h"
#include "conversations/transcript/transcript_marks.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "core/processes/serial_executor.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/plain_message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTextBlock>
#include <QVBoxLayout>

namespace quorl {
namespace {

// The format of the character at a position, not of the one before it.
QTextCharFormat formatAt(const QTextDocument &document, int index)
{
    QTextCursor at(const_cast<QTextDocument *>(&document));
    at.setPosition(index + 1);
    return at.charFormat();
}

std::optional<QUrl> webLink(const QString &href)
{
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        return url;
    return std::nullopt;
}

QAction *actionTitled(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions())
        if (QString(action->text()).remove(QLatin1Char('&')) == title)
            return action;
    return nullptr;
}

QAction *actionAfter(const QMenu &menu, QAction *action)
{
    const QList<QAction *> actions = menu.actions();
    const qsizetype index = actions.indexOf(action);
    return index >= 0 && index + 1 < actions.size() ? actions[index + 1] : nullptr;
}

QCoro::Task<void> revealWhenPresent(QPointer<TranscriptTextView> view, std::shared_ptr<SerialExecutor> disk,
                                    std::string path, std::vector<std::filesystem::path> roots)
{
    // The file system answers whether the payload is still there. Started
    // outside the co_await: the compiler destroys temporaries of an awaited
    // expression twice.
    QCoro::Task<std::optional<QUrl>> checking = disk->run<std::optional<QUrl>>(
        [path, roots = std::move(roots)] { return TranscriptArchive{"", path, 0, 0}.revealURL(roots); });
    const std::optional<QUrl> url = co_await std::move(checking);
    if (!view)
        co_return;
    if (url) {
        if (view->links.reveal)
            view->links.reveal->reveal(*url);
        co_return;
    }
    if (!view->isVisible())
        co_return;
    auto *alert = new PlainMessageBox(QMessageBox::Warning, QStringLiteral("Archive unavailable"),
                                      QStringLiteral("Archive unavailable"), QMessageBox::Ok, view->window());
    alert->setInformativeText(QStringLiteral("The saved archive could not be found at:\n")
                              + QString::fromStdString(path));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

} // namespace

SharedTranscriptEntry TranscriptTextView::entryAt(int index) const
{
    for (const Record &record : m_records)
        if (index >= record.location && index < record.location + record.length)
            return record.entry;
    return nullptr;
}

void TranscriptTextView::addLinkItems(QMenu &menu, const QUrl &link)
{
    QAction *openLink = actionTitled(menu, QStringLiteral("Open Link"));
    // Qt's menu has no "Open Link"; "Open With" leads it then.
    QAction *before = openLink ? actionAfter(menu, openLink) : (menu.actions().isEmpty() ? nullptr : menu.actions().first());
    auto *openWith = new QAction(QStringLiteral("Open With"), &menu);
    if (links.openWithMenu)
        openWith->setMenu(links.openWithMenu(link, &menu));
    else
        openWith->setEnabled(false);
    menu.insertAction(before, openWith);
    QAction *last = openWith;
    if (!actionTitled(menu, QStringLiteral("Copy Link")) && !actionTitled(menu, QStringLiteral("Copy Link Location"))) {
        auto *copy = new QAction(QStringLiteral("Copy Link"), &menu);
        connect(copy, &QAction::triggered, copy, [link] { QApplication::clipboard()->setText(link.toString()); });
        menu.insertAction(before, copy);
        last = copy;
    }
    if (!openLink)
        menu.insertSeparator(actionAfter(menu, last));
}

QMenu *TranscriptTextView::contextMenuAt(const QPoint &point)
{
    QMenu *menu = createStandardContextMenu(point);
    if (!menu)
        menu = new QMenu;
    const int index = characterAt(point);
    const int length = document()->characterCount() - 1;
    const QTextCharFormat format = index >= 0 && index < length ? formatAt(*document(), index) : QTextCharFormat();
    if (const auto link = webLink(format.anchorHref()))
        addLinkItems(*menu, *link);

    m_contextEntry = index >= 0 ? entryAt(index) : nullptr;
    m_contextCode.reset();
    if (const auto code = transcriptCode(format))
        m_contextCode = code->source();
    if (!m_contextEntry)
        return menu;

    menu->addSeparator();
    QPointer<TranscriptTextView> self(this);
    // Shared, not copied: the menu's actions may outlive the records.
    const SharedTranscriptEntry entry = m_contextEntry;
    if (!documentMode) {
        connect(menu->addAction(QStringLiteral("Copy message as Markdown")), &QAction::triggered, this,
                [self, entry] {
                    if (self)
                        self->copyMarkdown(*entry);
                });
        connect(menu->addAction(QStringLiteral("Copy message as formatted text")), &QAction::triggered, this,
                [self, entry] {
                    if (self)
                        self->copyFormatted(*entry);
                });
    }
    if (m_contextCode)
        connect(menu->addAction(QStringLiteral("Copy code")), &QAction::triggered, this,
                [code = *m_contextCode] { QApplication::clipboard()->setText(QString::fromStdString(code)); });
    if (entry->checkpoint && historyAction) {
        menu->addSeparator();
        QMenu *history = historyMenu(entry, menu);
        for (QAction *action : history->actions())
            menu->addAction(action);
    }
    return menu;
}

bool TranscriptTextView::clickLink(int index)
{
    const int length = document()->characterCount() - 1;
    if (index < 0 || index >= length)
        return false;
    const QTextCharFormat format = formatAt(*document(), index);
    const QString href = format.anchorHref();
    if (!format.isAnchor() || href.isEmpty())
        return false;
    if (const QString id = format.stringProperty(quorl::property(TranscriptMark::disclosure)); !id.isEmpty()) {
        toggleDisclosure(id.toStdString());
        return true;
    }
    if (const QString path = format.stringProperty(quorl::property(TranscriptMark::archive)); !path.isEmpty()) {
        revealWhenPresent(this, m_disk, path.toStdString(), links.archiveRoots);
        return true;
    }
    if (transcriptImage(format) && isVisible()) {
        previewImage(index);
        return true;
    }
    const QUrl url(href);
    if (!url.isValid())
        return true;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        if (links.openMail)
            links.openMail(url);
        return true;
    }
    if (webLink(href)) {
        if (links.openWeb)
            links.openWeb(url);
        return true;
    }
    return true;
}

void TranscriptTextView::previewImage(int index)
{
    const std::optional<TranscriptImageAttachment> image = transcriptImage(formatAt(*document(), index));
    if (!image)
        return;
    auto *sheet = new QDialog(window());
    sheet->setWindowTitle(QString::fromStdString(image->attachment.name));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->resize(720, 560);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> held(sheet);
    layout->addWidget(new AttachmentPreview(image->attachment, [held] {
        if (held)
            held->accept();
    }));
    sheet->open();
}

} // namespace quorl
