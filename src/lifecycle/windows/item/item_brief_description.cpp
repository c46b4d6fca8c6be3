#include "lifecycle/windows/item/item_brief_description.h"

#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/item/item_detail.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "window_kit/text/markdown_blocks_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

int descriptionPoints(double length)
{
    return int(std::round(length));
}

// The stored description, set off by a thin bar along its leading edge.
class DescriptionQuote final : public QWidget {
public:
    explicit DescriptionQuote(const QString &markdown)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(descriptionPoints(14.4), 0, 0, 0);
        row->addWidget(new MarkdownBlocksText(markdown, 15.6, nullptr, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, 3, height()), LifecycleStyle::border.in(palette()));
    }
};

// The editor's rounded card, outlined inside its shape.
class DescriptionEditorCard final : public QWidget {
public:
    DescriptionEditorCard() = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(LifecycleStyle::card.in(palette()));
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

ItemBriefDescription::ItemBriefDescription(Save save, QWidget *parent) : QWidget(parent), m_save(std::move(save))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void ItemBriefDescription::setDetail(const ItemDetail &detail)
{
    const bool same = m_shown && m_description == detail.description && m_resolved == detail.resolution.has_value();
    m_description = detail.description;
    m_resolved = detail.resolution.has_value();
    if (!m_editor && !same)
        showReading();
}

std::optional<QString> ItemBriefDescription::editing() const
{
    if (!m_editor)
        return std::nullopt;
    return m_editor->toPlainText();
}

void ItemBriefDescription::edit()
{
    if (m_editor)
        return;
    showEditor();
}

void ItemBriefDescription::save()
{
    if (!m_editor)
        return;
    const QPointer<ItemBriefDescription> self(this);
    m_save(m_editor->toPlainText().toStdString(), [self] {
        if (self)
            self->cancel();
    });
}

void ItemBriefDescription::cancel()
{
    m_editor = nullptr;
    showReading();
}

void ItemBriefDescription::clear()
{
    // A button of the old form may be the one being clicked: it goes once
    // its click is over.
    if (m_shown) {
        m_shown->hide();
        m_shown->setParent(nullptr);
        m_shown->deleteLater();
    }
    m_shown = new QWidget(this);
    layout()->addWidget(m_shown);
}

void ItemBriefDescription::showReading()
{
    clear();
    auto *column = new QVBoxLayout(m_shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(descriptionPoints(7.2));
    const QString description = QString::fromStdString(m_description);
    if (!description.trimmed().isEmpty()) {
        auto *quote = new DescriptionQuote(description);
        quote->setObjectName(QStringLiteral("descriptionText"));
        column->addWidget(quote);
    } else {
        auto *none = new ThemedLabel(QStringLiteral("No description: the planner asks what you have in mind."),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(15.6));
        none->setObjectName(QStringLiteral("noDescription"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
    if (!m_resolved) {
        auto *edit = new NextStepLink(QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("editDescription"));
        connect(edit, &QAbstractButton::clicked, this, &ItemBriefDescription::edit);
        column->addWidget(edit, 0, Qt::AlignLeft);
    }
}

void ItemBriefDescription::showEditor()
{
    clear();
    auto *column = new QVBoxLayout(m_shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(descriptionPoints(9.6));

    auto *card = new DescriptionEditorCard;
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(descriptionPoints(6), descriptionPoints(6), descriptionPoints(6), descriptionPoints(6));
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("descriptionEditor"));
    m_editor->setFont(QuorlTheme::font(15.6));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Exactly as stored: a description of only spaces opens on those spaces.
    m_editor->setPlainText(QString::fromStdString(m_description));
    inside->addWidget(m_editor);
    card->setMinimumHeight(int(std::ceil(editorHeight)));
    column->addWidget(card);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(descriptionPoints(9.6));
    auto *saving = new QPushButton(QStringLiteral("Save"));
    saving->setObjectName(QStringLiteral("saveDescription"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*saving);
    connect(saving, &QPushButton::clicked, this, &ItemBriefDescription::save);
    auto *cancelling = new QPushButton(QStringLiteral("Cancel"));
    cancelling->setObjectName(QStringLiteral("cancelDescription"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::plain))->apply(*cancelling);
    connect(cancelling, &QPushButton::clicked, this, &ItemBriefDescription::cancel);
    buttons->addWidget(saving);
    buttons->addWidget(cancelling);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto *shortcut = new QShortcut(QKeySequence::Save, m_shown);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ItemBriefDescription::save);
    m_editor->setFocus();
}

} // namespace quorl
