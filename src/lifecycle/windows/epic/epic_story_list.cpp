#include "lifecycle/windows/epic/epic_story_list.h"

#include "lifecycle/engine/snapshot/epic_progress_text.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/story_cards.h"
#include "platform/theme/quorl_theme.h"
#include "record/vocabulary/position_number.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

// Makes a whole card pick its story; the status circle that opens an input
// takes its own clicks first.
class EpicStoryCardClick final : public QObject {
public:
    EpicStoryCardClick(QWidget *card, std::function<void()> picked) : QObject(card), m_picked(std::move(picked))
    {
        card->installEventFilter(this);
        card->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_picked) {
            m_picked();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_picked;
};

std::int64_t epicStoryListMerged(const std::vector<StoryEntry> &stories)
{
    return std::count_if(stories.begin(), stories.end(), [](const StoryEntry &story) { return story.merged(); });
}

template <typename W>
W *epicStoryListPassive(W *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

} // namespace

EpicPhaseRow::EpicPhaseRow(const PhaseEntry &phase, const std::vector<StoryEntry> &stories, bool open,
                           QWidget *parent)
    : QAbstractButton(parent), m_open(open)
{
    setObjectName(QStringLiteral("phaseRow"));
    setCursor(Qt::PointingHandCursor);
    const QString name = QString::fromStdString(phase.name);
    setAssistiveName(*this, name + (open ? QStringLiteral(", collapse") : QStringLiteral(", expand")));
    auto *row = new QHBoxLayout(this);
    // The rule lies over the top edge; the label sits below it, and the
    // chevron and the count keep the focus ring's clearance at the sides.
    row->setContentsMargins(std::max(px(2), FocusRing::clearance), px(7.2) + 1, std::max(px(2), FocusRing::clearance), 0);
    row->setSpacing(px(7.2));
    auto *chevron = epicStoryListPassive(new SymbolView(
        open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 9, LifecycleStyle::mutedForeground, this));
    chevron->setObjectName(QStringLiteral("chevron"));
    chevron->setFixedWidth(px(10));
    row->addWidget(chevron);
    auto *title = epicStoryListPassive(
        new ElidedLabel(QString::number(positionNumber(phase.position)) + QStringLiteral(" \u00b7 ") + name,
            LifecycleStyle::foreground, QuorlTheme::font(14.4, QFont::DemiBold), this));
    title->setObjectName(QStringLiteral("phaseTitle"));
    title->setToolTip(QString::fromStdString(phase.proves));
    row->addWidget(title, 1);
    auto *counter = new ThemedLabel(count(stories), LifecycleStyle::mutedForeground, QuorlTheme::font(12), this);
    counter->setObjectName(QStringLiteral("phaseCount"));
    counter->setToolTip(countHelp(stories));
    row->addWidget(counter);
}

QString EpicPhaseRow::count(const std::vector<StoryEntry> &stories)
{
    return QStringLiteral("%1 of %2").arg(epicStoryListMerged(stories)).arg(stories.size());
}

QString EpicPhaseRow::countHelp(const std::vector<StoryEntry> &stories)
{
    return count(stories) + (stories.size() == 1 ? QStringLiteral(" story merged") : QStringLiteral(" stories merged"));
}

QSize EpicPhaseRow::sizeHint() const
{
    return layout()->sizeHint();
}

void EpicPhaseRow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(0, 0, width(), 1), LifecycleStyle::border.in(palette()));
}

bool EpicStoryList::phaseOpenByDefault(const std::vector<StoryEntry> &stories, const EpicSection &section)
{
    if (stories.empty())
        return false;
    if (std::any_of(stories.begin(), stories.end(),
                    [&](const StoryEntry &story) { return section == EpicSection::storySection(story.id); }))
        return true;
    if (std::all_of(stories.begin(), stories.end(), [](const StoryEntry &story) { return story.merged(); }))
        return false;
    return std::any_of(stories.begin(), stories.end(), [](const StoryEntry &story) {
        return story.merged() || story.developerConversationID.has_value();
    });
}

