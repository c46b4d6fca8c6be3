#include "conversations/views/composer/attachment_preview.h"

#include "conversations/composer/preview_decoding.h"
#include "conversations/views/composer/pdf_loading.h"
#include "core/files/file_access.h"
#include "core/text/utf8_text.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/plain_message_box.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/text/long_lines.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quorl {
namespace {

// The image fit inside the space offered, aspect kept; nothing until it is
// given one.
class FittedImage final : public QWidget {
public:
    FittedImage() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding); }

    void show(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

QLabel *mutedLabel(const QString &text, const QPalette &palette)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QuorlTheme::font(13));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QuorlTheme::muted.in(palette));
    label->setPalette(colours);
    return label;
}

QLabel *centredLabel(const QString &text, const QPalette &palette)
{
    QLabel *label = mutedLabel(text, palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The view renders pages on a thread of its own, so the document and its
// bytes belong to the view and outlive its renderer, which the view made
// first and so deletes first, waiting for a page being drawn. The view lets
// go of the document before that, so the document's last signals, sent as
// it closes, never reach a view being taken apart.
class OwningPdfView final : public QPdfView {
public:
    ~OwningPdfView() override { setDocument(nullptr); }
};

// The view lays every page out, on the main thread, each time it is shown
// or resized, and its first layout reads the size of each page from the
// document: a PDF of 100,000 tiny pages held the window for over ten
// seconds. Longer documents than this are not shown.
constexpr int mostPdfPages = 2'000;

// Why a parsed document is not shown; empty when it is.
QString pdfRefusal(const QPdfDocument &document)
{
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        return QStringLiteral("This PDF could not be decoded.");
    if (document.pageCount() > mostPdfPages)
        return QStringLiteral("This PDF has too many pages to preview; save a copy to open it elsewhere.");
    return {};
}

// The view stays empty while the document is parsed; a document that is not
// shown puts its sentence in the view's place.
QWidget *pdfPreview(const ConversationAttachment &attachment)
{
    auto *space = new QWidget;
    auto *layout = new QVBoxLayout(space);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new OwningPdfView;
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    announceAsPane(*view, QString::fromStdString(attachment.name));
    layout->addWidget(view);
    loadPdfInBackground(*space, attachment.data, mostPdfPages,
                        [space, layout, view](std::unique_ptr<QPdfDocument> document) {
                            const QString refusal = pdfRefusal(*document);
                            if (refusal.isEmpty()) {
                                // Given to the view after its renderer was
                                // made, so deleted after it.
                                document->setParent(view);
                                view->setDocument(document.release());
                                return;
                            }
                            delete view;
                            layout->addWidget(centredLabel(refusal, space->palette()));
                        });
    return space;
}

} // namespace

QString attachmentSize(const ConversationAttachment &attachment)
{
    return QLocale().formattedDataSize(attachment.data.size(), 1, QLocale::DataSizeSIFormat);
}

AttachmentPreview::AttachmentPreview(ConversationAttachment attachment, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_attachment(std::move(attachment)), m_close(std::move(close))
{
    setFixedSize(720, 560);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QuorlTheme::canvas.in(palette));
    palette.setColor(QPalette::WindowText, QuorlTheme::ink.in(palette));
    setPalette(palette);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *name = new QLabel(QString::fromStdString(m_attachment.name));
    // A file's name is the sender's text, never markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(QuorlTheme::font(20, QFont::DemiBold));
    auto *doneButton = new QPushButton(QStringLiteral("Done"));
    connect(doneButton, &QPushButton::clicked, this, &AttachmentPreview::done);
    header->addWidget(name, 1);
    header->addWidget(doneButton);
    stack->addLayout(header);
    stack->addWidget(content(), 1);

    auto *footer = new QHBoxLayout;
    footer->addWidget(mutedLabel(attachmentSize(m_attachment), palette), 1);
    auto *save = new QPushButton(QStringLiteral("Save a copy…"));
    connect(save, &QPushButton::clicked, this, &AttachmentPreview::saveCopy);
    footer->addWidget(save);
    stack->addLayout(footer);
}

void AttachmentPreview::done()
{
    if (m_close)
        m_close();
    else
        window()->close();
}

// Escape is the cancel key of the panel, wherever the focus is inside it.
void AttachmentPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString AttachmentPreview::textOf(const ConversationAttachment &attachment)
{
    const QByteArray start = attachment.data.left(bytesOfText);
    return QString::fromStdString(replacingInvalidUTF8(std::string_view(start.constData(), std::size_t(start.size()))));
}

QWidget *AttachmentPreview::content()
{
    if (m_attachment.isImage()) {
        // The space stays empty while the image is decoded; bytes that do
        // not decode put the sentence in the image's place.
        auto *space = new QWidget;
        auto *layout = new QVBoxLayout(space);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *image = new FittedImage;
        layout->addWidget(image);
        decodePreviewInBackground(*space, m_attachment, [](QSize size) { return size; },
                                  [space, layout, image](std::optional<QImage> decoded) {
                                      if (decoded) {
                                          image->show(std::move(*decoded));
                                          return;
                                      }
                                      delete image;
                                      layout->addWidget(centredLabel(
                                          QStringLiteral("This image could not be decoded."), space->palette()));
                                  });
        return space;
    }
    if (m_attachment.isPDF())
        return pdfPreview(m_attachment);
    auto *text = new QPlainTextEdit;
    setPlainTextWrappingToSuit(*text, textOf(m_attachment));
    text->setReadOnly(true);
    setAssistiveName(*text, QString::fromStdString(m_attachment.name));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(QuorlTheme::font(13, QFont::Normal, true));
    text->setFrameShape(QFrame::NoFrame);
    return text;
}

void AttachmentPreview::saveCopy()
{
    const QString target =
        QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(m_attachment.name));
    if (target.isEmpty())
        return;
    try {
        writeFileAtomically(target.toStdString(),
                            std::string_view(m_attachment.data.constData(), std::size_t(m_attachment.data.size())));
    } catch (const std::exception &error) {
        PlainMessageBox alert(QMessageBox::Critical, QStringLiteral("The copy could not be saved."),
                              QString::fromUtf8(error.what()), QMessageBox::Ok, this);
        alert.exec();
    }
}

void AttachmentPreview::present(const ConversationAttachment &attachment, QWidget *parent)
{
    QDialog sheet(parent);
    sheet.setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AttachmentPreview(attachment, [&sheet] { sheet.accept(); }));
    sheet.exec();
}

} // namespace quorl
