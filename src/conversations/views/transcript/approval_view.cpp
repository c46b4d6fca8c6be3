#include "conversations/views/transcript/approval_view.h"

#include "app/agents/approval.h"
#include "conversations/views/transcript/responding_note.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/tab_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr int detailsLimit = 150;

QLabel *approvalText(const std::string &value, const QFont &font, bool selectable)
{
    auto *label = new QLabel(QString::fromStdString(value));
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Grows with its content up to the limit, then scrolls.
class DetailsScroll final : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        const int width = viewport()->width() > 0 ? viewport()->width() : QScrollArea::sizeHint().width();
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return {QScrollArea::sizeHint().width(), std::min(wanted, detailsLimit)};
    }
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 40)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }
};

} // namespace

ApprovalDetails ApprovalDetails::of(const JSONValue &detail)
{
    ApprovalDetails shown;
    if (const auto command = detail["command"].string()) {
        shown.kind = Kind::command;
        shown.text = *command;
        shown.folder = detail["cwd"].string();
    } else if (const auto root = detail["grantRoot"].string()) {
        shown.kind = Kind::grantRoot;
        shown.text = "Allow the proposed changes in " + *root;
    } else {
        shown.text = detail.formatted();
    }
    shown.reason = detail["reason"].string();
    return shown;
}

ApprovalView::ApprovalView(const Approval &approval, bool responding, Respond respond, Always always, QWidget *parent)
    : QWidget(parent), m_respond(std::move(respond)), m_always(std::move(always))
{
    setObjectName(QStringLiteral("approval"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    const QFont titleFont = QuorlTheme::font(18, QFont::DemiBold);
    auto *symbol = new QLabel;
    symbol->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("hand.raised"), 18,
                                                    palette().color(QPalette::WindowText), devicePixelRatioF())));
    titleRow->addWidget(symbol, 0, Qt::AlignVCenter);
    QLabel *title = approvalText(approval.title, titleFont, false);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);

    column->addWidget(details(ApprovalDetails::of(approval.detail)));

    auto *actions = new QHBoxLayout;
    if (responding)
        actions->addWidget(respondingNote());
    actions->addStretch(1);
    auto *decline = verdictButton(QStringLiteral("Decline"), VerdictButtonStyle::Style::plain);
    decline->setObjectName(QStringLiteral("decline"));
    connect(decline, &QPushButton::clicked, this, [this] { m_respond(false, {}); });
    actions->addWidget(decline);
    if (m_always) {
        m_grants = PermissionGrant::offered(approval.title, approval.detail);
        for (const PermissionGrant &grant : m_grants) {
            auto *button = verdictButton(QString::fromStdString(grant.title()), VerdictButtonStyle::Style::plain);
            button->setObjectName(QStringLiteral("grant"));
            button->setToolTip(QStringLiteral("Allow now and stop asking for the rest of this session"));
            connect(button, &QPushButton::clicked, this, [this, grant] { m_always(grant); });
            actions->addWidget(button);
        }
    }
    auto *allow = verdictButton(QStringLiteral("Allow Once"), VerdictButtonStyle::Style::primary);
    allow->setObjectName(QStringLiteral("allowOnce"));
    allow->setDefault(true);
    connect(allow, &QPushButton::clicked, this, [this] { m_respond(true, {}); });
    actions->addWidget(allow);
    column->addLayout(actions);

    // A second press while the answer is on its way never reaches the
    // callbacks.
    setEnabled(!responding);
}

QWidget *ApprovalView::details(const ApprovalDetails &shown)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("details"));
    auto *items = new QVBoxLayout(content);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(8);
    switch (shown.kind) {
    case ApprovalDetails::Kind::command: {
        QLabel *command = approvalText(shown.text, QuorlTheme::font(12, QFont::Normal, true), true);
        command->setObjectName(QStringLiteral("command"));
        items->addWidget(command);
        if (shown.folder) {
            QLabel *folder = approvalText("Folder: " + *shown.folder, QuorlTheme::font(11), false);
            folder->setObjectName(QStringLiteral("folder"));
            folder->setForegroundRole(QPalette::PlaceholderText);
            items->addWidget(folder);
        }
        break;
    }
    case ApprovalDetails::Kind::grantRoot:
        items->addWidget(approvalText(shown.text, QuorlTheme::font(13), true));
        break;
    case ApprovalDetails::Kind::json: {
        QLabel *json = approvalText(shown.text, QuorlTheme::font(11, QFont::Normal, true), true);
        json->setObjectName(QStringLiteral("json"));
        json->setWordWrap(false);
        items->addWidget(json);
        break;
    }
    }
    if (shown.reason) {
        QLabel *reason = approvalText(*shown.reason, QuorlTheme::font(12), false);
        reason->setObjectName(QStringLiteral("reason"));
        items->addWidget(reason);
    }
    items->addStretch(1);

    auto *scroll = new DetailsScroll;
    scroll->setObjectName(QStringLiteral("detailsBox"));
    passTabThrough(*scroll, QStringLiteral("Details"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(detailsLimit);
    scroll->setWidget(content);
    // The box lies on the prompt's tint; the scroll area would fill it.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

void ApprovalView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 149, 0, int(0.08 * 255 + 0.5)));
}

} // namespace quorl