EpicStoryList::EpicStoryList(const EpicEntry &epic, const WorkSnapshot &snapshot, const EpicSection &section,
                             const std::map<QUuid, bool> &phaseOpen, Hooks hooks, std::optional<QUuid> eased,
                             QWidget *parent)
    : QWidget(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("storyList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(12), px(9.6), px(12), px(14.4));
    column->setSpacing(px(9.6));
    QFont headingFont = QuorlTheme::font(13.2, QFont::DemiBold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.528);
    auto *heading = new ThemedLabel(QStringLiteral("PLAN"), LifecycleStyle::mutedForeground, headingFont, this);
    heading->setObjectName(QStringLiteral("planHeading"));
    heading->setContentsMargins(px(2), 0, px(2), 0);
    column->addWidget(heading);

    for (const PhaseEntry &phase : epic.phases) {
        const std::vector<StoryEntry> stories = snapshot.storiesOf(phase);
        const auto chosen = phaseOpen.find(phase.id);
        const bool open = chosen != phaseOpen.end() ? chosen->second : phaseOpenByDefault(stories, section);
        auto *block = new QWidget(this);
        block->setObjectName(QStringLiteral("phase"));
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(px(1));
        auto *row = new EpicPhaseRow(phase, stories, open, block);
        connect(row, &QAbstractButton::clicked, this, [this, id = phase.id, open] {
            // The opposite of what is drawn, so a phase open by default is kept closed.
            if (m_hooks.toggle)
                m_hooks.toggle(id, !open);
        });
        m_rows.push_back(row);
        blockColumn->addWidget(row);
        blockColumn->addSpacing(px(4.8));
        const bool easing = eased == phase.id;
        // A phase just closed keeps its stories until they have folded away.
        if (open || easing) {
            QWidget *body = phaseBody(phase, epic, stories, section, block);
            blockColumn->addWidget(body);
            if (easing)
                ease(body, open);
        }
        column->addWidget(block);
    }

    std::vector<StoryEntry> unphased;
    for (const StoryEntry &story : snapshot.storiesOf(epic))
        if (!story.phaseID)
            unphased.push_back(story);
    if (!unphased.empty())
        column->addWidget(cardColumn(unphased, section));
    column->addStretch(1);
}

QWidget *EpicStoryList::phaseBody(const PhaseEntry &phase, const EpicEntry &epic,
                                  const std::vector<StoryEntry> &stories, const EpicSection &section, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("phaseBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(1));
    auto *meta = new ThemedLabel(QString::fromStdString(EpicProgressText::phaseMeta(phase, epic)),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(13.2), body);
    meta->setObjectName(QStringLiteral("phaseMeta"));
    meta->setWordWrap(true);
    meta->setContentsMargins(px(2), 0, px(2), 0);
    column->addWidget(meta);
    column->addSpacing(px(4.8));
    column->addWidget(cardColumn(stories, section));
    return body;
}

void EpicStoryList::ease(QWidget *body, bool open)
{
    // The body's height goes between none and what its stories need; the
    // list below moves with it.
    const int full = body->sizeHint().height();
    auto *easing = new QVariantAnimation(this);
    easing->setDuration(150);
    easing->setEasingCurve(QEasingCurve::InOutQuad);
    easing->setStartValue(open ? 0 : full);
    easing->setEndValue(open ? full : 0);
    body->setMaximumHeight(open ? 0 : full);
    connect(easing, &QVariantAnimation::valueChanged, body,
            [body](const QVariant &height) { body->setMaximumHeight(height.toInt()); });
    connect(easing, &QVariantAnimation::finished, body, [body, open] {
        if (open)
            body->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            body->hide();
    });
    m_easing = easing;
    easing->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget *EpicStoryList::cardColumn(const std::vector<StoryEntry> &stories, const EpicSection &section)
{
    auto *cards = new QWidget(this);
    auto *column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, px(4.8));
    column->setSpacing(px(7.2));
    for (const StoryEntry &story : stories) {
        StoryCardValues values;
        values.title = story.title;
        values.status = story.status();
        values.chip = story.chip;
        values.segments = story.segments;
        values.parts = story.parts();
        values.subtasks = story.subtaskLines();
        values.warnings = story.warnings;
        values.selected = section == EpicSection::storySection(story.id);
        const auto open = [pick = m_hooks.pick, id = story.id] {
            if (pick)
                pick(EpicSection::storySection(id));
        };
        QWidget *card = storyCard(values, m_hooks.openInput, open, cards);
        card->setObjectName(QStringLiteral("storyCard"));
        new EpicStoryCardClick(card, open);
        column->addWidget(card);
        m_cards.emplace_back(story.id, card);
    }
    return cards;
}

} // namespace quorl
