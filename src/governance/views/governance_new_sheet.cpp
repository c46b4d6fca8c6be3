#include "governance/views/governance_new_sheet.h"

#include "app/detached_task.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "governance/governance_updates.h"
#include "record/vocabulary/text_trimming.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/ctrl_return_presses.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The brief editor's frame: the card colour inside a rounded border.
class GovernanceBriefFrame final : public QWidget {
public:
    explicit GovernanceBriefFrame(QWidget *content)
    {
        auto *inset = new QVBoxLayout(this);
        inset->setContentsMargins(6, 6, 6, 6);
        inset->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, QuorlTheme::card.in(palette()));
        painter.setPen(QPen(QuorlTheme::border.in(palette()), 1));
        painter.drawPath(shape);
    }
};

QString governanceNewSheetHint(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns
               ? QStringLiteral("Point at the code that already does it. Claude reads the project, writes the pattern "
                                "and sets where it applies.")
               : QStringLiteral("Say what this project holds true. Claude reads the project, writes the principle and "
                                "sets what it covers.");
}

bool governanceNewSheetFilled(const QString &text)
{
    return !trimmedOfWhitespaceAndLineBreaks(text.toStdString()).empty();
}

// The file is written off the main thread; the outcome lands on the sheet,
// which refuses to close meanwhile.
QCoro::Task<void> governanceNewSheetSave(QPointer<GovernanceNewSheet> sheet, GovernanceStore store,
                                         GovernanceDraft draft, std::function<void(const GovernanceItem &)> saved,
                                         std::function<void(const QString &)> failed)
{
    auto item = std::make_shared<std::optional<GovernanceItem>>();
    auto failure = std::make_shared<std::string>();
    auto writing = runInBackground([store, draft, item, failure] {
        try {
            *item = store.save(draft, std::nullopt);
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(writing);
    if (!sheet)
        co_return;
    if (*item)
        saved(**item);
    else
        failed(QString::fromStdString(*failure));
}

} // namespace

GovernanceNewSheet::GovernanceNewSheet(GovernanceStore store, GovernanceUpdates *updates,
                                       std::function<void(const GovernanceItem &, const std::string &)> created,
                                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_store(std::move(store)),
      m_updates(updates), m_created(std::move(created))
{
    const QString word = QString::fromUtf8(governanceKindSingular(m_store.kind()));
    const QString title = QStringLiteral("New ") + word;
    setObjectName(QStringLiteral("governanceNewSheet"));
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(width);
    setFont(QuorlTheme::font(16));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // The wrapped hint alone would let the layout shrink the sheet.
    column->addStrut(width - 2 * 22);

    auto *heading = new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(23, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("title"));
    column->addWidget(heading);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    setAssistiveName(*m_name, QStringLiteral("Name"));
    m_name->setFont(QuorlTheme::font(16));
    column->addWidget(m_name);

    auto *capture = new QVBoxLayout;
    capture->setSpacing(6);
    const QString question = QStringLiteral("What should it capture?");
    capture->addWidget(new ThemedLabel(question, QuorlTheme::ink, QuorlTheme::font(13, QFont::DemiBold)));
    m_brief = new QPlainTextEdit;
    m_brief->setObjectName(QStringLiteral("brief"));
    setAssistiveName(*m_brief, question);
    m_brief->setFont(QuorlTheme::font(14));
    m_brief->setFrameShape(QFrame::NoFrame);
    m_brief->viewport()->setAutoFillBackground(false);
    m_brief->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_brief->setTabChangesFocus(true);
    auto *frame = new GovernanceBriefFrame(m_brief);
    frame->setFixedHeight(150 + 2 * 6);
    capture->addWidget(frame);
    auto *hint = new ThemedLabel(governanceNewSheetHint(m_store.kind()), LifecycleStyle::mutedForeground,
                                 QuorlTheme::font(12));
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    capture->addWidget(hint);
    column->addLayout(capture);

    m_error = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(13));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_error->hide();
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::plain))->apply(*cancel);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &GovernanceNewSheet::reject);
    buttons->addWidget(cancel);
    m_create = new QPushButton(QStringLiteral("Create"));
    m_create->setObjectName(QStringLiteral("create"));
    m_create->setToolTip(QStringLiteral("Ctrl+Return"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::primary))->apply(*m_create);
    // Return belongs to the name field (which moves on to the brief) and to
    // the brief's own lines; only Ctrl+Return creates.
    m_create->setAutoDefault(false);
    connect(m_create, &QPushButton::clicked, this, &GovernanceNewSheet::create);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    pressWithCtrlReturn(*this, *m_create);
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_brief->setFocus(Qt::OtherFocusReason); });
    connect(m_name, &QLineEdit::textChanged, this, &GovernanceNewSheet::refreshCreate);
    connect(m_brief, &QPlainTextEdit::textChanged, this, &GovernanceNewSheet::refreshCreate);
    refreshCreate();
}

bool GovernanceNewSheet::canCreate() const
{
    return !m_working && governanceNewSheetFilled(m_name->text()) && governanceNewSheetFilled(m_brief->toPlainText());
}

void GovernanceNewSheet::refreshCreate()
{
    m_create->setEnabled(canCreate());
}

void GovernanceNewSheet::create()
{
    if (!canCreate())
        return;
    GovernanceDraft draft;
    // The store trims the name; the sheet passes it as typed.
    draft.name = m_name->text().toStdString();
    const std::string brief = m_brief->toPlainText().toStdString();
    m_working = true;
    refreshCreate();
    QPointer<GovernanceNewSheet> self(this);
    startDetached(governanceNewSheetSave(
        self, m_store, std::move(draft),
        [self, brief](const GovernanceItem &item) {
            if (self)
                self->finished(item, brief);
        },
        [self](const QString &sentence) {
            if (self)
                self->failed(sentence);
        }));
}

void GovernanceNewSheet::failed(const QString &sentence)
{
    m_working = false;
    m_error->setText(sentence);
    m_error->show();
    refreshCreate();
}

void GovernanceNewSheet::finished(const GovernanceItem &item, const std::string &brief)
{
    m_working = false;
    if (m_updates)
        m_updates->record(item, std::nullopt, m_store);
    auto created = std::move(m_created);
    m_created = nullptr;
    if (created)
        created(item, brief);
    accept();
}

void GovernanceNewSheet::reject()
{
    if (m_working)
        return;
    QDialog::reject();
}

void GovernanceNewSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}

void GovernanceNewSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl
