#include "conversations/views/conversation_view.h"

#include "app/conversations/conversation_commands.h"
#include "app/conversations/conversation_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/conversation_view_rules.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer.h"
#include "conversations/views/composer/conversation_input_region.h"
#include "conversations/views/conversation_history_load.h"
#include "conversations/views/conversation_history_sheet.h"
#include "conversations/views/conversation_read_presence.h"
#include "conversations/views/conversation_subject_window.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/inspector/conversation_inspector.h"
#include "conversations/views/inspector/conversation_inspector_open.h"
#include "conversations/views/inspector/conversation_inspector_picker.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/transcript_navigation.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/views/focused_values.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/symbol_view.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

namespace Rules = ConversationViewRules;
using ConversationViewParts::secondary;
using ConversationViewParts::tertiary;

using ConversationViewParts::qt;

// A one-point line in the theme's border colour.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QuorlTheme::border.in(palette()));
    }
};

// The split between the transcript and the inspector, its handle drawn as
// the same one-point line, so the column stands apart in both appearances.
class InspectorSplit final : public QSplitter {
    class Handle final : public QSplitterHandle {
    public:
        using QSplitterHandle::QSplitterHandle;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter(this).fillRect(rect(), QuorlTheme::border.in(palette()));
        }
    };

public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle *createHandle() override { return new Handle(orientation(), this); }
};

// A widget filled with one theme colour.
class Filled final : public QWidget {
public:
    Filled(ThemeColour colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour.in(palette())); }

private:
    ThemeColour m_colour;
};

// Holds its content at the content's own height in its middle, and hides it
// when there is less room than that: the transcript is what gives way in a
// small view, and a cut or squeezed line reads as broken.
class CentredAtOwnHeight final : public QWidget {
public:
    explicit CentredAtOwnHeight(QWidget *parent) : QWidget(parent), m_content(new QWidget(this)) {}

    QWidget *content() const { return m_content; }
    QSize sizeHint() const override { return m_content->sizeHint(); }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent *event) override
    {
        // The content's texts change after it is placed.
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        const int own = m_content->sizeHint().height();
        m_content->setGeometry(0, std::max(0, (height() - own) / 2), width(), own);
        m_content->setVisible(own <= height());
    }

    QWidget *m_content;
};

QPushButton *textButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
    return button;
}

} // namespace

TranscriptViewport &conversationViewport(ConversationRuntime &runtime)
{
    if (auto *viewport = runtime.findChild<TranscriptViewport *>(QString(), Qt::FindDirectChildrenOnly))
        return *viewport;
    auto *viewport = new TranscriptViewport(&runtime);
    QObject::connect(&runtime, &ConversationRuntime::historyReset, viewport, &TranscriptViewport::forgetPlace);
    return *viewport;
}

