#include "lifecycle/views/bars/planning_stage_bar.h"
#include "lifecycle/views/bars/priority_bars.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/segment_samples.h"
#include "platform/theme/symbols.h"
#include "screens/screen_catalog.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/cards/card_surface.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/facts.h"
#include "widgets/text/themed_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using State = SegmentState;

// A page of captioned rows: a muted caption on the left, the views of the
// row beside it, left-aligned.
class RowPage {
public:
    RowPage() : m_page(new QWidget), m_grid(new QGridLayout(m_page))
    {
        m_page->setAutoFillBackground(true);
        m_grid->setContentsMargins(24, 20, 24, 20);
        m_grid->setHorizontalSpacing(18);
        m_grid->setVerticalSpacing(12);
        m_grid->setColumnStretch(1, 1);
    }

    QHBoxLayout *row(const QString &caption)
    {
        auto *label = new ThemedLabel(caption, LifecycleStyle::mutedForeground, QuorlTheme::font(12), m_page);
        m_grid->addWidget(label, m_rows, 0, Qt::AlignVCenter);
        auto *holder = new QWidget(m_page);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_grid->addWidget(holder, m_rows, 1);
        ++m_rows;
        return row;
    }

    void add(const QString &caption, std::initializer_list<QWidget *> views, bool stretches = false)
    {
        QHBoxLayout *layout = row(caption);
        for (QWidget *view : views)
            layout->addWidget(view, stretches ? 1 : 0, Qt::AlignVCenter);
        if (!stretches)
            layout->addStretch(1);
    }

    QWidget *finish()
    {
        m_grid->setRowStretch(m_rows, 1);
        return m_page;
    }

private:
    QWidget *m_page;
    QGridLayout *m_grid;
    int m_rows = 0;
};

QWidget *pillsAndMarks()
{
    RowPage page;
    const std::pair<StatusTone, const char *> tones[] = {
        {StatusTone::plain, "Draft"}, {StatusTone::ready, "Ready"},  {StatusTone::moving, "Building"},
        {StatusTone::next, "Next"},   {StatusTone::done, "Merged"},  {StatusTone::you, "Waiting on you"},
        {StatusTone::working, "Working"},
    };
    for (const bool large : {false, true}) {
        QHBoxLayout *row = page.row(large ? QStringLiteral("Large pills") : QStringLiteral("Pills"));
        for (const auto &[tone, text] : tones)
            row->addWidget(new StatusPill(QLatin1String(text), tone, large));
        row->addStretch(1);
    }
    page.add(QStringLiteral("Marks: run, you"),
             {new LifecycleMark(LifecycleMark::Kind::run, 8), new LifecycleMark(LifecycleMark::Kind::you, 8)});
    return page.finish();
}

QWidget *chips()
{
    RowPage page;
    page.add(QStringLiteral("Fact chips"),
             {new FactChip(QStringLiteral("3 tests"), {}, false),
              new FactChip(QStringLiteral("Pixel 8"), QStringLiteral("macbook.and.iphone"), false),
              new FactChip(QStringLiteral("build started with no test +2"), QStringLiteral("exclamationmark.triangle"),
                           true)});
    const auto chip = [](InputKind kind, std::optional<QString> surface, bool compact, std::optional<double> width,
                         bool soon, std::optional<QString> word = std::nullopt) {
        return new InputChip(kind, surface, compact, width, soon, word);
    };
    page.add(QStringLiteral("Input chips"),
             {chip(InputKind::look, QStringLiteral("Pixel 8"), false, std::nullopt, false),
              chip(InputKind::direction, std::nullopt, false, std::nullopt, false),
              chip(InputKind::answer, std::nullopt, false, std::nullopt, true),
              chip(InputKind::answer, QStringLiteral("Safari"), false, std::nullopt, true),
              chip(InputKind::greenLight, std::nullopt, false, std::nullopt, false)});
    page.add(QStringLiteral("Compact input chips"),
             {chip(InputKind::investigate, std::nullopt, true, std::nullopt, false),
              chip(InputKind::signOff, std::nullopt, true, std::nullopt, false, QStringLiteral("Review")),
              chip(InputKind::housekeeping, QStringLiteral("tests"), true, std::nullopt, false),
              chip(InputKind::look, QStringLiteral("the staging browser profile of the shop"), true, 163.2, false)});
    page.add(QStringLiteral("Input chip button"),
             {new InputChipButton({InputKind::look, "iPhone 15", QUuid::createUuid(), false, std::nullopt}, false,
                                  std::nullopt, [](const QUuid &) {})});
    page.add(QStringLiteral("Kind tags, attention"),
             {new KindTag(QStringLiteral("Browser")), new KindTag(QStringLiteral("Simulator")),
              new LifecycleParts::AttentionChip(QStringLiteral("Needs your answer"),
                                                QStringLiteral("questionmark.bubble"))});
    page.add(QStringLiteral("Priority: low, normal, high"),
             {new PriorityBars(ItemPriority::low), new PriorityBars(ItemPriority::normal),
              new PriorityBars(ItemPriority::high), new PriorityBars(ItemPriority::unsorted)});
    return page.finish();
}

