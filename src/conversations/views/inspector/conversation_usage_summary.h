#pragma once

#include "core/time/clock.h"
#include "core/time/date.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AnchoredPopup;
class AppModel;
class ConversationRuntime;
struct ContextLimits;

// How full the context is, drawn as a capsule with the soft limit and the
// provider's own compaction point marked on it.
class ContextUsageBar final : public QWidget {
public:
    enum class Fill { green, orange, red };

    ContextUsageBar(std::int64_t total, std::int64_t capacity, std::optional<std::int64_t> soft,
                    std::optional<std::int64_t> compact, QWidget *parent = nullptr);

    static Fill fillFor(double fraction);
    double fraction() const;
    // A mark is drawn only strictly inside the bar.
    bool showsSoftMark() const;
    bool showsCompactMark() const;

    QSize sizeHint() const override { return {82, 12}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int64_t m_total;
    std::int64_t m_capacity;
    std::optional<std::int64_t> m_soft;
    std::optional<std::int64_t> m_compact;
};

// The right end of the composer footer: how full the agent's context is
// against the soft and hard limits, and how long the prompt cache stays
// warm, each opening its details.
class ConversationUsageSummary final : public QWidget {
    Q_OBJECT

public:
    struct Label {
        QString symbol;
        QString text;
    };

    ConversationUsageSummary(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                             QWidget *parent = nullptr);
    ~ConversationUsageSummary() override;

    static QString compactionSummary(const ContextLimits &limits);
    static Label cacheLabel(const ConversationRuntime &runtime, Date now);
    static QString cacheAccessibilityValue(const ConversationRuntime &runtime, Date now);

    std::optional<std::int64_t> total() const;
    std::optional<std::int64_t> capacity() const;
    std::optional<std::int64_t> soft() const;
    std::optional<std::int64_t> compact() const;

    QString contextText() const;
    QString cacheText() const;
    // The two popups, built afresh at each opening.
    void toggleContext();
    void toggleCache();
    AnchoredPopup *contextPopup() const { return m_contextPopup; }
    AnchoredPopup *cachePopup() const { return m_cachePopup; }
    // "Compact…": "/compact" into an empty draft, for the person to send.
    void insertCompact();
    // The popups' content for this moment, owned by the caller.
    AnchoredPopup *buildContextDetails();
    AnchoredPopup *buildCacheDetails(Date now);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void tick();
    void showPopup(AnchoredPopup *&popup, AnchoredPopup *made);

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    bool m_preview;
    QPushButton *m_context = nullptr;
    QLabel *m_contextLabel = nullptr;
    QWidget *m_barHolder = nullptr;
    ContextUsageBar *m_bar = nullptr;
    QLabel *m_contextCount = nullptr;
    QPushButton *m_cache = nullptr;
    // The tint the cache button's symbol was drawn in, to redraw it only on
    // a change of appearance.
    QColor m_cacheTint;
    AnchoredPopup *m_contextPopup = nullptr;
    AnchoredPopup *m_cachePopup = nullptr;
    TimerHandle m_ticks;
};

} // namespace quorl
