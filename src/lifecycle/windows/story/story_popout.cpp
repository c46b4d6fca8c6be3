#include "lifecycle/windows/story/story_popout.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/conversation_split.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/story_record_texts.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/story/story_detail_pane.h"
#include "lifecycle/windows/story/story_record_pane.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "window_kit/window_trail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The pop-out's own ground, under its head and its panes.
class StoryPopoutGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

// The bar that leads to the story's epic, over a rule along its bottom.
class StoryEpicBar final : public QWidget {
public:
    StoryEpicBar(const QString &place, std::function<void()> openEpic, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("epicBar"));
        setFixedHeight(px(38.4));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(px(14.4), 0, px(14.4), 1);
        row->setSpacing(px(9.6));
        row->addWidget(new SymbolView(QStringLiteral("paperplane"), 11, LifecycleStyle::mutedForeground, this));
        auto *label = new ThemedLabel(place, LifecycleStyle::foreground, QuorlTheme::font(14.4), this);
        label->setObjectName(QStringLiteral("epicPlace"));
        row->addWidget(label);
        row->addStretch(1);
        auto *open = new QPushButton(QStringLiteral("Open epic"), this);
        open->setObjectName(QStringLiteral("openEpic"));
        open->setIcon(QIcon(QPixmap::fromImage(drawSymbol(QStringLiteral("arrow.up.right.square"), 12, Qt::black, 2.0))));
        open->setIconSize(QSize(12, 12));
        open->setToolTip(QStringLiteral("The epic's window, at this story"));
        (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*open);
        connect(open, &QPushButton::clicked, this, [openEpic = std::move(openEpic)] {
            if (openEpic)
                openEpic();
        });
        row->addWidget(open);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }
};

} // namespace

StoryPopout::StoryPopout(AppModel &model, std::shared_ptr<ProjectStore> store,
    std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story, bool windowed, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_snapshot(std::move(snapshot)),
      m_story(std::move(story)), m_windowed(windowed), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("storyPopout"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *ground = new StoryPopoutGround(this);
    outer->addWidget(ground);
    m_layout = new QVBoxLayout(ground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuildHead();
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

StoryPopout::~StoryPopout() = default;

void StoryPopout::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story)
{
    m_snapshot = std::move(snapshot);
    m_story = std::move(story);
    rebuildHead();
    refresh();
}

void StoryPopout::rebuildHead()
{
    if (!m_model)
        return;
    WorkPopoutHead::Fields fields;
    fields.kicker = QString::fromStdString(StoryRecordTexts::kicker(m_story, *m_snapshot));
    fields.windowed = m_windowed;
    fields.palette = m_model->projectPalette();
    fields.warnings = m_story.warnings;
    fields.popOut = m_hooks.popOut;
    fields.close = m_hooks.close;
    fields.opensConversation = true;
    if (m_windowed)
        fields.trail = new WindowTrail(*m_model, WindowPlace(WorkspaceSection::stories, "Stories", m_story.title));
    auto *head = new WorkPopoutHead(std::move(fields));
    // Drawn anew with every snapshot, the head and the epic bar keep the
    // keyboard at its place among their controls: the control that had it
    // goes with the old ones, and the focus would go to nothing. The bar's
    // place is noted before the old head goes, which hands its focus on to
    // the next control.
    replaceKeepingFocus(m_epicBar, [&] {
        replaceKeepingFocus(m_head, [&] {
            replaceInLayoutLater(*m_layout, m_head, head);
            m_head = head;
            return head;
        });

        if (m_epicBar) {
            m_epicBar->hide();
            m_epicBar->deleteLater();
            m_epicBar = nullptr;
        }
        const std::optional<std::string> place = m_snapshot->place(m_story);
        if (m_hooks.openEpic && place) {
            m_epicBar = new StoryEpicBar(QString::fromStdString(*place), m_hooks.openEpic, this);
            m_layout->insertWidget(1, m_epicBar);
        }
        return m_epicBar;
    });
}

void StoryPopout::refresh()
{
    if (!m_model)
        return;
    std::shared_ptr<ConversationRuntime> found =
        m_windowed ? m_model->conversation(m_story.id, ConversationRole::developer) : nullptr;
    // The split needs the views' services and the place of its divider.
    const bool splits = found && m_hooks.conversations && m_hooks.defaults;
    if (splits && m_split) {
        m_splitRecord->setSnapshot(m_snapshot, m_story);
        if (auto *conversation = qobject_cast<EmbeddedConversation *>(m_split->trailing()))
            conversation->setRuntime(std::move(found));
        return;
    }
    if (!splits && m_detail) {
        m_detail->setSnapshot(m_snapshot, m_story);
        return;
    }
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_split = nullptr;
    m_splitRecord = nullptr;
    m_detail = nullptr;
    QPointer<AppModel> model = m_model;
    const ConversationViewServices *services = m_hooks.conversations;
    if (splits) {
        m_splitRecord = new StoryRecordPane(
            m_store,
            [model, services](const QUuid &input) {
                if (model)
                    StoryDetailPane::openInput(*model, services, input);
            },
            m_snapshot, m_story, {}, {});
        auto *conversation = new EmbeddedConversation(*m_model, std::move(found), EmbeddedPopOut::alone(), *services);
        m_split = new ConversationSplit(*m_hooks.defaults, QString::fromLatin1(ConversationSplit::storyKey), 320,
                                        m_splitRecord, conversation);
        m_body = m_split;
    } else {
        StoryDetailPane::DigDeeperAction digging;
        if (m_story.column == StoryColumn::unallocated)
            digging = [popout = QPointer<StoryPopout>(this)](const std::string &words) {
                if (popout)
                    popout->digDeeper(words);
            };
        std::function<void()> started = m_windowed ? std::function<void()>() : m_hooks.popOut;
        m_detail = new StoryDetailPane(*m_model, m_store, m_snapshot, m_story, std::move(digging), false,
                                       std::move(started), EmbeddedPopOut::alone(), services);
        m_body = m_detail;
    }
    m_layout->addWidget(m_body, 1);
}

void StoryPopout::digDeeper(const std::string &words)
{
    if (!m_model)
        return;
    startDetached(runDigDeeper(m_model, m_story, words, m_hooks.close));
}

QCoro::Task<void> StoryPopout::runDigDeeper(QPointer<AppModel> model, StoryEntry story, std::string words,
                                            std::function<void()> close)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            throw QuorlError("No project record is open.");
        std::shared_ptr<LifecycleActing> actions = model->actions();
        auto resolving = actions->resolve(story.id, ItemVerdict::digDeeper, words);
        co_await std::move(resolving);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure) {
        if (model)
            model->setIssue("\u2018" + story.title + "\u2019 could not go back to Planning: " + *failure);
        co_return;
    }
    if (close)
        close();
}

} // namespace quorl