std::vector<StageSegment> failedStory()
{
    return {subtask(0, State::done), subtask(1, State::done), story(StoryStage::build, State::done),
            story(StoryStage::review, State::done), story(StoryStage::gate, State::failed, true),
            story(StoryStage::merged, State::todo)};
}

std::vector<StageSegment> releaseDeploying()
{
    return {release(ReleaseStage::planned, State::done), release(ReleaseStage::build, State::done),
            release(ReleaseStage::tests, State::done),
            release(ReleaseStage::deploy, State::current, true, "Deploy · staging"),
            release(ReleaseStage::released, State::todo)};
}

std::vector<StageSegment> epicWithNext()
{
    return {epic(EpicStage::proposal, State::done), epic(EpicStage::queued, State::next, true),
            phase(0, State::todo), phase(1, State::todo), epic(EpicStage::gate, State::todo),
            epic(EpicStage::retro, State::off)};
}

QWidget *stageBars()
{
    RowPage page;
    const std::vector<std::string> parts = {"Model", "View", "Tests"};
    const auto bar = [&parts](std::vector<StageSegment> segments, StageBarForm form, bool lean = false,
                              std::optional<StoryNotStarted> notStarted = std::nullopt) {
        return new StageBar(std::move(segments), form, lean, parts, notStarted);
    };
    page.add(QStringLiteral("Story, running"), {bar(storyInSecondSubtask(), StageBarForm::full)}, true);
    page.add(QStringLiteral("Story, gate failed"), {bar(failedStory(), StageBarForm::full)}, true);
    page.add(QStringLiteral("Epic, in a phase"), {bar(epicInSecondPhase(), StageBarForm::full)}, true);
    page.add(QStringLiteral("Epic, queued next"), {bar(epicWithNext(), StageBarForm::full)}, true);
    page.add(QStringLiteral("Release, deploying"), {bar(releaseDeploying(), StageBarForm::full)}, true);
    page.add(QStringLiteral("Compressed"),
             {bar(storyInSecondSubtask(), StageBarForm::compressed), bar(failedStory(), StageBarForm::compressed),
              bar(epicInSecondPhase(), StageBarForm::compressed), bar(releaseDeploying(), StageBarForm::compressed)});
    page.add(QStringLiteral("Short"),
             {bar(storyInSecondSubtask(), StageBarForm::short_), bar(failedStory(), StageBarForm::short_),
              bar(epicInSecondPhase(), StageBarForm::short_), bar(releaseDeploying(), StageBarForm::short_),
              bar(epicInSecondPhase(), StageBarForm::short_, true)});
    const std::vector<StageSegment> merged = {story(StoryStage::gate, State::done),
                                              story(StoryStage::merged, State::done)};
    page.add(QStringLiteral("Not started, merged"),
             {bar(storyInSecondSubtask(), StageBarForm::full, false, StoryNotStarted::ready),
              bar(storyInSecondSubtask(), StageBarForm::full, false, StoryNotStarted::held),
              bar(merged, StageBarForm::full), bar(merged, StageBarForm::short_, true),
              bar(storyInSecondSubtask(), StageBarForm::short_, true, StoryNotStarted::held)});
    using Step = PlanningStageSegment;
    const std::vector<Step> steps = {{"Idea", State::done, std::nullopt, false},
                                     {"Shape", State::running, std::string("Shaping · 2 questions"), true},
                                     {"Plan", State::todo, std::nullopt, false},
                                     {"Story", State::todo, std::nullopt, false}};
    page.add(QStringLiteral("Planning"), {new PlanningStageBar(steps, StageBarForm::full)}, true);
    page.add(QStringLiteral("Planning pills"),
             {new PlanningStageBar(steps, StageBarForm::compressed),
              new PlanningStageBar({{"Idea", State::done, std::nullopt, false}}, StageBarForm::short_)});
    return page.finish();
}

