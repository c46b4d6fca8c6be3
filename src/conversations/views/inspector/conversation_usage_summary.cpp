#include "conversations/views/inspector/conversation_usage_summary.h"

#include "app/conversations/context_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/work_format.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/usage/context_limits.h"
#include "conversations/usage/prompt_cache_state.h"
#include "conversations/usage/token_usage.h"
#include "conversations/views/anchored_popup.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "record/types/token_count.h"
#include "widgets/style/assistive_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

using ConversationViewParts::qt;
using ConversationViewParts::secondary;

constexpr QRgb orangeMark = qRgb(255, 149, 0);

QString grouped(std::int64_t count)
{
    return QLocale().toString(static_cast<qlonglong>(count));
}

QString shortCount(std::int64_t count)
{
    return qt(tokenSummary(count));
}

QString percent(double fraction, int decimals)
{
    return QLocale().toString(fraction * 100.0, 'f', decimals) + u'%';
}

QString usageDuration(double seconds)
{
    return qt(PromptCacheState::duration(seconds));
}

double secondsBetween(Date from, Date to)
{
    return std::chrono::duration<double>(to - from).count();
}

QIcon usageSymbol(const QString &name, double size, const QPalette &palette)
{
    return QIcon(QPixmap::fromImage(drawSymbol(name, size, QuorlTheme::muted.in(palette), 2.0)));
}

QLabel *usageText(const QString &text, int size, QWidget *parent, bool semibold = false)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QuorlTheme::font(size, semibold ? QFont::DemiBold : QFont::Normal));
    return label;
}

