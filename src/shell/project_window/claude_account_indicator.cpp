#include "shell/project_window/claude_account_indicator.h"

#include "app/agents/claude_sign_in.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/anchored_popup.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "platform/views/scene_registry.h"
#include "shell/project_window/status_bar_font.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

constexpr double gap = 4;
constexpr double markSide = 10;
constexpr const char *accountsSection = "accounts";
constexpr const char *settingsScene = "app-settings";

std::string capitalised(const std::string &text)
{
    QString shown = QString::fromStdString(text);
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    return shown.toStdString();
}

QString lead()
{
    return QStringLiteral("Claude:");
}

QString countText(std::size_t count)
{
    return QStringLiteral("· %1 other").arg(count);
}

} // namespace

ClaudeAccountSummary ClaudeAccountSummary::of(AppModel &model)
{
    ClaudeAccountSummary summary;
    for (const ClaudeAccountSlot &slot : model.shared().claudeAccounts().slots) {
        if (slot.isPrimary())
            continue;
        if (auto problem = model.claudeAccountProblem(slot))
            summary.otherProblems.emplace_back(slot, std::move(*problem));
    }

    const ClaudeAccountSlot &primary = ClaudeAccountSlot::primary;
    const std::optional<ClaudeAccountProblem> problem = model.claudeAccountProblem(primary);
    const ClaudeSignIn signIn = model.claudeSignIn(primary);
    summary.primaryProblem = problem.has_value();
    summary.needsSignIn = problem && (problem->shortText == "not signed in" || problem->shortText == "sign in again");
    if (!problem)
        summary.label = signIn.label;
    else if (signIn.email)
        summary.label = *signIn.email + " · " + problem->shortText;
    else
        summary.label = capitalised(problem->shortText);

    summary.help = signIn.email.value_or("Claude CLI") + ": " + (problem ? problem->detail : signIn.label);
    for (const auto &[slot, other] : summary.otherProblems) {
        const ClaudeSignIn record = model.claudeSignIn(slot);
        summary.help += '\n';
        summary.help += record.email.value_or(slot.id) + ": " + other.detail;
    }
    return summary;
}

ClaudeAccountIndicator::ClaudeAccountIndicator(AppModel &model, SceneRegistry *scenes, QWidget *parent)
    : QAbstractButton(parent), m_model(&model), m_scenes(scenes), m_foreground(QuorlTheme::ink.in(palette())),
      m_background(QuorlTheme::canvas.in(palette()))
{
    setObjectName(QStringLiteral("claudeAccount"));
    setFont(statusBarFont());
    setCursor(Qt::PointingHandCursor);
    // The bar's right-hand group keeps its natural width: a long project
    // name gives way, not the account's words.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(this, &QAbstractButton::clicked, this, &ClaudeAccountIndicator::openAccounts);
    refresh();
}

void ClaudeAccountIndicator::refresh()
{
    if (!m_model)
        return;
    m_summary = ClaudeAccountSummary::of(*m_model);
    setToolTip(QString::fromStdString(m_summary.help));
    setAssistiveName(*this, lead() + QLatin1Char(' ') + QString::fromStdString(m_summary.label));
    updateGeometry();
    update();
}

void ClaudeAccountIndicator::setColours(const QColor &foreground, const QColor &background)
{
    m_foreground = foreground;
    m_background = background;
    update();
}

QColor ClaudeAccountIndicator::leadColour() const
{
    return fadedHolding(m_foreground, 0.65, m_background, ProjectPalette::textContrast);
}

void ClaudeAccountIndicator::openAccounts()
{
    if (!m_model)
        return;
    m_model->shared().setRequestedSettingsSection(std::string(accountsSection));
    if (m_scenes && m_scenes->scene(QString::fromLatin1(settingsScene)))
        m_scenes->open(QString::fromLatin1(settingsScene));
    else
        showAccountsPopup();
}

void ClaudeAccountIndicator::showAccountsPopup()
{
    QString text = QString::fromStdString(m_summary.help);
    if (m_summary.needsSignIn)
        text += QLatin1Char('\n') + QString::fromUtf8(ClaudeSignIn::signInSentence);
    auto *popup = new AnchoredPopup(this, 320);
    popup->setObjectName(QStringLiteral("claudeAccountPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *label = new QLabel(text, popup);
    label->setObjectName(QStringLiteral("claudeAccountHelp"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    popup->column()->addWidget(label);
    popup->showAboveAnchor();
}

QSize ClaudeAccountIndicator::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(lead()) + gap
                   + metrics.horizontalAdvance(QString::fromStdString(m_summary.label));
    if (m_summary.warns())
        width += markSide + gap;
    if (!m_summary.otherProblems.empty())
        width += gap + metrics.horizontalAdvance(countText(m_summary.otherProblems.size()));
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())));
}

void ClaudeAccountIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    double x = 0;

    painter.setPen(leadColour());
    painter.drawText(QPointF(x, baseline), lead());
    x += metrics.horizontalAdvance(lead()) + gap;

    if (m_summary.warns()) {
        const QImage mark = drawSymbol(QStringLiteral("exclamationmark.triangle.fill"), markSide,
                                       SystemColours::orange.in(palette()), devicePixelRatioF());
        painter.drawImage(QRectF(x, (height() - markSide) / 2, markSide, markSide), mark);
        x += markSide + gap;
    }

    const QString count = m_summary.otherProblems.empty() ? QString() : countText(m_summary.otherProblems.size());
    const double countWidth = count.isEmpty() ? 0 : gap + metrics.horizontalAdvance(count);
    const QString label = metrics.elidedText(QString::fromStdString(m_summary.label), Qt::ElideMiddle,
                                             std::max(0.0, width() - x - countWidth));
    painter.setPen(m_foreground);
    painter.drawText(QPointF(x, baseline), label);
    x += metrics.horizontalAdvance(label);

    if (!count.isEmpty()) {
        painter.setPen(fadedHolding(m_foreground, 0.8, m_background, ProjectPalette::textContrast));
        painter.drawText(QPointF(x + gap, baseline), count);
    }
}

} // namespace quorl
