#include "conversations/views/inspector/conversation_inspector.h"

#include "app/archive_roots.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_time.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/views/composer/staged_attachment_strip.h"
#include "conversations/views/conversation_archive_list.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "core/json/json_value.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using ConversationViewParts::qt;

constexpr int blockInset = 14; // 14.4 rounded to whole pixels

QLabel *inspectorText(const QString &value, double size, ThemeColour colour, bool selectable, QWidget *parent,
                      QFont::Weight weight = QFont::Normal)
{
    return ConversationViewParts::text(value, QuorlTheme::font(size, weight), colour, selectable, parent);
}

// The mark column of an item or process row: a frame 14 px wide with the
// mark moved down from the top.
QWidget *markColumn(QWidget *mark, int down, QWidget *parent)
{
    auto *column = new QWidget(parent);
    column->setFixedWidth(14);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, down, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mark, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
    return column;
}

QWidget *markedRow(QWidget *mark, int down, const QString &text, const std::optional<QString> &meta, QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(markColumn(mark, down, row), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(inspectorText(text, 12, LifecycleStyle::foreground, false, row));
    if (meta)
        lines->addWidget(inspectorText(*meta, 11, LifecycleStyle::mutedForeground, false, row));
    layout->addLayout(lines, 1);
    return row;
}

// The one-pixel line above the archive list, in the palette's border colour.
class ArchiveDivider final : public QWidget {
public:
    explicit ArchiveDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::border.in(palette()));
    }
};

struct TodoLook {
    const char *symbol;
    ThemeColour tint;
};

TodoLook todoLook(ConversationTask::Status status)
{
    switch (status) {
    case ConversationTask::Status::pending:
        return {"circle", LifecycleStyle::mutedForeground};
    case ConversationTask::Status::inProgress:
        return {"circle.lefthalf.filled", LifecycleStyle::blue};
    case ConversationTask::Status::completed:
        return {"checkmark", LifecycleStyle::mutedForeground};
    }
    return {"circle", LifecycleStyle::mutedForeground};
}

} // namespace

InspectorBlock::InspectorBlock(const QString &label, const std::optional<QString> &trailing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("block"));
    setAssistiveName(*this, label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(blockInset, blockInset, blockInset, blockInset + 1);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = inspectorText(label, 11, LifecycleStyle::mutedForeground, false, this, QFont::Medium);
    title->setObjectName(QStringLiteral("blockLabel"));
    header->addWidget(title, 1, Qt::AlignBaseline);
    if (trailing) {
        auto *side = inspectorText(*trailing, 11, LifecycleStyle::mutedForeground, false, this, QFont::Medium);
        side->setObjectName(QStringLiteral("blockTrailing"));
        side->setWordWrap(false);
        header->addWidget(side, 0, Qt::AlignBaseline);
    }
    column->addLayout(header);
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    column->addLayout(m_content);
}

void InspectorBlock::add(QWidget *content)
{
    content->setParent(this);
    m_content->addWidget(content);
}

void InspectorBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), faded(LifecycleStyle::border.in(palette()), 0.5));
}

InspectorRows::InspectorRows(const std::vector<ConversationLifecycle::Row> &rows, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rows"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const ConversationLifecycle::Row &row : rows) {
        auto *pair = new QVBoxLayout;
        pair->setSpacing(2);
        auto *key = inspectorText(qt(row.key), 11, LifecycleStyle::mutedForeground, false, this);
        key->setObjectName(QStringLiteral("key"));
        pair->addWidget(key);
        auto *value = inspectorText(qt(row.value), 12, LifecycleStyle::foreground, true, this);
        value->setObjectName(QStringLiteral("value"));
        pair->addWidget(value);
        column->addLayout(pair);
    }
}

InspectorItem::InspectorItem(const QString &symbol, ThemeColour tint, const QString &text,
                             const std::optional<QString> &meta, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("item"));
    auto *mark = new SymbolView(symbol, 11, tint, this);
    mark->setObjectName(QStringLiteral("symbol"));
    markedRow(mark, 2, text, meta, this);
    setAssistiveName(*this, meta ? text + QStringLiteral(", ") + *meta : text);
}

InspectorProcess::InspectorProcess(const QString &text, const std::optional<QString> &meta, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("process"));
    markedRow(new LifecycleMark(LifecycleMark::Kind::run, 7, this), 4, text, meta, this);
}

InspectorNone::InspectorNone(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("none"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inspectorText(text, 12, LifecycleStyle::mutedForeground, false, this));
}

PreviewUnavailable::PreviewUnavailable(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewUnavailable"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inspectorText(text, 13, QuorlTheme::muted, false, this));
}