// A label, a flexible space and the value, on one baseline.
QWidget *detailRow(const QString &label, const QString &value, QWidget *parent, std::optional<QColor> colour = {})
{
    auto *row = new QWidget(parent);
    row->setObjectName(label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(usageText(label, 13, row));
    layout->addStretch(1);
    QLabel *shown = usageText(value, 13, row);
    shown->setObjectName(QStringLiteral("value"));
    if (colour) {
        QPalette palette = shown->palette();
        palette.setColor(QPalette::WindowText, *colour);
        shown->setPalette(palette);
    }
    layout->addWidget(shown);
    return row;
}

// A one-pixel rule in the separator colour between sections of a popup.
QWidget *usageDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor colour = secondary.in(palette);
    colour.setAlphaF(0.25);
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

ContextUsageBar::ContextUsageBar(std::int64_t total, std::int64_t capacity, std::optional<std::int64_t> soft,
                                 std::optional<std::int64_t> compact, QWidget *parent)
    : QWidget(parent), m_total(total), m_capacity(capacity), m_soft(soft), m_compact(compact)
{
    setObjectName(QStringLiteral("contextUsageBar"));
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ContextUsageBar::Fill ContextUsageBar::fillFor(double fraction)
{
    if (fraction >= 0.85)
        return Fill::red;
    if (fraction >= 0.6)
        return Fill::orange;
    return Fill::green;
}

double ContextUsageBar::fraction() const
{
    return double(m_total) / double(std::max<std::int64_t>(m_capacity, 1));
}

bool ContextUsageBar::showsSoftMark() const
{
    return m_soft && *m_soft > 0 && *m_soft < m_capacity;
}

bool ContextUsageBar::showsCompactMark() const
{
    return m_compact && *m_compact > 0 && *m_compact < m_capacity;
}

void ContextUsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = this->width();
    const QRectF track(0, 3, width, 6);
    QColor trackColour = secondary.in(palette());
    trackColour.setAlphaF(trackColour.alphaF() * 0.16 / 0.6);
    QPainterPath capsule;
    capsule.addRoundedRect(track, 3, 3);
    painter.fillPath(capsule, trackColour);
    const double share = std::clamp(fraction(), 0.0, 1.0);
    if (share > 0) {
        static const QColor fills[] = {QColor(52, 199, 89), QColor(orangeMark), QColor(255, 59, 48)};
        QPainterPath filled;
        filled.addRoundedRect(QRectF(0, 3, width * share, 6), 3, 3);
        painter.fillPath(filled, fills[int(fillFor(fraction()))]);
    }
    if (showsSoftMark())
        painter.fillRect(QRectF(width * double(*m_soft) / double(m_capacity) - 1, 0, 2, 12), QColor(orangeMark));
    if (showsCompactMark())
        painter.fillRect(QRectF(width * double(*m_compact) / double(m_capacity), 0, 1, 12), secondary.in(palette()));
}

ConversationUsageSummary::ConversationUsageSummary(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                   bool preview, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_preview(preview)
{
    setObjectName(QStringLiteral("usageSummary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    m_context = new QPushButton(this);
    m_context->setObjectName(QStringLiteral("contextButton"));
    m_context->setFlat(true);
    m_context->setToolTip(QStringLiteral("Context usage, soft limit and hard limit"));
    setAssistiveName(*m_context, QStringLiteral("Context usage and limits"));
    auto *label = new QHBoxLayout(m_context);
    label->setContentsMargins(4, 0, 4, 0);
    label->setSpacing(6);
    auto *gauge = new QLabel(m_context);
    gauge->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("gauge.with.dots.needle.50percent"), 12,
                                                   QuorlTheme::muted.in(palette()), devicePixelRatioF())));
    label->addWidget(gauge);
    m_contextLabel = usageText(QString(), 12, m_context);
    m_contextLabel->setObjectName(QStringLiteral("contextText"));
    label->addWidget(m_contextLabel);
    m_barHolder = new QWidget(m_context);
    m_barHolder->setFixedSize(82, 12);
    label->addWidget(m_barHolder);
    m_contextCount = usageText(QString(), 12, m_context);
    m_contextCount->setObjectName(QStringLiteral("contextCount"));
    label->addWidget(m_contextCount);
    connect(m_context, &QPushButton::clicked, this, [this] { toggleContext(); });
    row->addWidget(m_context);

    m_cache = new QPushButton(this);
    m_cache->setObjectName(QStringLiteral("cacheButton"));
    m_cache->setFlat(true);
    m_cache->setFont(QuorlTheme::font(12));
    m_cache->setToolTip(QStringLiteral("Prompt cache warmth, time remaining and token usage"));
    setAssistiveName(*m_cache, QStringLiteral("Prompt cache summary"));
    connect(m_cache, &QPushButton::clicked, this, [this] { toggleCache(); });
    row->addWidget(m_cache);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

ConversationUsageSummary::~ConversationUsageSummary()
{
    delete m_contextPopup;
    delete m_cachePopup;
}

std::optional<std::int64_t> ConversationUsageSummary::total() const
{
    if (m_runtime->record().provider == Provider::claude)
        return m_runtime->contextSnapshot() ? std::optional(m_runtime->contextSnapshot()->total) : std::nullopt;
    return m_runtime->codexUsage() ? std::optional(m_runtime->codexUsage()->last.total) : std::nullopt;
}

std::optional<std::int64_t> ConversationUsageSummary::capacity() const
{
    if (m_runtime->record().provider == Provider::claude)
        return m_runtime->contextSnapshot() ? std::optional(m_runtime->contextSnapshot()->capacity) : std::nullopt;
    return m_runtime->codexUsage() ? m_runtime->codexUsage()->capacity : std::nullopt;
}

std::optional<std::int64_t> ConversationUsageSummary::soft() const
{
    if (m_runtime->record().provider != Provider::claude || !m_model)
        return std::nullopt;
    const auto &snapshot = m_runtime->contextSnapshot();
    return m_model->contextLimits().softLimit(snapshot ? snapshot->model : m_runtime->model());
}

std::optional<std::int64_t> ConversationUsageSummary::compact() const
{
    const auto &snapshot = m_runtime->contextSnapshot();
    if (!snapshot || snapshot->autoCompact != true)
        return std::nullopt;
    return snapshot->compactThreshold;
}

QString ConversationUsageSummary::contextText() const
{
    return m_contextLabel->text();
}

QString ConversationUsageSummary::cacheText() const
{
    return m_cache->text();
}

QString ConversationUsageSummary::compactionSummary(const ContextLimits &limits)
{
    const std::int64_t turns = limits.preserveRecentTurns;
    const QString keeping =
        QStringLiteral("keeping the last %1 turn%2").arg(turns).arg(turns == 1 ? QString() : QStringLiteral("s"));
    switch (limits.compactionMode) {
    case CompactionMode::off:
        return QStringLiteral("Quorl’s compaction is off: the soft limit is a mark only. The provider still "
                              "auto-compacts at its own threshold.");
    case CompactionMode::atLimit:
        return QStringLiteral("Quorl compacts at the soft limit, ") + keeping
               + QStringLiteral(". Change this in Settings › Context.");
    case CompactionMode::atLimitAndWhenIdle:
        break;
    }
    return QStringLiteral("Quorl compacts at the soft limit, and before the prompt cache cools once the context "
                          "passes ")
           + qt(WorkFormat::tokenCount(limits.idleFloorTokens)) + QStringLiteral(" tokens, ") + keeping
           + QStringLiteral(". Change this in Settings › Context.");
}

ConversationUsageSummary::Label ConversationUsageSummary::cacheLabel(const ConversationRuntime &runtime, Date now)
{
    const QString dot = QStringLiteral(" · ");
    const bool claude = runtime.record().provider == Provider::claude;
    if (claude && runtime.promptCache()) {
        const PromptCacheState &cache = *runtime.promptCache();
        if (now < cache.expiry())
            return {QStringLiteral("flame"), QStringLiteral("Cache warm") + dot + usageDuration(secondsBetween(now, cache.expiry()))
                                                 + QStringLiteral(" left") + dot + shortCount(cache.promptTokens)};
        return {QStringLiteral("snowflake"), QStringLiteral("Cache cold") + dot + QStringLiteral("idle ")
                                                 + usageDuration(secondsBetween(cache.lastRequestAt, now)) + dot
                                                 + shortCount(cache.promptTokens)};
    }
    if (!claude && runtime.codexUsage()) {
        const CodexUsage::Counts &last = runtime.codexUsage()->last;
        if (last.input > 0 && last.cacheRead && last.input >= *last.cacheRead)
            return {QStringLiteral("memorychip"), QStringLiteral("Cache ")
                                                      + percent(double(*last.cacheRead) / double(last.input), 0) + dot
                                                      + shortCount(*last.cacheRead)};
    }
    const auto reported = runtime.reportedUsage();
    if (!reported.empty()) {
        const TokenUsage &tokens = reported.back().tokens;
        if (tokens.input && tokens.cacheRead && tokens.cacheCreation)
            return {QStringLiteral("memorychip"),
                    QStringLiteral("Cache · ")
                        + shortCount(saturatingAdd(saturatingAdd(*tokens.input, *tokens.cacheRead), *tokens.cacheCreation))
                        + QStringLiteral(" tokens")};
    }
    return {QStringLiteral("memorychip"), QStringLiteral("Cache —")};
}

QString ConversationUsageSummary::cacheAccessibilityValue(const ConversationRuntime &runtime, Date now)
{
    if (runtime.record().provider == Provider::claude && runtime.promptCache()) {
        const PromptCacheState &cache = *runtime.promptCache();
        const QString warmth = now < cache.expiry() ? QStringLiteral("Warm, ")
                                                          + usageDuration(secondsBetween(now, cache.expiry()))
                                                          + QStringLiteral(" remaining")
                                                    : QStringLiteral("Cold");
        return warmth + QStringLiteral(", ") + grouped(cache.promptTokens) + QStringLiteral(" prompt tokens");
    }
    const auto rate = runtime.cacheHitRate();
    return rate ? percent(*rate, 1) + QStringLiteral(" cached input") : QStringLiteral("Not reported");
}

void ConversationUsageSummary::refresh()
{
    const auto used = total();
    const auto window = capacity();
    delete m_bar;
    m_bar = nullptr;
    if (!used || !window) {
        m_contextLabel->setText(QStringLiteral("Context —"));
        m_barHolder->hide();
        m_contextCount->hide();
        setAssistiveDescription(*m_context, QStringLiteral("Not reported"));
    } else {
        const auto fraction = m_runtime->contextFraction();
        m_contextLabel->setText(QStringLiteral("Context ")
                                + (fraction ? percent(*fraction, 0) : QStringLiteral("—")));
        m_bar = new ContextUsageBar(*used, *window, soft(), compact(), m_barHolder);
        m_bar->setGeometry(0, 0, 82, 12);
        m_bar->show();
        m_barHolder->show();
        m_contextCount->setText(shortCount(*used));
        m_contextCount->show();
        setAssistiveDescription(*m_context, grouped(*used) + QStringLiteral(" tokens of ") + grouped(*window));
    }
    if (used && !window)
        setAssistiveDescription(*m_context, grouped(*used) + QStringLiteral(" tokens of unknown capacity"));
    m_context->setMinimumSize(m_context->layout()->sizeHint());
    tick();
}

void ConversationUsageSummary::tick()
{
    if (!m_model)
        return;
    Clock &clock = m_model->services().clock;
    const Label label = cacheLabel(*m_runtime, clock.now());
    // Set only when they differ: a button given its text or icon again lays
    // out and draws its row again, every second.
    if (m_cache->text() != label.text)
        m_cache->setText(label.text);
    const QColor tint = QuorlTheme::muted.in(palette());
    if (m_cache->property("symbol") != QVariant(label.symbol) || m_cacheTint != tint) {
        m_cache->setIcon(usageSymbol(label.symbol, 12, palette()));
        m_cache->setProperty("symbol", label.symbol);
        m_cacheTint = tint;
    }
    setAssistiveDescription(*m_cache, cacheAccessibilityValue(*m_runtime, clock.now()));
    if (m_cachePopup && m_cachePopup->isVisible()) {
        const QPoint at = m_cachePopup->pos();
        delete m_cachePopup;
        m_cachePopup = buildCacheDetails(clock.now());
        m_cachePopup->move(at);
        m_cachePopup->show();
    }
    // Redrawn each second while shown, so a warm cache counts down.
    if (!isVisible())
        return;
    QPointer<ConversationUsageSummary> self(this);
    m_ticks = clock.schedule(std::chrono::seconds(1), [self] {
        if (self)
            self->tick();
    });
}

void ConversationUsageSummary::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
}

void ConversationUsageSummary::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_ticks.cancel();
}

