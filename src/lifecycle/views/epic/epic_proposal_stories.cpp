#include "lifecycle/views/epic/epic_proposal_stories.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/proposal/proposal_view_parts.h"
#include "record/vocabulary/position_number.h"
#include "widgets/cards/chip_view.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/heading_font.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr double storiesRowRadius = 10;

ChipLook touchesLook(const QString &text)
{
    ChipLook look;
    look.text = text;
    look.font = QuorlTheme::font(13.2);
    look.colour = LifecycleStyle::mutedForegroundOnMuted;
    look.fill = LifecycleStyle::muted;
    look.fillOpacity = 0.9;
    look.padding = 6;
    look.height = 17;
    look.radius = look.height / 2;
    return look;
}

QString joined(const std::vector<std::string> &texts)
{
    QStringList list;
    for (const std::string &text : texts)
        list.append(QString::fromStdString(text));
    return list.join(QStringLiteral(", "));
}

} // namespace

std::vector<EpicProposalStories::Group> EpicProposalStories::groups(const EpicEntry &epic,
                                                                    const WorkSnapshot &snapshot)
{
    std::vector<Group> result;
    for (const PhaseEntry &phase : epic.phases)
        result.push_back({"Phase " + std::to_string(positionNumber(phase.position)),
            WorkFormat::count(std::int64_t(phase.tests.size()), "test"), snapshot.storiesOf(phase)});
    std::vector<StoryEntry> unphased = snapshot.storiesOf(epic);
    std::erase_if(unphased, [](const StoryEntry &story) { return story.phaseID.has_value(); });
    if (!unphased.empty())
        result.push_back({epic.phases.empty() ? "Stories" : "In no phase yet", "", std::move(unphased)});
    return result;
}

EpicProposalStories::EpicProposalStories(const EpicEntry &epic, const WorkSnapshot &snapshot,
                                         std::function<void()> changeStories, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(9.6));
    m_column->setAlignment(Qt::AlignTop);
    setContent(epic, snapshot, std::move(changeStories));
}

void EpicProposalStories::setContent(const EpicEntry &epic, const WorkSnapshot &snapshot,
                               std::function<void()> changeStories)
{
    ProposalViewParts::emptyLater(*m_column);
    m_changeStories = std::move(changeStories);
    m_change = nullptr;
    const std::vector<Group> shown = groups(epic, snapshot);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        m_column->addWidget(header(shown[index], index == 0));
        auto *rows = new QWidget(this);
        auto *list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(px(4.8));
        for (const StoryEntry &story : shown[index].stories)
            list->addWidget(row(story));
        m_column->addWidget(rows);
    }
}

QWidget *EpicProposalStories::header(const Group &group, bool first)
{
    auto *header = new ProposalViewParts::Ruled(LifecycleStyle::border, 1, this);
    header->setObjectName(QStringLiteral("groupHeader"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(2, px(7.2), 2, 0);
    line->setSpacing(px(7.2));
    auto *label = new ThemedLabel(QString::fromStdString(group.label), LifecycleStyle::mutedForeground,
                                  capitalsFont(13.2, QFont::DemiBold, 0.528), header);
    label->setObjectName(QStringLiteral("groupLabel"));
    line->addWidget(label, 0, Qt::AlignBottom);
    line->addStretch(1);
    if (!group.note.empty()) {
        auto *note = new ThemedLabel(QString::fromStdString(group.note), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(12), header);
        note->setObjectName(QStringLiteral("groupNote"));
        line->addWidget(note, 0, Qt::AlignBottom);
    }
    if (first && m_changeStories) {
        m_change = new NextStepLink(QStringLiteral("Change stories"), header);
        m_change->setObjectName(QStringLiteral("changeStories"));
        m_change->setToolTip(QStringLiteral("Pick this epic's stories"));
        line->addSpacing(px(7.2));
        line->addWidget(m_change, 0, Qt::AlignBottom);
        connect(m_change, &QAbstractButton::clicked, this, [this] {
            if (m_changeStories)
                m_changeStories();
        });
    }
    return header;
}

QWidget *EpicProposalStories::row(const StoryEntry &story)
{
    auto *card = new ProposalViewParts::Card(storiesRowRadius, this);
    card->setObjectName(QStringLiteral("storyRow"));
    card->setMinimumHeight(px(33.6));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 0, px(7.2), 0);
    line->setSpacing(px(9.6));
    const QString title = QString::fromStdString(story.title);
    auto *name = new ElidedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(14.4, QFont::Medium), card);
    name->setObjectName(QStringLiteral("storyTitle"));
    name->setToolTip(title);
    line->addWidget(name, 1, Qt::AlignVCenter);
    if (!story.touches.empty()) {
        auto *chip = new ChipView(touchesLook(joined(story.touches)), card);
        chip->setObjectName(QStringLiteral("touches"));
        line->addWidget(chip, 0, Qt::AlignVCenter);
    }
    return card;
}

} // namespace quorl
