#include "conversations/views/conversation_history_sheet.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/system_colours.h"
#include "widgets/buttons/button_tint.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorl {

namespace {

using ConversationViewParts::qt;

bool pagedHistory(const std::optional<CodexHistory> &history)
{
    return history && history->thread["historyMode"].string() == "paginated";
}

// The quoted entry's rounded plate.
class QuotePlate final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(path, QuorlTheme::code.in(palette()));
    }
};

QLabel *sheetText(const QString &value, QFont::Weight weight, ThemeColour colour, bool selectable, QWidget *parent)
{
    return ConversationViewParts::text(value, QuorlTheme::font(14, weight), colour, selectable, parent);
}

} // namespace

bool ConversationHistorySheet::available(const ConversationRuntime &runtime,
                                         const ConversationHistorySelection &selection, bool preview)
{
    if (runtime.forking() || runtime.busy() || runtime.loadingHistory() || runtime.needsRecordSave()
        || !runtime.approvals().empty() || !selection.matches(runtime))
        return false;
    if (selection.action == ConversationHistoryAction::fork)
        return true;
    if (runtime.record().provider == Provider::claude)
        return selection.checkpoint.before.has_value();
    return preview || pagedHistory(selection.codexHistory);
}

std::optional<ConversationHistorySheet::Notice>
ConversationHistorySheet::notice(const ConversationRuntime &runtime, const ConversationHistorySelection &selection,
                                 bool preview)
{
    const bool rollback = selection.action == ConversationHistoryAction::rollback;
    const Provider provider = runtime.record().provider;
    if (rollback && provider == Provider::claude && !selection.checkpoint.before)
        return Notice{QStringLiteral("There is no earlier saved checkpoint. Start a new conversation for empty context."),
                      false};
    if (rollback && !preview && provider == Provider::codex && !pagedHistory(selection.codexHistory))
        return Notice{QStringLiteral("This Codex conversation uses an older history format without rollback support."),
                      false};
    if (!selection.matches(runtime))
        return Notice{QStringLiteral(
                          "The conversation changed while this sheet was open. Close it and choose the message again."),
                      true};
    return std::nullopt;
}

QString ConversationHistorySheet::description(const ConversationHistorySelection &selection)
{
    const QString unit = selection.checkpoint.unit == TranscriptCheckpoint::Unit::turn ? QStringLiteral("turn")
                                                                                         : QStringLiteral("message");
    if (selection.action == ConversationHistoryAction::fork)
        return QStringLiteral("Create a separate conversation through this saved ") + unit
               + QStringLiteral(", including all of its text and tool results.");
    const auto rows = qlonglong(selection.entries.size() - std::min(selection.first, selection.entries.size()));
    return QStringLiteral("Remove this saved ") + unit
           + QStringLiteral(" and everything after it from this conversation’s future context (")
           + QString::number(rows) + QStringLiteral(" displayed rows).");
}