void ConversationUsageSummary::showPopup(AnchoredPopup *&popup, AnchoredPopup *made)
{
    delete popup;
    popup = made;
    popup->showAboveAnchor();
}

void ConversationUsageSummary::toggleContext()
{
    if (m_contextPopup && m_contextPopup->isVisible()) {
        m_contextPopup->hide();
        return;
    }
    showPopup(m_contextPopup, buildContextDetails());
}

void ConversationUsageSummary::toggleCache()
{
    if (m_cachePopup && m_cachePopup->isVisible()) {
        m_cachePopup->hide();
        return;
    }
    if (m_model)
        showPopup(m_cachePopup, buildCacheDetails(m_model->services().clock.now()));
}

void ConversationUsageSummary::insertCompact()
{
    if (!m_runtime->draft().empty())
        return;
    // Setting the draft saves it after the usual short delay.
    m_runtime->setDraft("/compact");
    if (m_contextPopup)
        m_contextPopup->hide();
}

AnchoredPopup *ConversationUsageSummary::buildContextDetails()
{
    auto *frame = new AnchoredPopup(m_context, 360);
    frame->setObjectName(QStringLiteral("contextDetails"));
    QVBoxLayout *column = frame->column();
    column->addWidget(usageText(QStringLiteral("Context"), 18, frame, true));
    const bool claude = m_runtime->record().provider == Provider::claude;
    const auto used = total();
    const auto window = capacity();
    const QColor orange(orangeMark);
    if (!used || !window) {
        column->addWidget(ConversationViewParts::text(
            claude ? QStringLiteral("Context appears after the provider has loaded this conversation.")
                   : QStringLiteral("Context appears when Codex reports token usage."),
            QuorlTheme::font(13), secondary, false, frame));
    } else {
        column->addWidget(detailRow(QStringLiteral("Used"),
                                    grouped(*used) + QStringLiteral(" / ") + grouped(*window) + QStringLiteral(" tokens"),
                                    frame));
        column->addWidget(new ContextUsageBar(*used, *window, soft(), compact(), frame));
        if (const auto limit = soft())
            column->addWidget(detailRow(QStringLiteral("Soft limit"), shortCount(*limit) + QStringLiteral(" tokens"),
                                        frame, orange));
        if (const auto point = compact())
            column->addWidget(detailRow(QStringLiteral("Provider auto-compact"),
                                        shortCount(*point) + QStringLiteral(" tokens"), frame));
        column->addWidget(detailRow(QStringLiteral("Hard limit"), shortCount(*window) + QStringLiteral(" tokens"), frame));
        if (claude && m_runtime->contextSnapshot()) {
            const ContextSnapshot &snapshot = *m_runtime->contextSnapshot();
            column->addWidget(usageDivider(frame));
            std::vector<ContextSnapshot::Category> used;
            for (const auto &category : snapshot.categories)
                if (category.kind == "used")
                    used.push_back(category);
            std::stable_sort(used.begin(), used.end(),
                             [](const auto &left, const auto &right) { return left.tokens > right.tokens; });
            if (used.size() > 6)
                used.resize(6);
            for (const auto &category : used)
                column->addWidget(detailRow(qt(category.name), grouped(category.tokens), frame));
            const QDateTime captured = QDateTime::fromMSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.captured.time_since_epoch()).count());
            column->addWidget(ConversationViewParts::text(
                QStringLiteral("Updated ") + ConversationViewParts::abbreviatedDateTime(captured)
                    + QStringLiteral(". Summary includes local estimates."),
                QuorlTheme::font(13), secondary, false, frame));
        }
        if (claude && m_model)
            column->addWidget(ConversationViewParts::text(compactionSummary(m_model->contextLimits()),
                                                          QuorlTheme::font(13), secondary, false, frame));
    }
    if (m_runtime->contextError())
        column->addWidget(ConversationViewParts::text(qt(*m_runtime->contextError()), QuorlTheme::font(13), secondary,
                                                      false, frame));
    auto *actions = new QHBoxLayout;
    if (claude) {
        auto *refreshing = new QPushButton(usageSymbol(QStringLiteral("arrow.clockwise"), 12, frame->palette()),
                                           QStringLiteral("Refresh"), frame);
        refreshing->setObjectName(QStringLiteral("Refresh"));
        refreshing->setEnabled(!m_preview && !m_runtime->loadingContext() && m_runtime->record().sessionID);
        connect(refreshing, &QPushButton::clicked, this, [this] {
            if (m_model)
                startDetached(refreshContext(*m_model, m_runtime), m_model->sharedLog());
        });
        actions->addWidget(refreshing);
        auto *compacting = new QPushButton(QStringLiteral("Compact…"), frame);
        compacting->setObjectName(QStringLiteral("Compact…"));
        compacting->setToolTip(QStringLiteral("Insert /compact in your draft for review before sending"));
        compacting->setEnabled(m_runtime->draft().empty());
        connect(compacting, &QPushButton::clicked, this, [this] { insertCompact(); });
        actions->addWidget(compacting);
    }
    actions->addStretch(1);
    column->addLayout(actions);
    return frame;
}

