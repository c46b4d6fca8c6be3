#include "conversations/views/prompts/conversation_review_prompt.h"

#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/composer/prompt_button_style.h"
#include "lifecycle/models/input_kind_look.h"
#include "lifecycle/views/cards/where_to_look_card.h"
#include "lifecycle/views/place_line.h"
#include "lifecycle/views/show_opener.h"
#include "platform/browsers/browser_catalog.h"
#include "platform/theme/symbols.h"
#include "platform/views/browser_menus.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace quorl {

namespace {

constexpr int rowSpacing = 8;
constexpr int reviewStackSpacing = 6;

// A borderless underlined text that acts as a link.
class UnderlinedLink final : public QAbstractButton {
public:
    explicit UnderlinedLink(const QString &text)
    {
        setText(text);
        QFont font = QuorlTheme::font(11);
        font.setUnderline(true);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 + 2 * FocusRing::clearance,
                metrics.height() + 2 * FocusRing::clearance};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
        // The focus ring runs along the link's inner edge, clear of the text
        // and its underline.
        painter.drawText(rect().adjusted(FocusRing::clearance, FocusRing::clearance, -FocusRing::clearance,
                                         -FocusRing::clearance),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

ConversationReviewPrompt::ConversationReviewPrompt(LifecyclePromptModel &model, ConversationLifecycleModel &lifecycle,
                                                   ConversationLifecycle::Review review, ShowOpener &opener,
                                                   BrowserCatalog &catalog, DecisionOpener openDecision,
                                                   QWidget *parent)
    : PromptBand(review.kind == InputKind::direction ? LifecycleStyle::violet : LifecycleStyle::amberLine,
                 review.kind == InputKind::direction ? 0.06 : 0.08, review.kind == InputKind::direction ? 0.30 : 0.35,
                 parent),
      m_model(model), m_lifecycle(&lifecycle), m_review(std::move(review)), m_opener(opener), m_catalog(catalog),
      m_openDecision(std::move(openDecision)), m_opening(m_review.place.opening())
{
    setObjectName(QStringLiteral("reviewPrompt"));
    setAssistiveName(*this, direction() ? QStringLiteral("Direction") : QStringLiteral("Look"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *kind = PromptParts::mark(symbol(m_review.kind), 12, accent());
    kind->setObjectName(QStringLiteral("kind"));
    titleRow->addWidget(kind, 0, Qt::AlignTop);
    auto *title = new ThemedLabel(QString::fromStdString(m_review.title), LifecycleStyle::foreground,
                                  QuorlTheme::font(12.5, QFont::DemiBold));
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *placeRow = new QHBoxLayout;
    placeRow->setSpacing(6);
    auto *surface = PromptParts::mark(WhereToLookCard::kindSymbol(m_review.place.kind), 11,
                                   LifecycleStyle::mutedForeground);
    surface->setObjectName(QStringLiteral("surfaceKind"));
    placeRow->addWidget(surface, 0, Qt::AlignVCenter);
    auto *line = new PlaceLine(m_review.place, 12, m_opener, m_catalog);
    placeRow->addWidget(line, 0, Qt::AlignVCenter);
    if (m_opening) {
        m_open = PromptButtonStyle::button(QStringLiteral("Open"), false);
        m_open->setObjectName(QStringLiteral("open"));
        m_open->setIcon(QIcon(QPixmap::fromImage(
            drawSymbol(QStringLiteral("arrow.up.right.square"), 12, Qt::black, devicePixelRatioF()))));
        m_open->setIconSize(QSize(12, 12));
        connect(m_open, &QPushButton::clicked, this, [this] { m_opener.open(*m_opening, m_review.place.browser); });
        m_open->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_open, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            if (QMenu *menu = openWithMenu(this)) {
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(m_open->mapToGlobal(at));
            }
        });
        placeRow->addWidget(m_open, 0, Qt::AlignVCenter);
        connect(&m_catalog, &BrowserCatalog::changed, this, [this] { refreshOpenTip(); });
        refreshOpenTip();
    }
    placeRow->addStretch(1);
    column->addLayout(placeRow);

    m_actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions->setSpacing(rowSpacing);
    m_verdict = PromptButtonStyle::button(direction() ? QStringLiteral("Direction's right") : QStringLiteral("Approve"),
                                          true);
    m_verdict->setObjectName(QStringLiteral("verdict"));
    connect(m_verdict, &QPushButton::clicked, this, [this] {
        if (m_lifecycle)
            m_lifecycle->judge(direction() ? InputVerdict::directionRight : InputVerdict::approved, m_model,
                               std::nullopt);
    });
    m_sendBack = PromptButtonStyle::button(direction() ? QStringLiteral("Redirect…") : QStringLiteral("Send back…"),
                                           false);
    m_sendBack->setObjectName(QStringLiteral("sendBack"));
    m_sendBack->setToolTip(QStringLiteral("Say what to change in the message box"));
    connect(m_sendBack, &QPushButton::clicked, this, [this] {
        if (m_lifecycle)
            m_lifecycle->setWriting(direction() ? InputVerdict::redirect : InputVerdict::sentBack);
    });
    m_guide = new UnderlinedLink(QStringLiteral("What to check, and what comes next"));
    m_guide->setObjectName(QStringLiteral("guide"));
    connect(m_guide, &QAbstractButton::clicked, this, [this] {
        if (const auto &project = m_model.project(); project && m_openDecision)
            m_openDecision({project->string(), m_review.inputID});
    });
    m_cancel = PromptButtonStyle::button(QStringLiteral("Cancel"), false);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setToolTip(QStringLiteral("Keep your words in the message box; nothing is sent"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_lifecycle)
            m_lifecycle->setWriting(std::nullopt);
    });
    m_spinner = PromptParts::spinner();
    for (QWidget *action : {static_cast<QWidget *>(m_verdict), static_cast<QWidget *>(m_sendBack),
                            static_cast<QWidget *>(m_guide), static_cast<QWidget *>(m_cancel), m_spinner})
        m_actions->addWidget(action, 0, Qt::AlignVCenter);
    m_actions->addStretch(1);
    column->addLayout(m_actions);

    m_error = PromptParts::errorLine();
    column->addWidget(m_error);

    connect(&lifecycle, &ConversationLifecycleModel::changed, this, [this] { refresh(); });
    refresh();
}

QMenu *ConversationReviewPrompt::openWithMenu(QWidget *parent)
{
    const auto url = m_review.place.url();
    if (!url)
        return nullptr;
    return openWithItems(*url, m_catalog, m_opener.browsers(), parent);
}

void ConversationReviewPrompt::refreshOpenTip()
{
    QString tip = ShowOpener::help(*m_opening, m_catalog.label(m_review.place.browser));
    if (m_review.place.url())
        tip += QStringLiteral("; right-click to open elsewhere or copy");
    m_open->setToolTip(tip);
}

void ConversationReviewPrompt::refresh()
{
    const bool writing = m_lifecycle && m_lifecycle->writing();
    const bool sending = !m_lifecycle || m_lifecycle->sending();
    m_verdict->setVisible(!writing);
    m_sendBack->setVisible(!writing);
    m_guide->setVisible(!writing && m_model.project());
    m_cancel->setVisible(writing);
    m_verdict->setEnabled(!sending);
    m_sendBack->setEnabled(!sending);
    m_spinner->setVisible(m_lifecycle && m_lifecycle->sending());
    PromptParts::showError(*m_error, m_lifecycle ? m_lifecycle->verdictError() : std::nullopt);
    flowActions();
}

void ConversationReviewPrompt::resizeEvent(QResizeEvent *event)
{
    PromptBand::resizeEvent(event);
    flowActions();
}

void ConversationReviewPrompt::flowActions()
{
    int needed = 0;
    int shown = 0;
    for (int index = 0; index < m_actions->count(); ++index)
        if (QWidget *action = m_actions->itemAt(index)->widget(); action && !action->isHidden()) {
            needed += action->sizeHint().width();
            ++shown;
        }
    needed += rowSpacing * std::max(0, shown - 1);
    const bool fits = needed <= contentsRect().width() - 28 || width() == 0;
    const auto wanted = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_actions->direction() == wanted)
        return;
    m_actions->setDirection(wanted);
    m_actions->setSpacing(fits ? rowSpacing : reviewStackSpacing);
    const Qt::Alignment alignment = fits ? Qt::AlignVCenter : Qt::AlignLeft;
    for (int index = 0; index < m_actions->count(); ++index)
        if (QWidget *action = m_actions->itemAt(index)->widget())
            m_actions->setAlignment(action, alignment);
}

} // namespace quorl