ConversationHistorySheet::ConversationHistorySheet(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                   ConversationHistorySelection selection, bool preview,
                                                   OpenConversation openConversation, QWidget *parent)
    : QDialog(parent), m_model(&model), m_runtime(std::move(runtime)), m_selection(std::move(selection)),
      m_preview(preview), m_openConversation(std::move(openConversation))
{
    setObjectName(QStringLiteral("historySheet"));
    const bool rollback = m_selection.action == ConversationHistoryAction::rollback;
    const QString title = rollback ? QStringLiteral("Roll back conversation?") : QStringLiteral("Fork from this point?");
    setWindowTitle(title);
    setFixedWidth(sheetWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SymbolView(rollback ? QStringLiteral("arrow.uturn.backward")
                                               : QStringLiteral("arrow.triangle.branch"),
                                      20, QuorlTheme::ink, this),
                       0, Qt::AlignVCenter);
    auto *titleLabel = ConversationViewParts::text(title, QuorlTheme::font(22, QFont::DemiBold), QuorlTheme::ink,
                                                   false, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    heading->addWidget(titleLabel, 1, Qt::AlignVCenter);
    column->addLayout(heading);

    if (m_preview) {
        auto *sample = sheetText(QStringLiteral("Gallery example · no provider calls"), QFont::Normal,
                                 SystemColours::secondary, false, this);
        sample->setObjectName(QStringLiteral("sample"));
        column->addWidget(sample);
    }
    auto *what = sheetText(description(m_selection), QFont::Normal, QuorlTheme::ink, false, this);
    what->setObjectName(QStringLiteral("description"));
    column->addWidget(what);

    auto *plate = new QuotePlate(this);
    auto *plateLayout = new QVBoxLayout(plate);
    plateLayout->setContentsMargins(12, 12, 12, 12);
    auto *scroll = new QScrollArea(plate);
    passTabThrough(*scroll, QStringLiteral("Message"));
    scroll->setObjectName(QStringLiteral("quoteScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    const std::string &text = m_selection.entry.text;
    auto *quote = sheetText(text.empty() ? QStringLiteral("Attachment message") : qt(text), QFont::Normal,
                            QuorlTheme::ink, true, scroll);
    quote->setObjectName(QStringLiteral("quote"));
    quote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(quote);
    // The scroll area fills what it is given; the plate shows through.
    quote->setAutoFillBackground(false);
    // At most 130 high with its padding; a longer text scrolls, and then
    // leaves room for the scroll bar.
    const int quoteWidth = sheetWidth - 48 - 24;
    const int most = 130 - 24;
    const bool scrolls = quote->heightForWidth(quoteWidth) > most;
    if (scrolls)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int width = scrolls ? quoteWidth - scroll->verticalScrollBar()->sizeHint().width() : quoteWidth;
    quote->setFixedWidth(width);
    scroll->setFixedHeight(std::min(most, quote->heightForWidth(width)));
    plateLayout->addWidget(scroll);
    column->addWidget(plate);

    auto *reassurance = sheetText(
        QStringLiteral("Project files are not reverted. Your current draft remains here. No message is sent."),
        QFont::Medium, QuorlTheme::ink, false, this);
    reassurance->setObjectName(QStringLiteral("reassurance"));
    column->addWidget(reassurance);

    m_notice = new ThemedLabel({}, SystemColours::secondary, QuorlTheme::font(14), this);
    m_notice->setWordWrap(true);
    m_notice->setObjectName(QStringLiteral("notice"));
    column->addWidget(m_notice);
    m_reload = sheetText(QStringLiteral("Close this sheet and reload the saved conversation before continuing."),
                         QFont::Normal, SystemColours::secondary, false, this);
    m_reload->setObjectName(QStringLiteral("reloadNotice"));
    column->addWidget(m_reload);
    m_error = sheetText({}, QFont::Normal, SystemColours::redText, true, this);
    m_error->setObjectName(QStringLiteral("error"));
    column->addWidget(m_error);

    auto *row = new QHBoxLayout;
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    // The indicator starts hidden; here it shows for as long as its row.
    QWidget *spinner = PromptParts::spinner();
    progressRow->addWidget(spinner, 0, Qt::AlignVCenter);
    spinner->show();
    auto *updating = sheetText(QStringLiteral("Updating saved conversation…"), QFont::Normal,
                               SystemColours::secondary, false, m_progress);
    updating->setWordWrap(false);
    progressRow->addWidget(updating);
    row->addWidget(m_progress);
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    QString confirmTitle = rollback ? QStringLiteral("Roll back") : QStringLiteral("Create fork");
    if (m_preview)
        confirmTitle = rollback ? QStringLiteral("Roll back sample") : QStringLiteral("Create sample fork");
    m_confirm = new QPushButton(confirmTitle, this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    // No keyboard shortcut: Return must not start a history change.
    m_confirm->setAutoDefault(false);
    m_confirm->setDefault(false);
    row->addWidget(m_confirm);
    for (QPushButton *button : {m_cancel, m_confirm})
        button->setFont(QuorlTheme::font(14));
    tintButton(*m_confirm, m_confirm->palette().color(QPalette::Highlight),
               m_confirm->palette().color(QPalette::HighlightedText));
    column->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, &ConversationHistorySheet::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ConversationHistorySheet::confirm);
    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    refresh();
}

void ConversationHistorySheet::refresh()
{
    const ConversationRuntime &runtime = *m_runtime;
    const auto shown = notice(runtime, m_selection, m_preview);
    m_notice->setVisible(shown.has_value());
    if (shown) {
        m_notice->setText(shown->text);
        m_notice->setColour(shown->red ? SystemColours::redText : SystemColours::secondary);
    }
    m_reload->setVisible(runtime.historyReloadRequired());
    const auto &failure = m_selection.action == ConversationHistoryAction::rollback ? runtime.historyActionError()
                                                                                     : runtime.forkError();
    m_error->setVisible(failure.has_value());
    m_error->setText(qt(failure.value_or("")));
    m_progress->setVisible(runtime.forking());
    m_cancel->setEnabled(!runtime.forking());
    m_confirm->setEnabled(available(runtime, m_selection, m_preview));
}

void ConversationHistorySheet::confirm()
{
    if (!m_confirm->isEnabled() || !m_model)
        return;
    auto task = [](QPointer<ConversationHistorySheet> self, QPointer<AppModel> model,
                   std::shared_ptr<ConversationRuntime> runtime, ConversationHistorySelection selection, bool preview,
                   OpenConversation open) -> QCoro::Task<void> {
        if (selection.action == ConversationHistoryAction::rollback) {
            auto rolling = model->rollbackConversation(runtime, selection, preview);
            const bool done = co_await rolling;
            if (done && self)
                self->accept();
            co_return;
        }
        auto forking = model->forkConversation(runtime, preview, selection);
        const std::shared_ptr<ConversationRuntime> fork = co_await forking;
        if (!fork)
            co_return;
        if (self)
            self->accept();
        if (open)
            open(fork->id(), preview);
    };
    startDetached(task(QPointer<ConversationHistorySheet>(this), m_model, m_runtime, m_selection, m_preview,
                       m_openConversation),
                  m_model->sharedLog());
    refresh();
}

void ConversationHistorySheet::reject()
{
    if (m_runtime->forking())
        return;
    QDialog::reject();
}

void ConversationHistorySheet::closeEvent(QCloseEvent *event)
{
    if (m_runtime->forking()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace quorl