AnchoredPopup *ConversationUsageSummary::buildCacheDetails(Date now)
{
    auto *frame = new AnchoredPopup(m_cache, 350);
    frame->setObjectName(QStringLiteral("cacheDetails"));
    QVBoxLayout *column = frame->column();
    column->addWidget(usageText(QStringLiteral("Prompt cache"), 18, frame, true));
    const bool claude = m_runtime->record().provider == Provider::claude;
    const auto note = [&](const QString &text) {
        column->addWidget(ConversationViewParts::text(text, QuorlTheme::font(13), secondary, false, frame));
    };
    if (claude && m_runtime->promptCache()) {
        const PromptCacheState &cache = *m_runtime->promptCache();
        const bool warm = now < cache.expiry();
        column->addWidget(detailRow(QStringLiteral("Status"), warm ? QStringLiteral("Warm") : QStringLiteral("Cold"), frame));
        if (warm)
            column->addWidget(detailRow(QStringLiteral("Time remaining"), usageDuration(secondsBetween(now, cache.expiry())), frame));
        else
            column->addWidget(detailRow(QStringLiteral("Idle for"), usageDuration(secondsBetween(cache.lastRequestAt, now)), frame));
        column->addWidget(detailRow(QStringLiteral("Cache lifetime"), usageDuration(cache.ttl), frame));
        column->addWidget(detailRow(QStringLiteral("Last prompt"), grouped(cache.promptTokens) + QStringLiteral(" tokens"), frame));
        note(warm ? QStringLiteral("An unchanged prompt prefix can be reused. This timer estimates expiry from the last "
                                   "response; a cache hit is confirmed by the next response.")
                  : QStringLiteral("The previous cache window has expired. The next request may need to cache the "
                                   "prompt again."));
    } else {
        note(claude ? QStringLiteral("Saved history does not include request times. Warmth becomes available after the "
                                     "next response.")
                    : QStringLiteral("Codex reports cached input tokens but does not report an expiry time."));
    }
    column->addWidget(usageDivider(frame));
    std::optional<std::int64_t> read;
    std::optional<std::int64_t> written;
    if (!claude && m_runtime->codexUsage()) {
        read = m_runtime->codexUsage()->last.cacheRead;
        written = m_runtime->codexUsage()->last.cacheWrite;
    } else if (claude) {
        const auto reported = m_runtime->reportedUsage();
        if (!reported.empty()) {
            read = reported.back().tokens.cacheRead;
            written = reported.back().tokens.cacheCreation;
        }
    }
    const auto orDash = [](std::optional<std::int64_t> value) { return value ? grouped(*value) : QStringLiteral("—"); };
    column->addWidget(detailRow(QStringLiteral("Last request · cache read"), orDash(read), frame));
    column->addWidget(detailRow(QStringLiteral("Last request · cache creation"), orDash(written), frame));
    const auto rate = m_runtime->cacheHitRate();
    column->addWidget(detailRow(QStringLiteral("Conversation cache hit rate"), rate ? percent(*rate, 1) : QStringLiteral("—"), frame));
    note(QStringLiteral("Soft and hard limits are shown in Context."));
    return frame;
}

} // namespace quorl
