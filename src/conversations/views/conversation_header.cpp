#include "conversations/views/conversation_header.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_link.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_state_pill.h"
#include "conversations/views/conversation_toolbar.h"
#include "conversations/views/inspector/conversation_inspector_picker.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/subtask_cards.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/appearance.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/elided_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr int sideInset = 14;
constexpr int oneLineSpacing = 8;
constexpr int stackSpacing = 6;
constexpr int identityLeast = 120;

// The story section is shown for a story; its cards only while the story
// stands in its subtasks stage and has subtasks.
bool showsSubtasks(const ConversationLifecycle::Story &story)
{
    if (story.subtasks.empty())
        return false;
    return std::any_of(story.segments.begin(), story.segments.end(), [](const StageSegment &segment) {
        return segment.isCurrent && segment.stage == Stage::story(StoryStage::subtasks);
    });
}

} // namespace

struct ConversationHeader::Parts {
    Conversation record;
    std::optional<ConversationLifecycle::Story> story;
    QWidget *identity = nullptr;
    QWidget *controls = nullptr;
    QWidget *storySection = nullptr;
    ConversationToolbarIcon *copy = nullptr;
    ConversationInspectorPicker *picker = nullptr;
};

ConversationHeader::ConversationHeader(Clock &clock, ConversationRuntime &runtime,
                                       ConversationLifecycleModel &lifecycle, DecisionOpener openWindow,
                                       Inputs inputs, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_runtime(runtime), m_lifecycle(lifecycle),
      m_openWindow(std::move(openWindow)), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("conversationHeader"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
    // A streaming reply changes the runtime many times a second; only a
    // changed record (title, role, project) redraws the header.
    refreshAfterChanges(m_runtime, *this, [this] {
        if (m_parts && m_parts->picker)
            m_parts->picker->setClaudeCount(m_runtime.claudeCount());
        if (m_parts && m_parts->record != m_runtime.record())
            rebuild();
    });
    connect(&m_lifecycle, &ConversationLifecycleModel::changed, this, [this] {
        const auto &facts = m_lifecycle.facts();
        if (m_parts && m_parts->story != (facts ? facts->story : std::nullopt))
            rebuild();
    });
}

ConversationHeader::~ConversationHeader() = default;

void ConversationHeader::setInputs(Inputs inputs)
{
    if (m_inputs.trail && m_inputs.trail != inputs.trail)
        m_inputs.trail->deleteLater();
    // A turn that failed ends while the person may be looking elsewhere.
    const bool failed = inputs.state == ConversationHeaderState::error && m_inputs.state != inputs.state;
    m_inputs = std::move(inputs);
    rebuild();
    auto *state = findChild<ConversationStatePill *>(QStringLiteral("state"));
    if (failed && state)
        announceChange(*state,
                       m_inputs.statusLabel.isEmpty() ? state->accessibleName()
                                                      : state->accessibleName() + QStringLiteral(": ")
                                                            + m_inputs.statusLabel,
                       Announcement::alert, m_inputs.announce);
}

void ConversationHeader::setInspector(std::optional<ConversationInspectorTab> tab)
{
    m_inputs.inspector = tab;
    if (m_parts && m_parts->picker)
        m_parts->picker->setSelection(tab);
}

ConversationInspectorPicker *ConversationHeader::picker() const
{
    return m_parts ? m_parts->picker : nullptr;
}

void ConversationHeader::rebuild()
{
    // Drawn anew with each state and status line, many times in a turn: the
    // control that had the keyboard goes with the old parts, and its place
    // finds the one standing there now.
    redrawKeepingFocus(*this, [this] { rebuildParts(); });
}

void ConversationHeader::rebuildParts()
{
    // The trail belongs to the host's inputs and outlives the old parts.
    if (m_inputs.trail) {
        m_inputs.trail->setParent(this);
        m_inputs.trail->hide();
    }
    if (m_parts) {
        delete m_parts->identity;
        delete m_parts->controls;
        delete m_parts->storySection;
    }
    if (m_inputs.palette)
        setPalette(Appearance::palette(m_inputs.palette->dark ? ColourScheme::dark : ColourScheme::light));
    else
        setPalette(QPalette());
    m_parts = std::make_unique<Parts>();
    m_parts->record = m_runtime.record();
    const Conversation &record = m_parts->record;

    auto *identity = new QWidget(this);
    identity->setObjectName(QStringLiteral("identity"));
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(6);
    if (m_inputs.trail) {
        m_inputs.trail->setParent(identity);
        identityRow->addWidget(m_inputs.trail, 0, Qt::AlignVCenter);
        m_inputs.trail->show();
    } else {
        const ThemeColour ink = m_inputs.palette ? ThemeColour::fixed(m_inputs.palette->foreground) : QuorlTheme::ink;
        auto *title = new ElidedLabel(QString::fromStdString(record.title), ink,
                                      QuorlTheme::font(18, QFont::DemiBold), identity);
        title->setObjectName(QStringLiteral("title"));
        title->setToolTip(title->text());
        identityRow->addWidget(title, 0, Qt::AlignVCenter);
    }
    if (!m_inputs.docked) {
        if (const auto word = ConversationRoleWord::chip(record.role, record.title)) {
            const QString text = QString::fromStdString(*word);
            auto *chip = new FactChip(text, {}, false, identity);
            chip->setObjectName(QStringLiteral("role"));
            setAssistiveName(*chip, QStringLiteral("Role: ") + text);
            chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            identityRow->addWidget(chip, 0, Qt::AlignVCenter);
        }
    }
    auto *pill = new ConversationStatePill(m_inputs.state, identity);
    pill->setObjectName(QStringLiteral("state"));
    pill->setToolTip(m_inputs.statusLabel);
    identityRow->addWidget(pill, 0, Qt::AlignVCenter);
    identityRow->addStretch(1);
    m_parts->identity = identity;

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("controls"));
    auto *controlsRow = new QHBoxLayout(controls);
    controlsRow->setContentsMargins(0, 0, 0, 0);
    controlsRow->setSpacing(6);
    const auto control = [&](const char *name, const char *symbol, const QString &help, const QString &label) {
        auto *icon = new ConversationToolbarIcon(QString::fromLatin1(symbol), false, controls);
        icon->setObjectName(QString::fromLatin1(name));
        icon->setToolTip(help);
        setAssistiveName(*icon, label);
        controlsRow->addWidget(icon);
        return icon;
    };
    m_parts->copy = control("copyLink", "link",
                            QStringLiteral("Copy link · ") + QString::fromStdString(ConversationLink::of(m_runtime.id())),
                            QStringLiteral("Copy link"));
    connect(m_parts->copy, &QAbstractButton::clicked, this, &ConversationHeader::copyLink);
    if (m_inputs.popOut) {
        auto *popOut = control("popOut", "arrow.up.right.square", QStringLiteral("Open in a new window"),
                               QStringLiteral("Pop out"));
        connect(popOut, &QAbstractButton::clicked, this, [this] { m_inputs.popOut(); });
    }
    if (!m_inputs.docked && m_inputs.selectInspector) {
        m_parts->picker = new ConversationInspectorPicker(
            m_inputs.inspector,
            {ConversationInspectorTab::claude, ConversationInspectorTab::files, ConversationInspectorTab::attachments,
             ConversationInspectorTab::details},
            m_runtime.claudeCount(), m_inputs.motion, m_inputs.selectInspector, controls);
        controlsRow->addWidget(m_parts->picker);
    }
    if (m_inputs.close) {
        auto *close = control("close", "xmark", QStringLiteral("Close"), QStringLiteral("Close"));
        connect(close, &QAbstractButton::clicked, this, [this] { m_inputs.close(); });
    }
    controls->setFixedSize(controls->sizeHint());
    m_parts->controls = controls;
    showCopied();

    const auto &facts = m_lifecycle.facts();
    if (facts && facts->story) {
        const ConversationLifecycle::Story &story = *facts->story;
        m_parts->story = story;
        auto *section = new QWidget(this);
        section->setObjectName(QStringLiteral("story"));
        auto *stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(stackSpacing);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        auto *bar = new StageBar(story.segments, StageBarForm::full, false, story.parts, std::nullopt);
        bar->setObjectName(QStringLiteral("stageBar"));
        line->addWidget(bar, 1, Qt::AlignVCenter);
        if (story.chip) {
            auto *chip = new InputChipButton(*story.chip, false, std::nullopt,
                                             [this](const QUuid &input) { openInput(input); });
            chip->setObjectName(QStringLiteral("inputChip"));
            line->addWidget(chip, 0, Qt::AlignVCenter);
        }
        stack->addLayout(line);
        if (showsSubtasks(story)) {
            auto *cards = new SubtaskCards(story.subtasks, [this](const QUuid &input) { openInput(input); },
                                           m_inputs.palette);
            cards->setObjectName(QStringLiteral("subtasks"));
            stack->addWidget(cards);
        }
        m_parts->storySection = section;
    }
    for (QWidget *part : {m_parts->identity, m_parts->controls, m_parts->storySection})
        if (part)
            part->show();
    updateGeometry();
    arrange();
    update();
}