ConversationView::ConversationView(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                   const ConversationViewServices &services, ConversationViewOptions options,
                                   QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_services(services),
      m_options(std::move(options)),
      m_lifecycle(new ConversationLifecycleModel(services.clock, services.reading, this)),
      m_editorHandle(new ComposerEditorHandle(this))
{
    setObjectName(QStringLiteral("conversationView"));
    m_inspectorTab = m_options.inspector;
    setAutoFillBackground(true);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, QuorlTheme::canvas.in(palette()));
    setPalette(canvas);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new ConversationHeader(services.clock, *m_runtime, *m_lifecycle, services.openDecision,
                                      headerInputs(), this);
    m_header->setObjectName(QStringLiteral("header"));
    column->addWidget(m_header);
    column->addWidget(new Divider(this));

    m_split = new InspectorSplit(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("split"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_split->addWidget(makeTranscriptColumn());
    column->addWidget(m_split, 1);

    m_region = new ConversationInputRegion(model, m_runtime, *m_lifecycle, *m_editorHandle, services,
                                           m_options.preview, m_options.hosting, this);
    column->addWidget(m_region);
    connect(m_region, &ConversationInputRegion::stateChanged, this, [this] { refresh(); });

    if (!m_options.preview) {
        m_presence = new ConversationReadPresence(this);
        m_presence->bind(m_runtime.get());
    }
    placeInspector();

    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    connect(m_lifecycle, &ConversationLifecycleModel::changed, this, [this] { refreshHeader(); });
    refresh();
}

ConversationView::~ConversationView()
{
    stopTask();
    if (m_presence)
        m_presence->unbind();
}

TranscriptViewport &ConversationView::viewport() const
{
    return m_options.windowViewport ? *m_options.windowViewport : conversationViewport(*m_runtime);
}

QWidget *ConversationView::makeTranscriptColumn()
{
    m_transcriptColumn = new QWidget(m_split);
    m_transcriptColumn->setObjectName(QStringLiteral("transcriptColumn"));
    m_transcriptColumn->setMinimumWidth(Rules::transcriptMinimumWidth);
    auto *column = new QVBoxLayout(m_transcriptColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_banner = new QWidget(m_transcriptColumn);
    m_banner->setObjectName(QStringLiteral("historyBanner"));
    auto *bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    bannerColumn->setSpacing(0);
    auto *bannerRow = new Filled(QuorlTheme::card, m_banner);
    auto *row = new QHBoxLayout(bannerRow);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("clock.badge.exclamationmark"), 15, secondary, bannerRow), 0,
                   Qt::AlignTop);
    m_bannerText = ConversationViewParts::text({}, QuorlTheme::font(13), QuorlTheme::ink, true, bannerRow);
    m_bannerText->setObjectName(QStringLiteral("historyIssue"));
    row->addWidget(m_bannerText, 1, Qt::AlignTop);
    if (!m_options.preview) {
        m_reload = textButton(QStringLiteral("Reload history"), bannerRow);
        m_reload->setObjectName(QStringLiteral("reloadHistory"));
        connect(m_reload, &QPushButton::clicked, this, [this] {
            if (m_model)
                startDetached(refreshConversation(*m_model, m_runtime, true), m_model->sharedLog());
        });
        row->addWidget(m_reload, 0, Qt::AlignTop);
    }
    bannerColumn->addWidget(bannerRow);
    bannerColumn->addWidget(new Divider(m_banner));
    column->addWidget(m_banner);

    m_stackArea = new QWidget(m_transcriptColumn);
    auto *stackLayout = new QVBoxLayout(m_stackArea);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_stackArea);
    stackLayout->addWidget(m_stack);

    auto *emptyPage = new CentredAtOwnHeight(m_stack);
    m_empty = emptyPage;
    m_empty->setObjectName(QStringLiteral("emptyState"));
    QWidget *emptyContent = emptyPage->content();
    auto *empty = new QVBoxLayout(emptyContent);
    empty->setSpacing(12);
    empty->addWidget(new SymbolView(QStringLiteral("bubble.left.and.text.bubble.right"), 30, tertiary, emptyContent),
                     0, Qt::AlignHCenter);
    m_emptyTitle = ConversationViewParts::text({}, QuorlTheme::font(24, QFont::Medium), QuorlTheme::ink, false);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle);
    m_emptyDetail = ConversationViewParts::text({}, QuorlTheme::font(14), secondary, false);
    m_emptyDetail->setObjectName(QStringLiteral("emptyDetail"));
    m_emptyDetail->setAlignment(Qt::AlignHCenter);
    empty->addWidget(m_emptyDetail);
    m_stack->addWidget(m_empty);

    m_transcript = new TranscriptView(viewport(), m_services.links, m_services.clock, false, m_stack);
    m_stack->addWidget(m_transcript);
    m_navigation = new TranscriptNavigation(viewport(), m_stackArea);
    m_navigation->raise();
    m_stackArea->installEventFilter(this);
    column->addWidget(m_stackArea, 1);
    return m_transcriptColumn;
}

ConversationAuraState ConversationView::aura() const
{
    return conversationAura(*m_runtime, *m_lifecycle);
}

std::function<void()> ConversationView::ownPopOut() const
{
    if (m_options.previewPopOut)
        return m_options.previewPopOut;
    SceneRegistry *scenes = m_services.scenes;
    if (!scenes)
        return {};
    // The subject's window, else the conversation's own, as it stands when
    // the person asks.
    std::weak_ptr<ConversationRuntime> weak = m_runtime;
    const bool preview = m_options.preview;
    return [weak, preview, scenes] {
        if (const auto runtime = weak.lock())
            ConversationSubjectWindow::open(ConversationSubjectWindow::target(*runtime, preview),
                                            ConversationWindowTarget{runtime->id(), preview, std::nullopt}, *scenes);
    };
}

ConversationHeader::Inputs ConversationView::headerInputs() const
{
    return headerInputsFor(aura());
}

