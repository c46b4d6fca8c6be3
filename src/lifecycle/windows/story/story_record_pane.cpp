#include "lifecycle/windows/story/story_record_pane.h"

#include "app/detached_task.h"
#include "conversations/lifecycle/work_format.h"
#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/decision/input_detail.h"
#include "lifecycle/engine/snapshot/story_record_texts.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/work/performance_chart_view.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/heading_font.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/words_field.h"
#include "window_kit/text/markdown_blocks_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

using namespace std::chrono_literals;

constexpr double recordBaseSize = 14.4;
constexpr double recordHeadingSize = 13.2;
constexpr double recordFactLabelWidth = 86.4;

QString recordText(const std::string &text)
{
    return QString::fromStdString(text);
}

ThemedLabel *recordLabel(const QString &text, ThemeColour colour, double size, QWidget *parent,
                         QFont::Weight weight = QFont::Normal)
{
    auto *label = new ThemedLabel(text, colour, QuorlTheme::font(size, weight), parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *recordButton(const QString &title, const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // Drawn black: the button look tints it in its label colour.
    button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(symbol, 12, Qt::black, 2.0))));
    button->setIconSize(QSize(12, 12));
    button->setToolTip(help);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
    return button;
}

// The strip of the words for "Dig deeper", over a rule along its bottom.
class RecordWordsStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }
};

// A titled section: the muted upper-case title, the trailing text at the
// right, the content below. Returns the content's column.
QVBoxLayout *recordBlock(const QString &title, const std::optional<QString> &trailing, const char *name,
                         QVBoxLayout &sections, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QString::fromLatin1(name));
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(px(7.2));
    if (!title.isEmpty()) {
        auto *heading = new QWidget(block);
        auto *row = new QHBoxLayout(heading);
        row->setContentsMargins(0, 0, 0, 0);
        auto *titleLabel = new ThemedLabel(title, LifecycleStyle::mutedForeground,
                                           capitalsFont(recordHeadingSize, QFont::DemiBold, 0.5), heading);
        titleLabel->setObjectName(QStringLiteral("sectionTitle"));
        row->addWidget(titleLabel);
        row->addStretch(1);
        if (trailing) {
            auto *note = new ThemedLabel(*trailing, LifecycleStyle::mutedForeground,
                                         QuorlTheme::font(recordHeadingSize), heading);
            note->setObjectName(QStringLiteral("sectionTrailing"));
            row->addWidget(note);
        }
        stack->addWidget(heading);
    }
    sections.addWidget(block);
    return stack;
}

// The sentence of a read that failed, where its content would stand.
void recordIssueLine(const std::string &sentence, QVBoxLayout &content)
{
    auto *line = recordLabel(recordText(sentence), LifecycleStyle::destructive, recordHeadingSize, nullptr);
    line->setObjectName(QStringLiteral("readIssue"));
    content.addWidget(line);
}