void ConversationHeader::copyLink()
{
    const QString link = QString::fromStdString(ConversationLink::of(m_runtime.id()));
    QGuiApplication::clipboard()->setText(link);
    m_copied = true;
    // Each copy clears the mark on its own time; a later copy does not
    // hold the earlier one's reset back.
    m_resets.push_back(m_clock.schedule(copiedFor, [this] {
        m_copied = false;
        showCopied();
    }));
    showCopied();
}

void ConversationHeader::showCopied()
{
    ConversationToolbarIcon *copy = m_parts ? m_parts->copy : nullptr;
    if (!copy)
        return;
    copy->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("link"));
    copy->setTint(m_copied ? LifecycleStyle::success : QuorlTheme::ink);
    setAssistiveName(*copy, m_copied ? QStringLiteral("Link copied") : QStringLiteral("Copy link"));
}

void ConversationHeader::openInput(const QUuid &input)
{
    if (!m_openWindow)
        return;
    const Conversation &record = m_runtime.record();
    m_openWindow({record.workflowProject.value_or(record.project), input});
}

int ConversationHeader::leadingInset() const
{
    return sideInset;
}

int ConversationHeader::verticalInset() const
{
    return m_inputs.trail ? 4 : 8;
}

int ConversationHeader::topRowHeight(bool oneLine) const
{
    const int identity = m_parts->identity->sizeHint().height();
    const int controls = m_parts->controls->height();
    return oneLine ? std::max(identity, controls) : identity + stackSpacing + controls;
}