QWidget *factsAndCards()
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    const std::vector<LifecycleFact> facts = {
        {"Address", "http://localhost:4173/checkout", std::string("safari"), true, false, std::string("(browser)")},
        {"Install", "npm ci && npm run build --workspace web", std::nullopt, true, false, std::nullopt},
        {"Stop command", "", std::nullopt, true, true, std::nullopt},
        {"Gates of the checkout story", "Story gate, release gate", std::nullopt, false, false,
         std::string("2 runs")},
        {"Notes", "The simulator must be booted before the install command runs, or the install waits for it "
                  "until the timeout.",
         std::nullopt, false, false, std::nullopt},
    };
    column->addWidget(new LifecycleParts::Facts(facts, 110));
    const auto line = [](const char *text) {
        return new ThemedLabel(QLatin1String(text), LifecycleStyle::foreground, QuorlTheme::font(14.4));
    };
    column->addWidget(new LifecycleParts::CardSurface(line("A lean card"), true, false));
    column->addWidget(new LifecycleParts::CardSurface(line("A card"), false, false));
    column->addWidget(new LifecycleParts::CardSurface(line("A highlighted card"), false, true));
    column->addStretch(1);
    return page;
}

QWidget *buttons()
{
    RowPage page;
    using LifecycleParts::ButtonLook;
    const auto button = [](const char *text, ButtonPaintStyle *style, bool enabled = true, bool down = false,
                           bool hovered = false) {
        auto *button = new QPushButton(QLatin1String(text));
        style->apply(*button);
        button->setEnabled(enabled);
        button->setDown(down);
        button->setAttribute(Qt::WA_UnderMouse, hovered);
        return button;
    };
    for (const auto size : {ButtonLook::Size::regular, ButtonLook::Size::small}) {
        const QString name = size == ButtonLook::Size::regular ? QStringLiteral("Regular") : QStringLiteral("Small");
        page.add(name + QStringLiteral(": plain, pressed, off"),
                 {button("Send back", new ButtonLook(size, false)),
                  button("Send back", new ButtonLook(size, false), true, true),
                  button("Send back", new ButtonLook(size, false), false)});
        page.add(name + QStringLiteral(": good, pressed, off"),
                 {button("Approve", new ButtonLook(size, true)),
                  button("Approve", new ButtonLook(size, true), true, true),
                  button("Approve", new ButtonLook(size, true), false)});
    }
    using Style = VerdictButtonStyle::Style;
    for (const auto &[style, name] : {std::pair{Style::plain, "Plain"}, std::pair{Style::good, "Good"},
                                      std::pair{Style::primary, "Primary"}}) {
        page.add(QLatin1String(name) + QStringLiteral(" verdict: on, pressed, off"),
                 {button("Sign off", new VerdictButtonStyle(style)),
                  button("Sign off", new VerdictButtonStyle(style), true, true),
                  button("Sign off", new VerdictButtonStyle(style), false)});
    }
    const auto icon = [&button](bool hovered) {
        QPushButton *close = button("", new IconButtonStyle, true, false, hovered);
        close->setIcon(QIcon(QPixmap::fromImage(
            drawSymbol(QStringLiteral("arrow.up.right.square"), 14, Qt::black, close->devicePixelRatioF()))));
        close->setIconSize(QSize(14, 14));
        close->setAccessibleName(QStringLiteral("Pop out"));
        return close;
    };
    page.add(QStringLiteral("Icon buttons: rest, hover"), {icon(false), icon(true)});
    return page.finish();
}

} // namespace

void addViewKitScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("view-kit");
    catalog.add({area, QStringLiteral("pills-and-marks"), {900, 200}, [](ViewFixture &) { return pillsAndMarks(); }});
    catalog.add({area, QStringLiteral("chips"), {900, 300}, [](ViewFixture &) { return chips(); }});
    catalog.add({area, QStringLiteral("stage-bars"), {1000, 460}, [](ViewFixture &) { return stageBars(); }});
    catalog.add({area, QStringLiteral("facts-and-cards"), {620, 420}, [](ViewFixture &) { return factsAndCards(); }});
    catalog.add({area, QStringLiteral("buttons"), {760, 420}, [](ViewFixture &) { return buttons(); }});
    catalog.add({area, QStringLiteral("record-issue"), {560, 160}, [](ViewFixture &) {
                     return new LifecycleRecordIssue(
                         QStringLiteral("The record could not be read: the database disk image is malformed."));
                 }});
}

} // namespace quorl::testing
