#include "conversations/views/composer/staged_attachment_strip.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/composer/preview_decoding.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/tab_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

// A rounded card of a theme colour.
class AttachmentCard final : public QWidget {
public:
    AttachmentCard(ThemeColour fill, int radius) : m_fill(fill), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, m_fill.in(palette()));
    }

private:
    ThemeColour m_fill;
    int m_radius;
};

QLabel *label(const QString &text, double size, QFont::Weight weight, ThemeColour colour, const QPalette &palette)
{
    auto *made = new QLabel(text);
    made->setFont(QuorlTheme::font(size, weight));
    QPalette colours = made->palette();
    colours.setColor(QPalette::WindowText, colour.in(palette));
    made->setPalette(colours);
    return made;
}

// The symbol stands until the image is decoded, and stays for an image
// whose bytes do not decode.
QLabel *thumbnail(const ConversationAttachment &attachment, const QPalette &palette)
{
    constexpr int side = 32;
    auto *picture = new QLabel;
    picture->setFixedSize(side, side);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap::fromImage(
        drawSymbol(attachment.isPDF() ? QStringLiteral("doc.richtext") : QStringLiteral("doc.text"), side,
                   QuorlTheme::muted.in(palette))));
    if (attachment.isImage())
        decodePreviewInBackground(
            *picture, attachment, [](QSize size) { return size.scaled(side, side, Qt::KeepAspectRatio); },
            [picture](std::optional<QImage> image) {
                if (image)
                    picture->setPixmap(QPixmap::fromImage(*image));
            });
    return picture;
}

// The picture at the top of a card in the list, put there once its image is
// decoded; a card whose image does not decode has none.
void addPicture(QVBoxLayout &column, QWidget &card, const ConversationAttachment &attachment)
{
    constexpr int tallest = 120;
    if (!attachment.isImage())
        return;
    const auto fit = [](QSize size) {
        return size.height() > tallest ? size.scaled(size.width(), tallest, Qt::KeepAspectRatio) : size;
    };
    // The card owns the column, so the column is there while the card is.
    decodePreviewInBackground(card, attachment, fit, [column = &column](std::optional<QImage> image) {
        if (!image)
            return;
        auto *picture = new QLabel;
        picture->setPixmap(QPixmap::fromImage(*image));
        column->insertWidget(0, picture);
    });
}

// A flat button whose face is the given widget.
QPushButton *faceButton(QWidget *face, const QString &name)
{
    auto *button = new QPushButton;
    // The face's texts only show: a screen reader hears the button's name.
    setAssistiveName(*button, name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(button);
    // The focus ring runs along the button's inner edge, clear of the face.
    layout->setContentsMargins(FocusRing::clearance, FocusRing::clearance, FocusRing::clearance, FocusRing::clearance);
    layout->addWidget(face);
    button->setMinimumSize(layout->sizeHint());
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    return button;
}

template<typename Rebuild>
void queueOnChange(QWidget *view, ConversationRuntime &runtime, bool &queued, Rebuild rebuild)
{
    QObject::connect(&runtime, &ConversationRuntime::willChange, view, [view, &queued, rebuild] {
        if (queued)
            return;
        queued = true;
        QTimer::singleShot(0, view, rebuild);
    });
}

} // namespace

