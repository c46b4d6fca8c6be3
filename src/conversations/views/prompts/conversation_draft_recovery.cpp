#include "conversations/views/prompts/conversation_draft_recovery.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/layout/layout_emptying.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorl {

namespace {

QFont regularFont()
{
    return QuorlTheme::font(13);
}

QWidget *block(const QColor &colour)
{
    auto *widget = new QWidget;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
    widget->setFont(regularFont());
    return widget;
}

// A symbol and a text that takes the rest of the row, leading-aligned.
QWidget *symbolLabel(const QIcon &icon, const QString &text)
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    auto *symbol = new QLabel;
    symbol->setPixmap(icon.pixmap(14, 14));
    symbol->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    row->addWidget(symbol);
    row->addWidget(label, 1);
    return widget;
}

} // namespace

ConversationDraftRecovery::ConversationDraftRecovery(ConversationRuntime &runtime, LocalStateRetrying &model,
                                                     QWidget *parent)
    : QWidget(parent), m_runtime(&runtime), m_model(model), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    refreshAfterChanges(runtime, *this, [this] { refresh(); });
    refresh();
}

void ConversationDraftRecovery::refresh()
{
    if (!m_runtime)
        return;
    DraftRecovery now = DraftRecovery::of(m_runtime->localStateError(), m_runtime->localStateUnreadable,
                                          m_runtime->missingDraftAttachments());
    if (now == m_shown && m_layout->count() > 0)
        return;
    m_shown = std::move(now);
    rebuild();
}

void ConversationDraftRecovery::rebuild()
{
    // A block may be going away from inside its own button's click.
    emptyLayoutLater(*m_layout);
    // A view not yet placed in its column is never shown as a window of
    // its own.
    if (m_shown.isEmpty())
        hide();
    else if (parentWidget())
        show();
    if (m_shown.problem) {
        QWidget *problem = block(QColor(Qt::red));
        problem->setObjectName(QStringLiteral("localStateProblem"));
        auto *row = new QHBoxLayout(problem);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(symbolLabel(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                   QString::fromStdString(m_shown.problem->text)),
                       1, Qt::AlignTop);
        auto *button = new QPushButton(QString::fromStdString(m_shown.problem->action));
        row->addWidget(button, 0, Qt::AlignTop);
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_runtime)
                m_model.retryLocalState(*m_runtime);
        });
        m_layout->addWidget(problem);
    }
    if (!m_shown.missing.empty()) {
        QWidget *missing = block(QColor(255, 149, 0));
        missing->setObjectName(QStringLiteral("missingAttachments"));
        auto *column = new QVBoxLayout(missing);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(new QLabel(QString::fromUtf8(DraftRecovery::missingText)));
        const QIcon paperclip = QIcon::fromTheme(QStringLiteral("mail-attachment"),
                                                 style()->standardIcon(QStyle::SP_FileIcon));
        for (const StoredComposerAttachment &entry : m_shown.missing) {
            auto *row = new QHBoxLayout;
            row->addWidget(symbolLabel(paperclip, QString::fromStdString(entry.name)), 1, Qt::AlignVCenter);
            auto *button = new QPushButton(QStringLiteral("Remove"));
            connect(button, &QPushButton::clicked, this, [this, id = entry.id] { remove(id); });
            row->addWidget(button, 0, Qt::AlignVCenter);
            column->addLayout(row);
        }
        m_layout->addWidget(missing);
    }
}

void ConversationDraftRecovery::remove(const std::string &id)
{
    if (!m_runtime)
        return;
    // The runtime reports this change for an immediate save, so the file
    // no longer lists the reference.
    m_runtime->setMissingDraftAttachments(DraftRecovery::removing(m_runtime->missingDraftAttachments(), id));
}

} // namespace quorl