QWidget *recordFact(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("fact"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(14.4));
    auto *name = new ThemedLabel(label, LifecycleStyle::mutedForeground, QuorlTheme::font(recordBaseSize), row);
    name->setFixedWidth(px(recordFactLabelWidth));
    line->addWidget(name, 0, Qt::AlignTop);
    auto *shown = recordLabel(value, LifecycleStyle::foreground, recordBaseSize, row);
    shown->setObjectName(QStringLiteral("factValue"));
    line->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

ThemeColour recordSubtaskColour(const SubtaskEntry &subtask)
{
    if (subtask.signedOffAt)
        return LifecycleStyle::success;
    return subtask.waiting ? LifecycleStyle::amberLine : LifecycleStyle::mutedForeground;
}

QWidget *recordSubtask(const SubtaskEntry &subtask, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("subtask"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(6), 0, px(6));
    line->setSpacing(px(9.6));
    auto *mark = new SymbolView(recordText(StoryRecordTexts::subtaskSymbol(subtask)), 11,
                                recordSubtaskColour(subtask), row);
    mark->setObjectName(QStringLiteral("subtaskSymbol"));
    mark->setFixedWidth(14);
    mark->setContentsMargins(0, 1, 0, 0);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QWidget(row);
    auto *stack = new QVBoxLayout(texts);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    stack->addWidget(recordLabel(recordText(subtask.what), LifecycleStyle::foreground, recordBaseSize, texts));
    auto *meta = recordLabel(recordText(StoryRecordTexts::subtaskMeta(subtask)), LifecycleStyle::mutedForeground,
                             recordHeadingSize, texts);
    meta->setObjectName(QStringLiteral("subtaskMeta"));
    stack->addWidget(meta);
    line->addWidget(texts, 1);
    return row;
}

QWidget *recordQuestion(const std::string &question, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("question"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(7.2));
    auto *mark = new SymbolView(QStringLiteral("questionmark.bubble"), 11, LifecycleStyle::mutedForeground, row);
    mark->setContentsMargins(0, 2, 0, 0);
    line->addWidget(mark, 0, Qt::AlignTop);
    line->addWidget(recordLabel(recordText(question), LifecycleStyle::mutedForeground, recordBaseSize, row), 1);
    return row;
}

QWidget *recordTest(const TestEntry &test, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("test"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *name = recordLabel(recordText(test.name), LifecycleStyle::foreground, recordBaseSize, row);
    line->addWidget(name, 1);
    const QString time = test.expectedMs ? recordText(WorkFormat::testTime(double(*test.expectedMs) / 1000))
                                         : QStringLiteral("—");
    auto *expected = new ThemedLabel(time, LifecycleStyle::mutedForeground, QuorlTheme::font(recordBaseSize), row);
    expected->setObjectName(QStringLiteral("testTime"));
    line->addWidget(expected);
    return row;
}

} // namespace

StoryRecordPane::StoryRecordPane(std::shared_ptr<ProjectStore> store, InputOpener openInput,
    std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story, StartAction start, DigDeeperAction digDeeper,
    QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_openInput(std::move(openInput)), m_snapshot(std::move(snapshot)),
      m_story(std::move(story)), m_start(std::move(start)), m_digDeeper(std::move(digDeeper)),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("storyRecordPane"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    passTabThrough(*scroll, QStringLiteral("Record"));
    scroll->setObjectName(QStringLiteral("recordScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *across = new QHBoxLayout(content);
    across->setContentsMargins(px(19.2), px(16.8), px(19.2), px(38.4));
    m_column = new QWidget(content);
    m_column->setObjectName(QStringLiteral("recordColumn"));
    m_column->setMaximumWidth(px(columnWidth));
    m_column->setFont(QuorlTheme::font(recordBaseSize));
    m_sections = new QVBoxLayout(m_column);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(px(24));
    across->addWidget(m_column, 1, Qt::AlignTop);
    across->addStretch(0);
    scroll->setWidget(content);
    clearScrollGround(*scroll);
    m_layout->addWidget(scroll, 1);
    rebuildHeader();
    rebuildColumn();
    startReads();
}

StoryRecordPane::~StoryRecordPane() = default;

void StoryRecordPane::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story)
{
    const bool changed = !sameSnapshot(snapshot, m_snapshot);
    // The host hands the same values in again whenever the session's
    // conversations change: nothing to draw anew then.
    if (!changed && story == m_story)
        return;
    m_snapshot = std::move(snapshot);
    m_story = std::move(story);
    rebuildHeader();
    rebuildColumn();
    if (changed)
        startReads();
}

std::string StoryRecordPane::note() const
{
    return StoryRecordTexts::note(m_story, m_gateNote);
}

void StoryRecordPane::pressDigDeeper()
{
    if (!m_digDeeper || m_digging || m_starting)
        return;
    m_digging = true;
    rebuildHeader();
    rebuildStrip();
}

void StoryRecordPane::pressStart()
{
    if (!m_start || m_digging || m_starting)
        return;
    m_starting = true;
    rebuildHeader();
    m_start([pane = QPointer<StoryRecordPane>(this)] {
        if (!pane)
            return;
        pane->m_starting = false;
        pane->rebuildHeader();
    });
}

void StoryRecordPane::submitWords()
{
    if (!m_digging || !m_digDeeper)
        return;
    if (m_wordsField)
        m_words = m_wordsField->text().toStdString();
    const std::string words = m_words;
    m_digging = false;
    rebuildStrip();
    rebuildHeader();
    m_digDeeper(words);
}

void StoryRecordPane::cancelWords()
{
    m_digging = false;
    m_words.clear();
    rebuildStrip();
    rebuildHeader();
}

void StoryRecordPane::startReads()
{
    m_loading = true;
    startDetached(runReads(QPointer<StoryRecordPane>(this), ++m_generation, m_store, m_story, m_snapshot->now));
}

QCoro::Task<void> StoryRecordPane::runReads(QPointer<StoryRecordPane> pane, std::int64_t generation,
                                            std::shared_ptr<ProjectStore> store, StoryEntry story, Date now)
{
    const auto current = [&pane, generation] { return pane && pane->m_generation == generation; };
    const auto failure = [] { return errorDescription(std::current_exception()); };
    {
        std::optional<PerformanceRow> row;
        std::optional<std::string> issue;
        try {
            auto reading = PerformanceChart::storyRow(story, store, now - 24h, now);
            row = co_await std::move(reading);
        } catch (...) {
            issue = failure();
        }
        if (!current())
            co_return;
        pane->m_row = std::move(row);
        pane->m_rowIssue = std::move(issue);
        pane->rebuildColumn();
    }
    {
        std::optional<std::string> note;
        std::optional<std::string> last;
        std::optional<std::string> issue;
        try {
            auto reading = StoryRecordTexts::gateNote(story, store);
            note = co_await std::move(reading);
            auto latest = StoryRecordTexts::gateLast(story, store);
            last = co_await std::move(latest);
        } catch (...) {
            issue = failure();
        }
        if (!current())
            co_return;
        pane->m_gateNote = std::move(note);
        pane->m_gateLast = std::move(last);
        pane->m_gateIssue = std::move(issue);
        pane->rebuildHeader();
        pane->rebuildColumn();
    }
    {
        std::vector<std::string> questions;
        std::optional<std::string> issue;
        try {
            auto reading = InputDetail::routedQuestions(story.id, store, now);
            questions = co_await std::move(reading);
        } catch (...) {
            issue = failure();
        }
        if (!current())
            co_return;
        pane->m_questions = std::move(questions);
        pane->m_questionsIssue = std::move(issue);
        pane->m_loading = false;
        pane->rebuildColumn();
    }
}

void StoryRecordPane::rebuildHeader()
{
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(WorkPaneHeader::spacing));
    const bool held = m_starting || m_digging;
    m_digDeeperButton = m_startButton = nullptr;
    if (m_digDeeper) {
        m_digDeeperButton =
            recordButton(QStringLiteral("Dig deeper"), QStringLiteral("arrow.uturn.backward"),
                         QStringLiteral("Less understood than it looked: back to Planning with a note"), trailing);
        m_digDeeperButton->setEnabled(!held);
        connect(m_digDeeperButton, &QPushButton::clicked, this, &StoryRecordPane::pressDigDeeper);
        row->addWidget(m_digDeeperButton);
    }
    if (m_start) {
        m_startButton = recordButton(QStringLiteral("Start now"), QStringLiteral("play"),
                                     QStringLiteral("Quorl picks it up: its worktree and developer conversation"),
                                     trailing);
        m_startButton->setEnabled(!held);
        connect(m_startButton, &QPushButton::clicked, this, &StoryRecordPane::pressStart);
        row->addWidget(m_startButton);
    }
    auto *header = new WorkPaneHeader(recordText(m_story.title), recordText(note()), trailing);
    header->setObjectName(QStringLiteral("recordHeader"));
    // Drawn anew with every snapshot and read, the header keeps the
    // keyboard at its place among its buttons: the button that had it goes
    // with the old header, and the focus would go to nothing.
    replaceKeepingFocus(m_header, [this, header] {
        replaceInLayoutLater(*m_layout, m_header, header);
        m_header = header;
        return header;
    });
}

void StoryRecordPane::rebuildStrip()
{
    const bool open = m_digging && m_digDeeper;
    if (open == bool(m_strip))
        return;
    if (!open) {
        m_strip->hide();
        m_strip->deleteLater();
        m_strip = nullptr;
        m_wordsField = nullptr;
        return;
    }
    m_strip = new RecordWordsStrip(this);
    m_strip->setObjectName(QStringLiteral("wordsStrip"));
    auto *padding = new QVBoxLayout(m_strip);
    padding->setContentsMargins(px(14.4), px(9.6), px(14.4), px(9.6) + 1);
    m_wordsField = new LifecycleWordsField(
        QStringLiteral("What to dig into"), recordText(m_words), QStringLiteral("Dig deeper"), false,
        [this] { submitWords(); }, [this] { cancelWords(); }, m_strip);
    connect(m_wordsField, &LifecycleWordsField::textChanged, this,
            [this](const QString &text) { m_words = text.toStdString(); });
    padding->addWidget(m_wordsField);
    m_layout->insertWidget(m_layout->indexOf(m_header) + 1, m_strip);
    m_wordsField->field().setFocus();
}

void StoryRecordPane::rebuildColumn()
{
    // Drawn anew with every snapshot and read, as the header is: the
    // control that had the keyboard (the input chip) goes with the old
    // sections, and its place finds the one standing there now.
    redrawKeepingFocus(*m_column, [this] { rebuildSections(); });
    Q_EMIT readsChanged();
}

void StoryRecordPane::rebuildSections()
{
    emptyLayout(*m_sections);
    QWidget *parent = m_column;

    QVBoxLayout *stage = recordBlock({}, std::nullopt, "stageRow", *m_sections, parent);
    auto *stageRow = new QWidget(parent);
    auto *stageLine = new QHBoxLayout(stageRow);
    stageLine->setContentsMargins(0, 0, 0, 0);
    stageLine->setSpacing(px(9.6));
    // The full bar shares the width; a "Ready", "Held" or "Merged" pill
    // keeps its own and stands at the leading edge.
    const bool pill = StageBar::drawing(m_story.segments, m_story.notStarted()) != StageBar::Drawing::form;
    stageLine->addWidget(new StageBar(m_story.segments, StageBarForm::full, false, m_story.parts(),
                                      m_story.notStarted(), stageRow),
                         pill ? 0 : 1);
    if (m_story.chip)
        stageLine->addWidget(new InputChipButton(*m_story.chip, false, std::nullopt, m_openInput, stageRow));
    if (pill)
        stageLine->addStretch(1);
    stage->addWidget(stageRow);

    QVBoxLayout *facts = recordBlock(QStringLiteral("Story"), std::nullopt, "storyFacts", *m_sections, parent);
    facts->addWidget(recordFact(QStringLiteral("focus"), recordText(m_story.focus.value_or("—")), parent));
    facts->addWidget(recordFact(QStringLiteral("touches"),
                                m_story.touches.empty() ? QStringLiteral("—")
                                                        : recordText(joinedText(m_story.touches, " · ")),
                                parent));
    facts->addWidget(
        recordFact(QStringLiteral("where"), recordText(StoryRecordTexts::where(m_story, *m_snapshot)), parent));

    if (!QString::fromStdString(m_story.body).trimmed().isEmpty()) {
        QVBoxLayout *brief = recordBlock(QStringLiteral("Brief"), std::nullopt, "brief", *m_sections, parent);
        brief->addWidget(new MarkdownBlocksText(recordText(m_story.body), 15.6, nullptr, parent));
    }

    if (!m_story.subtasks.empty()) {
        QVBoxLayout *subtasks = recordBlock(QStringLiteral("Subtasks"),
                                            recordText(StoryRecordTexts::subtasksTrailing(m_story)), "subtasks",
                                            *m_sections, parent);
        for (const SubtaskEntry &subtask : m_story.subtasks)
            subtasks->addWidget(recordSubtask(subtask, parent));
    }

    if (!m_questions.empty() || m_questionsIssue) {
        QVBoxLayout *questions =
            recordBlock(QStringLiteral("Open questions"), std::nullopt, "openQuestions", *m_sections, parent);
        if (m_questionsIssue)
            recordIssueLine(*m_questionsIssue, *questions);
        for (const std::string &question : m_questions)
            questions->addWidget(recordQuestion(question, parent));
    }

    QVBoxLayout *gate = recordBlock(QStringLiteral("Story gate"), recordText(StoryRecordTexts::gateTrailing(m_story)),
                                    "storyGate", *m_sections, parent);
    if (m_gateIssue)
        recordIssueLine(*m_gateIssue, *gate);
    for (const TestEntry &test : m_story.tests)
        gate->addWidget(recordTest(test, parent));
    // The tests' times say nothing of how the gate went: its latest run
    // does, in the word its report gives the agents.
    if (m_gateLast) {
        auto *last = new ThemedLabel(recordText(*m_gateLast), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(recordBaseSize), parent);
        last->setObjectName(QStringLiteral("gateLast"));
        gate->addWidget(last);
    }

    // A failed read of the row is no "no gate runs": it says what failed.
    std::optional<QString> dayNote;
    if (!m_rowIssue) {
        const std::optional<std::string> rowNote = m_row ? m_row->note() : std::nullopt;
        dayNote = recordText(rowNote.value_or("no gate runs"));
    }
    QVBoxLayout *day = recordBlock(QStringLiteral("Last 24 hours"), dayNote, "lastDay", *m_sections, parent);
    if (m_rowIssue)
        recordIssueLine(*m_rowIssue, *day);
    else if (m_row)
        day->addWidget(new PerformanceStoryRow(*m_row, m_snapshot->now - 24h, m_snapshot->now, parent));
}

} // namespace quorl