StagedAttachmentStrip::StagedAttachmentStrip(ConversationRuntime &runtime, QWidget *parent)
    : QWidget(parent), m_runtime(&runtime), m_scroll(new QScrollArea(this)), m_row(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    passTabThrough(*m_scroll, QStringLiteral("Attachments"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    queueOnChange(this, runtime, m_rebuildQueued, [this] { rebuild(); });
    rebuild();
}

void StagedAttachmentStrip::remove(const std::string &id)
{
    if (!m_runtime)
        return;
    auto staged = m_runtime->stagedAttachments();
    std::erase_if(staged, [&](const ConversationAttachment &attachment) { return attachment.id == id; });
    // The runtime saves its local state at once for this change.
    m_runtime->setStagedAttachments(std::move(staged));
}

void StagedAttachmentStrip::rebuild()
{
    m_rebuildQueued = false;
    if (!m_runtime)
        return;
    const auto &staged = m_runtime->stagedAttachments();
    std::vector<std::string> ids;
    for (const ConversationAttachment &attachment : staged)
        ids.push_back(attachment.id);
    if (ids == m_shownIDs && m_row)
        return;
    m_shownIDs = ids;
    // A strip not yet placed must not show itself as a window of its own.
    if (staged.empty())
        hide();
    else if (isHidden() && (parentWidget() || testAttribute(Qt::WA_WState_ExplicitShowHide)))
        show();

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    const QPalette palette = this->palette();
    for (const ConversationAttachment &attachment : staged) {
        auto *card = new AttachmentCard(QuorlTheme::card, 8);
        auto *cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(8, 8, 8, 8);
        cardRow->setSpacing(8);

        auto *face = new QWidget;
        auto *faceRow = new QHBoxLayout(face);
        faceRow->setContentsMargins(0, 0, 0, 0);
        QLabel *picture = thumbnail(attachment, palette);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(QString::fromStdString(attachment.name), 13, QFont::Normal, QuorlTheme::ink, palette));
        texts->addWidget(label(attachmentSize(attachment), 11, QFont::Normal, QuorlTheme::muted, palette));
        faceRow->addWidget(picture);
        faceRow->addLayout(texts);
        QPushButton *preview = faceButton(face, QString::fromStdString(attachment.name));
        preview->setToolTip(QStringLiteral("Preview attachment"));
        connect(preview, &QPushButton::clicked, this,
                [this, attachment] { AttachmentPreview::present(attachment, window()); });

        auto *removeButton = new QToolButton;
        removeButton->setAutoRaise(true);
        removeButton->setIcon(
            QIcon(QPixmap::fromImage(drawSymbol(QStringLiteral("xmark.circle.fill"), 16, QuorlTheme::muted.in(palette)))));
        const QString removeText = QStringLiteral("Remove ") + QString::fromStdString(attachment.name);
        removeButton->setToolTip(removeText);
        setAssistiveName(*removeButton, removeText);
        connect(removeButton, &QToolButton::clicked, this, [this, id = attachment.id] { remove(id); });

        cardRow->addWidget(preview);
        cardRow->addWidget(removeButton);
        m_row->addWidget(card, 0, Qt::AlignVCenter);
    }
    m_row->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->setFixedHeight(content->sizeHint().height()
                             + (m_scroll->horizontalScrollBar()->isVisible() ? m_scroll->horizontalScrollBar()->height() : 0));
}

ConversationAttachments::ConversationAttachments(ConversationRuntime &runtime, QWidget *parent)
    : QWidget(parent), m_runtime(&runtime)
{
    new QVBoxLayout(this);
    queueOnChange(this, runtime, m_rebuildQueued, [this] { rebuild(); });
    rebuild();
}

void ConversationAttachments::rebuild()
{
    m_rebuildQueued = false;
    if (!m_runtime)
        return;
    auto *stack = static_cast<QVBoxLayout *>(layout());
    emptyLayout(*stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const QPalette palette = this->palette();
    stack->addWidget(label(QStringLiteral("In loaded history"), 15, QFont::DemiBold, QuorlTheme::ink, palette));
    QLabel *note = label(QStringLiteral("Images and PDFs reported by the provider. This list does not imply they "
                                        "remain in the model\u2019s current context."),
                         12, QFont::Normal, QuorlTheme::muted, palette);
    note->setWordWrap(true);
    stack->addWidget(note);
    const std::vector<ConversationAttachment> attachments = m_runtime->attachments();
    if (attachments.empty())
        stack->addWidget(label(QStringLiteral("No image or PDF blocks in loaded history."), 13, QFont::Normal,
                               QuorlTheme::muted, palette));
    for (const ConversationAttachment &attachment : attachments) {
        auto *card = new AttachmentCard(QuorlTheme::code, 8);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        addPicture(*column, *card, attachment);
        auto *title = new QWidget;
        auto *titleRow = new QHBoxLayout(title);
        titleRow->setContentsMargins(0, 0, 0, 0);
        auto *symbol = new QLabel;
        symbol->setPixmap(QPixmap::fromImage(drawSymbol(
            attachment.isPDF() ? QStringLiteral("doc.richtext") : QStringLiteral("photo"), 14, QuorlTheme::ink.in(palette))));
        titleRow->addWidget(symbol);
        titleRow->addWidget(label(QString::fromStdString(attachment.name), 13, QFont::Normal, QuorlTheme::ink, palette), 1);
        column->addWidget(title);
        column->addWidget(label(attachmentSize(attachment), 12, QFont::Normal, QuorlTheme::muted, palette));
        QPushButton *button = faceButton(card, QString::fromStdString(attachment.name));
        connect(button, &QPushButton::clicked, this,
                [this, attachment] { AttachmentPreview::present(attachment, window()); });
        stack->addWidget(button);
    }
    stack->addStretch(1);
}

} // namespace quorl