int ConversationHeader::heightForWidth(int width) const
{
    // A layout asks with the room it has, also when the header may not take
    // all of it.
    width = std::min(width, maximumWidth());
    const int content = width - leadingInset() - sideInset;
    const bool oneLine = m_parts->identity->sizeHint().width() + oneLineSpacing + m_parts->controls->width() <= content;
    int height = 2 * verticalInset() + topRowHeight(oneLine);
    if (m_parts->storySection)
        height += stackSpacing + m_parts->storySection->sizeHint().height();
    return height;
}

QSize ConversationHeader::sizeHint() const
{
    const int width = leadingInset() + m_parts->identity->sizeHint().width() + oneLineSpacing
        + m_parts->controls->width() + sideInset;
    return {width, heightForWidth(width)};
}

QSize ConversationHeader::minimumSizeHint() const
{
    const int width = leadingInset() + m_parts->controls->width() + sideInset;
    return {width, heightForWidth(width)};
}

void ConversationHeader::resizeEvent(QResizeEvent *)
{
    arrange();
}

void ConversationHeader::arrange()
{
    const int left = leadingInset();
    const int content = std::max(width() - left - sideInset, 0);
    const QSize controls = m_parts->controls->size();
    const int identityIdeal = m_parts->identity->sizeHint().width();
    m_oneLine = identityIdeal + oneLineSpacing + controls.width() <= content;
    int top = verticalInset();
    const int identityHeight = m_parts->identity->sizeHint().height();
    if (m_oneLine) {
        const int row = topRowHeight(true);
        const int identityWidth = std::max(content - oneLineSpacing - controls.width(), identityLeast);
        m_parts->identity->setGeometry(left, top + (row - identityHeight) / 2, identityWidth, identityHeight);
        m_parts->controls->move(left + content - controls.width(), top + (row - controls.height()) / 2);
        top += row;
    } else {
        m_parts->identity->setGeometry(left, top, content, identityHeight);
        m_parts->controls->move(left + content - controls.width(), top + identityHeight + stackSpacing);
        top += topRowHeight(false);
    }
    if (m_parts->storySection) {
        top += stackSpacing;
        m_parts->storySection->setGeometry(left, top, content, m_parts->storySection->sizeHint().height());
    }
}

void ConversationHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_inputs.palette ? m_inputs.palette->background : QuorlTheme::card.in(palette()));
}

} // namespace quorl