ConversationHeader::Inputs ConversationView::headerInputsFor(ConversationAuraState aura) const
{
    ConversationHeader::Inputs inputs;
    inputs.state = Rules::headerState(aura);
    inputs.statusLabel = qt(Rules::statusLabel(aura, m_runtime->activityLabel()));
    inputs.docked = m_options.dock.has_value();
    if (m_options.dock) {
        inputs.popOut = m_options.dock->popOut;
        inputs.close = m_options.dock->close;
    } else if (!m_options.detached) {
        inputs.popOut = m_options.popOutAction ? m_options.popOutAction : ownPopOut();
    }
    if (!m_options.dock) {
        inputs.inspector = m_inspectorTab;
        QPointer<ConversationView> self(const_cast<ConversationView *>(this));
        inputs.selectInspector = [self](std::optional<ConversationInspectorTab> tab) {
            if (self)
                self->setInspectorTab(tab);
        };
        inputs.motion = &m_services.motion;
    }
    if (m_options.ownWindow && !m_options.preview) {
        inputs.palette = m_options.palette;
        inputs.trail = m_options.trail;
    }
    return inputs;
}

void ConversationView::refresh()
{
    refreshHeader();
    refreshTranscript();
    const bool questions = answersQuestionsHere(*m_runtime);
    m_transcriptColumn->setMinimumHeight(questions ? Rules::transcriptMinimumHeightUnderQuestions
                                                   : Rules::transcriptMinimumHeight);
    publish();
}

void ConversationView::refreshHeader()
{
    // The header draws itself again only when what it is given changed.
    const ConversationHeader::Inputs inputs = headerInputs();
    const ConversationHeader::Inputs &shown = m_header->inputs();
    if (inputs.state != shown.state || inputs.statusLabel != shown.statusLabel
        || bool(inputs.popOut) != bool(shown.popOut) || bool(inputs.close) != bool(shown.close)
        || inputs.trail != shown.trail)
        m_header->setInputs(inputs);
}

void ConversationView::refreshTranscript()
{
    ConversationRuntime &runtime = *m_runtime;
    const std::optional<std::string> &issue = runtime.historyIssue();
    m_banner->setVisible(issue.has_value());
    m_bannerText->setText(qt(issue.value_or("")));
    if (m_reload)
        m_reload->setEnabled(!runtime.busy() && !runtime.loadingHistory() && !runtime.forking());

    if (runtime.entries().empty()) {
        m_emptyTitle->setText(qt(Rules::emptyTitle(runtime.loadingHistory(), issue.has_value())));
        m_emptyDetail->setText(qt(Rules::emptyDetail(runtime.record().project)));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_transcript);
    TranscriptViewOptions input;
    input.assistantName = qt(Rules::assistantName(runtime.record().provider));
    input.working = runtime.busy();
    if (m_model)
        input.imageRoots = Rules::imageRoots(runtime.record().project, m_model->attachmentsDirectory());
    input.mediaRevision = runtime.historyRevision;
    input.historyActionsEnabled = !runtime.busy() && !runtime.forking() && !runtime.loadingHistory()
                                  && !runtime.historyReloadRequired() && !runtime.needsRecordSave()
                                  && runtime.approvals().empty();
    QPointer<ConversationView> self(this);
    input.historyAction = [self](const TranscriptEntry &entry, ConversationHistoryAction action) {
        if (self)
            self->chooseHistoryAction(entry, action);
    };
    input.runCode = [self](const std::string &code) {
        if (self && self->m_model)
            self->m_model->runCode(code, *self->m_runtime, self->m_options.preview);
    };
    m_transcript->update(runtime.sharedEntries(), runtime.entriesChangedSince(m_entriesShown), input);
    m_entriesShown = runtime.entriesRevision();
}

void ConversationView::chooseHistoryAction(const TranscriptEntry &entry, ConversationHistoryAction action)
{
    m_runtime->setHistoryActionError(std::nullopt);
    m_runtime->setForkError(std::nullopt);
    m_historySelection = ConversationHistorySelection::make(action, entry, *m_runtime);
    if (m_sheet) {
        m_sheet->disconnect(this);
        m_sheet->deleteLater();
    }
    if (!m_historySelection || !m_model)
        return;
    m_sheet = new ConversationHistorySheet(*m_model, m_runtime, *m_historySelection, m_options.preview,
                                           m_services.openConversationWindow, this);
    m_sheet->setWindowModality(Qt::WindowModal);
    // Closing the sheet, whichever way, ends the selection.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_historySelection.reset();
        if (m_sheet)
            m_sheet->deleteLater();
    });
    m_sheet->open();
}

ConversationHistorySheet *ConversationView::historySheet() const
{
    return m_sheet.data();
}