struct ConversationInspector::Drawn {
    std::optional<std::string> issue;
    Provider provider = Provider::claude;
    std::optional<std::vector<ConversationTask>> checklist;
    std::map<std::string, std::string> tasks;
    std::map<std::string, JSONValue> taskDetails;
    std::set<std::string> commands;
    std::optional<ConversationLifecycle> facts;
    std::optional<Conversation> record;
    std::string source;
    bool archives = false;

    bool operator==(const Drawn &) const = default;
};

ConversationInspector::~ConversationInspector() = default;

ConversationInspector::ConversationInspector(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                             ConversationLifecycleModel &lifecycle, ConversationInspectorTab tab,
                                             bool preview, ConversationInspectorServices services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_lifecycle(lifecycle), m_tab(tab),
      m_preview(preview), m_services(std::move(services))
{
    setObjectName(QStringLiteral("inspector"));
    setMinimumWidth(int(leastWidth));
    setMaximumWidth(int(std::ceil(mostWidth)));
    setAssistiveName(*this, qt(std::string(rawValue(tab))));
    setFont(QuorlTheme::font(13));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    passTabThrough(*scroll, QStringLiteral("Inspector"));
    scroll->setObjectName(QStringLiteral("inspectorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("inspectorContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    scroll->setWidget(content);
    // Taking the widget fills its background; the column's own shows through.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);

    if (m_tab == ConversationInspectorTab::files)
        fillFiles();
    else if (m_tab == ConversationInspectorTab::attachments)
        fillAttachments();

    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    refreshAfterChanges(model, *this, [this] { refresh(); });
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    connect(&m_lifecycle, &ConversationLifecycleModel::changed, this, [this] { refresh(); });
    refresh();
}

QSize ConversationInspector::sizeHint() const
{
    return {int(std::ceil(mostWidth)), QWidget::sizeHint().height()};
}

void ConversationInspector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    painter.fillRect(rect(), faded(LifecycleStyle::muted.in(palette()), 0.3));
}

void ConversationInspector::add(QWidget *block)
{
    // Every block goes above the closing stretch.
    m_column->insertWidget(m_column->count() - 1, block);
}

void ConversationInspector::refreshRecord()
{
    delete m_record;
    m_record = nullptr;
    const std::optional<std::string> &issue = m_lifecycle.issue();
    if (!issue)
        return;
    auto *block = new InspectorBlock(QStringLiteral("Record"), std::nullopt);
    block->setObjectName(QStringLiteral("recordBlock"));
    auto *sentence = inspectorText(qt(*issue), 12, LifecycleStyle::destructive, true, block);
    sentence->setObjectName(QStringLiteral("recordIssue"));
    block->add(sentence);
    m_column->insertWidget(0, block);
    m_record = block;
}

void ConversationInspector::refresh()
{
    Drawn now;
    now.issue = m_lifecycle.issue();
    const ConversationRuntime &runtime = *m_runtime;
    switch (m_tab) {
    case ConversationInspectorTab::claude:
        now.provider = runtime.record().provider;
        now.checklist = runtime.checklist();
        now.tasks = runtime.claudeActivity().tasks;
        now.taskDetails = runtime.claudeActivity().taskDetails;
        now.commands = runtime.activeCommands();
        break;
    case ConversationInspectorTab::files:
        now.facts = m_lifecycle.facts();
        break;
    case ConversationInspectorTab::attachments:
        now.archives = std::any_of(runtime.entries().begin(), runtime.entries().end(),
                                   [](const TranscriptEntry &entry) { return entry.archive.has_value(); });
        break;
    case ConversationInspectorTab::details:
        now.facts = m_lifecycle.facts();
        now.record = runtime.record();
        if (m_model && runtime.record().forkedFrom)
            now.source = forkSourceName(*m_model, *runtime.record().forkedFrom);
        break;
    }
    if (m_drawn && *m_drawn == now)
        return;
    m_drawn = std::make_unique<Drawn>(std::move(now));
    refreshRecord();
    delete m_redrawn;
    m_redrawn = new QWidget;
    m_redrawn->setObjectName(QStringLiteral("tabContent"));
    auto *column = new QVBoxLayout(m_redrawn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    add(m_redrawn);
    switch (m_tab) {
    case ConversationInspectorTab::claude:
        fillClaude();
        break;
    case ConversationInspectorTab::files:
        if (const auto &facts = m_lifecycle.facts(); facts && !facts->environment.empty()) {
            auto *block = new InspectorBlock(QStringLiteral("Environment"), std::nullopt, m_redrawn);
            block->setObjectName(QStringLiteral("environment"));
            block->add(new InspectorRows(facts->environment));
            column->addWidget(block);
        }
        break;
    case ConversationInspectorTab::attachments:
        if (m_archives)
            m_archives->setVisible(m_drawn->archives);
        break;
    case ConversationInspectorTab::details:
        fillDetails();
        break;
    }
}

void ConversationInspector::fillClaude()
{
    auto *column = static_cast<QVBoxLayout *>(m_redrawn->layout());
    const ConversationRuntime &runtime = *m_runtime;

    auto *todos = new InspectorBlock(QStringLiteral("To-dos"), std::nullopt, m_redrawn);
    todos->setObjectName(QStringLiteral("todos"));
    const auto checklist = runtime.checklist();
    if (checklist && !checklist->empty()) {
        for (const ConversationTask &task : *checklist) {
            const TodoLook look = todoLook(task.status);
            todos->add(new InspectorItem(QString::fromLatin1(look.symbol), look.tint, qt(task.displayText()),
                                         std::nullopt));
        }
    } else {
        todos->add(new InspectorNone(QStringLiteral("None")));
    }
    column->addWidget(todos);

    auto *processes = new InspectorBlock(QStringLiteral("Processes"), std::nullopt, m_redrawn);
    processes->setObjectName(QStringLiteral("processes"));
    const ClaudeActivity &activity = runtime.claudeActivity();
    if (runtime.record().provider == Provider::codex) {
        processes->add(new InspectorNone(QStringLiteral("Not reported by Codex")));
    } else if (!activity.tasks.empty() || !runtime.activeCommands().empty()) {
        // The map keeps its ids in ascending text order already.
        for (const auto &[id, description] : activity.tasks) {
            const auto details = activity.taskDetails.find(id);
            const auto line = meta(details == activity.taskDetails.end() ? nullptr : &details->second);
            processes->add(new InspectorProcess(qt(description),
                                                line ? std::optional<QString>(qt(*line)) : std::nullopt));
        }
        if (!runtime.activeCommands().empty())
            processes->add(
                new InspectorProcess(qt(scripts(runtime.activeCommands().size())), QStringLiteral("foreground")));
    } else {
        processes->add(new InspectorNone(QStringLiteral("None")));
    }
    column->addWidget(processes);
}

void ConversationInspector::fillFiles()
{
    auto *kept = new QWidget;
    kept->setObjectName(QStringLiteral("filesTab"));
    auto *layout = new QVBoxLayout(kept);
    layout->setContentsMargins(blockInset, blockInset, blockInset, blockInset);
    if (m_services.makeFiles)
        layout->addWidget(m_services.makeFiles(m_runtime, m_preview, kept));
    else
        layout->addWidget(new PreviewUnavailable(QStringLiteral("Files and git are not available here."), kept));
    m_kept = kept;
    add(kept);
}

void ConversationInspector::fillAttachments()
{
    auto *kept = new QWidget;
    kept->setObjectName(QStringLiteral("attachmentsTab"));
    auto *layout = new QVBoxLayout(kept);
    layout->setContentsMargins(blockInset, blockInset, blockInset, blockInset);
    layout->setSpacing(16);
    layout->addWidget(new ConversationAttachments(*m_runtime, kept));
    m_archives = new QWidget(kept);
    m_archives->setObjectName(QStringLiteral("archives"));
    auto *archives = new QVBoxLayout(m_archives);
    archives->setContentsMargins(0, 0, 0, 0);
    archives->setSpacing(16);
    auto *divider = new ArchiveDivider(m_archives);
    divider->setObjectName(QStringLiteral("archiveDivider"));
    archives->addWidget(divider);
    archives->addWidget(new ConversationArchiveList(m_runtime, m_model ? archiveRoots(*m_model) : std::vector<std::filesystem::path>(),
                                                    m_services.reveal, m_archives));
    layout->addWidget(m_archives);
    m_kept = kept;
    add(kept);
}

std::optional<std::string> ConversationInspector::meta(const JSONValue *details)
{
    if (!details)
        return std::nullopt;
    std::vector<std::string> parts;
    if (auto kind = (*details)["type"].string()) {
        std::replace(kind->begin(), kind->end(), '_', ' ');
        parts.push_back(std::move(*kind));
    }
    // A negative run is no duration the task can have taken: the kind
    // stands alone, as it does for a count that is no whole number.
    if (const auto milliseconds = (*details)["usage"]["duration_ms"].integer(); milliseconds && *milliseconds >= 0)
        parts.push_back(ConversationTime::span(double(*milliseconds / 1000)));
    if (parts.empty())
        return std::nullopt;
    std::string text = parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index)
        text += " · " + parts[index];
    return text;
}

std::string ConversationInspector::scripts(std::size_t count)
{
    return count == 1 ? "Script" : std::to_string(count) + " scripts";
}

} // namespace quorl