void ConversationView::setInspectorTab(std::optional<ConversationInspectorTab> tab)
{
    if (tab == m_inspectorTab)
        return;
    m_inspectorTab = tab;
    m_header->setInspector(tab);
    placeInspector();
}

void ConversationView::placeInspector()
{
    delete m_inspector;
    m_inspector = nullptr;
    const bool shown = m_inspectorTab && !m_options.dock && m_model;
    if (shown) {
        m_inspector = new ConversationInspector(*m_model, m_runtime, *m_lifecycle, *m_inspectorTab,
                                                m_options.preview, m_services.inspector);
        m_split->addWidget(m_inspector);
        m_split->setStretchFactor(0, 1);
        m_split->setStretchFactor(1, 0);
    }
    ConversationInspectorOpen::report(*this, shown);
}

void ConversationView::publish()
{
    FocusedValues values;
    values.composerEditor = m_editorHandle;
    values.conversationCommands = std::make_shared<const ConversationCommands>(m_region->composer().commands());
    values.transcriptViewport = &viewport();
    publishFocusedValues(this, std::move(values));
}

void ConversationView::placeNavigation()
{
    // Its own minimum is larger than the tool button's hint.
    const QSize size = m_navigation->sizeHint().expandedTo(m_navigation->minimumSize());
    m_navigation->setGeometry(m_stackArea->width() - size.width() - 12, m_stackArea->height() - size.height() - 12,
                              size.width(), size.height());
}

bool ConversationView::eventFilter(QObject *watched, QEvent *event)
{
    // The transcript's room changes without the view's size: the message
    // box grows, a banner shows, the inspector opens beside it.
    if (watched == m_stackArea && event->type() == QEvent::Resize)
        placeNavigation();
    return QWidget::eventFilter(watched, event);
}

void ConversationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeNavigation();
    if (event->spontaneous() || m_shownOnce)
        return;
    m_shownOnce = true;
    // A question already in the message box's place when the conversation
    // opens takes the keyboard the box would have taken. A conversation
    // opened by moving through a list with the keyboard leaves it in the
    // list, where the person goes on moving; one clicked in it takes it.
    const auto *list = qobject_cast<const QAbstractItemView *>(window()->focusWidget());
    const bool browsing = list && !isAncestorOf(list) && !FocusRing::placedByMouse(*list);
    if (m_options.preview)
        m_region->composer().setComposing(false);
    else if (!browsing)
        m_region->takeKeyboard();
    startTask();
}

void ConversationView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_shownOnce = false;
    stopTask();
}

void ConversationView::stopTask()
{
    ++m_generation;
    m_nextLoad.cancel();
    m_recordChanges.cancel();
}

void ConversationView::startTask()
{
    const int generation = ++m_generation;
    m_nextLoad.cancel();
    QPointer<ConversationView> self(this);
    m_recordChanges = m_services.hub.subscribe(std::string(ProjectStore::didChange), [self](QObject *) {
        if (self && self->isVisible())
            self->loadLifecycle();
    });
    auto task = [](QPointer<ConversationView> self, int generation) -> QCoro::Task<void> {
        if (!self->m_options.preview && self->m_model) {
            auto loading = loadMissingHistory(*self->m_model, self->m_runtime);
            co_await loading;
        }
        if (self)
            self->loadLoop(generation);
    };
    startDetached(task(self, generation), m_model ? m_model->sharedLog() : nullptr);
}

void ConversationView::loadLifecycle()
{
    loadLoop(-1);
}

void ConversationView::loadLoop(int generation)
{
    // `generation` -1 is a single load; any other the loop of that start.
    if (generation != -1 && generation != m_generation)
        return;
    ++m_loads;
    auto task = [](QPointer<ConversationView> self, int generation) -> QCoro::Task<void> {
        AppModel *model = self->m_model;
        std::shared_ptr<ProjectStore> store = model ? model->record() : nullptr;
        std::optional<std::filesystem::path> project = model ? model->project() : std::nullopt;
        auto loading = self->m_lifecycle->load(std::move(store), std::move(project), self->m_runtime->record(),
                                               self->m_runtime->id());
        co_await loading;
        if (self)
            ++self->m_loadsEnded;
        if (!self || generation == -1 || generation != self->m_generation)
            co_return;
        self->m_nextLoad = self->m_services.clock.schedule(lifecycleInterval, [self, generation] {
            if (self)
                self->loadLoop(generation);
        });
    };
    startDetached(task(QPointer<ConversationView>(this), generation), m_model ? m_model->sharedLog() : nullptr);
}

} // namespace quorl
