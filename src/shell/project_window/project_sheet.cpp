#include "shell/project_window/project_sheet.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/project_manager.h"
#include "conversations/views/transcript/after_change.h"
#include "core/processes/background_work.h"
#include "core/workspace_section.h"
#include "lifecycle/engine/actions/housekeeping_decision.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/views/conventions_editor.h"
#include "lifecycle/views/housekeeping_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/first_field.h"
#include "widgets/text/themed_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {
namespace {

using Page = ProjectSheetModel::Page;

// The green of a page already done, dark enough to read as text on the
// light background.
constexpr ThemeColour doneStepText = QuorlTheme::adaptive("#15803d", "#22c55e");

constexpr const char *firstContactFromStart = "Set up this project: first contact, from the start.";

// A region with a 1-high border line along its top or its bottom edge.
class SheetBand final : public QWidget {
public:
    SheetBand(bool lineAtTop, QWidget *parent) : QWidget(parent), m_top(lineAtTop) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, m_top ? 0 : height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }

private:
    bool m_top;
};

// A step's capsule: the current page's filled, the others clear.
class SheetStep final : public QLabel {
public:
    SheetStep(const QString &text, bool current, QWidget *parent) : QLabel(text, parent), m_current(current)
    {
        setContentsMargins(10, 2, 10, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_current) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(LifecycleStyle::muted.in(palette()));
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(event);
    }

private:
    bool m_current;
};

// A page: its lede, then its parts, 17 apart.
QVBoxLayout *sheetPage(QWidget *&page, const QString &ledeText)
{
    page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(17);
    auto *lede = new ThemedLabel(ledeText, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), page);
    lede->setWordWrap(true);
    stack->addWidget(lede);
    return stack;
}

// A part's label over its control, 7 apart.
void sheetLabelled(QVBoxLayout &stack, const QString &label, QWidget *control)
{
    auto *title = new QLabel(label, control->parentWidget());
    title->setFont(QuorlTheme::font(14.4, QFont::DemiBold));
    auto *pair = new QVBoxLayout;
    pair->setSpacing(7);
    pair->addWidget(title);
    pair->addWidget(control);
    stack.addLayout(pair);
}

QCoro::Task<void> projectSheetStepBack(QPointer<ProjectSheet> sheet)
{
    if (sheet)
        sheet->sheet().back();
    co_return;
}

} // namespace

ProjectSheet::ProjectSheet(AppModel &model, LifecycleOverviewModel &lifecycle, const std::filesystem::path &project,
                           ProjectSheetModel::Read read, ProjectManagerAction ask, Page page, QWidget *parent)
    : QWidget(parent), m_model(&model), m_lifecycle(&lifecycle),
      m_sheet(new ProjectSheetModel(project, std::move(read), this)), m_ask(std::move(ask)), m_shownPage(page)
{
    setObjectName(QStringLiteral("projectSheet"));
    m_sheet->setPage(page);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, LifecycleStyle::background.in(colours));
    colours.setColor(QPalette::WindowText, LifecycleStyle::foreground.in(colours));
    setPalette(colours);
    setFixedWidth(sheetWidth);
    setMinimumHeight(200);
    setMaximumHeight(640);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new SheetBand(false, this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 14, 14, 15);
    headRow->setSpacing(10);
    m_title = new QLabel(head);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setFont(QuorlTheme::font(16.8, QFont::DemiBold));
    m_name = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(16.8), head);
    m_name->setObjectName(QStringLiteral("sheetName"));
    headRow->addWidget(m_title);
    headRow->addWidget(m_name, 1);
    m_steps = new QHBoxLayout;
    m_steps->setSpacing(5);
    headRow->addLayout(m_steps);
    column->addWidget(head);

    m_body = new QScrollArea(this);
    passTabThrough(*m_body, QStringLiteral("Set up"));
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_body, 1);

    auto *foot = new SheetBand(true, this);
    m_foot = new QHBoxLayout(foot);
    m_foot->setContentsMargins(12, 13, 12, 12);
    m_foot->setSpacing(10);
    column->addWidget(foot);

    connect(m_sheet, &ProjectSheetModel::changed, this, [this] {
        // A page change rebuilds the whole sheet; edits within a page keep
        // their widgets, so the field being typed in keeps its focus.
        if (m_sheet->page() != m_shownPage) {
            const bool toSetup = m_sheet->page() == Page::setup;
            m_shownPage = m_sheet->page();
            rebuild();
            if (toSetup)
                reloadOverview();
            return;
        }
        m_name->setText(QStringLiteral("\u00b7 ") + QString::fromStdString(m_sheet->shownName()));
        setAssistiveName(*m_name, QStringLiteral("Project name: ") + QString::fromStdString(m_sheet->shownName()));
    });
    connect(&lifecycle, &LifecycleLoading::published, this, &ProjectSheet::presentSetupRead);
    // The record opens after the window: a set up page shown before it
    // came reads the overview again once it is there.
    m_overviewRecord = model.record();
    refreshAfterChanges(model, *this, [this] {
        if (m_model && m_sheet->page() == Page::setup && m_model->record() != m_overviewRecord.lock())
            reloadOverview();
    });
    rebuild();
}

void ProjectSheet::presentSetupRead()
{
    // The overview comes again every 5 s and with every change of the
    // record, equal or not: the page drawn anew each time took the keyboard
    // from the control it was on and put it on the page's first.
    if (m_sheet->page() != Page::setup || !m_lifecycle || m_lifecycle->overview().setupRows() == m_setupRows)
        return;
    redrawKeepingFocus(*this, [this] { rebuild(); });
}

void ProjectSheet::rebuild()
{
    const ProjectSheetModel &sheet = *m_sheet;
    m_title->setText(sheet.existing() ? QStringLiteral("Project") : QStringLiteral("New project"));
    m_name->setText(QStringLiteral("\u00b7 ") + QString::fromStdString(sheet.shownName()));
    setAssistiveName(*m_name, QStringLiteral("Project name: ") + QString::fromStdString(sheet.shownName()));
    emptyLayout(*m_steps);
    for (Page page : {Page::name, Page::conventions, Page::setup}) {
        const bool current = page == sheet.page();
        auto *step = new SheetStep(QString::fromUtf8(ProjectSheetModel::stepLabel(page).data(),
                                                     qsizetype(ProjectSheetModel::stepLabel(page).size())),
                                   current, m_title->parentWidget());
        step->setFont(QuorlTheme::font(11, current ? QFont::DemiBold : QFont::Normal));
        const ThemeColour colour = current ? LifecycleStyle::foreground
                                   : int(page) < int(sheet.page()) ? doneStepText
                                                                   : LifecycleStyle::mutedForeground;
        QPalette colours = step->palette();
        colours.setColor(QPalette::WindowText, colour.in(colours));
        step->setPalette(colours);
        m_steps->addWidget(step);
    }

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(19, 19, 19, 19);
    stack->setSpacing(17);
    switch (sheet.page()) {
    case Page::name:
        stack->addWidget(namePage());
        break;
    case Page::conventions:
        stack->addWidget(conventionsPage());
        break;
    case Page::setup:
        stack->addWidget(setupPage());
        break;
    }
    if (sheet.error()) {
        auto *error = new ThemedLabel(QString::fromStdString(*sheet.error()), LifecycleStyle::destructive,
                                      QuorlTheme::font(14.4), content);
        error->setObjectName(QStringLiteral("sheetError"));
        error->setWordWrap(true);
        error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        stack->addWidget(error);
    }
    stack->addStretch(1);
    // The old page may hold the widget whose signal led here.
    if (QWidget *old = m_body->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_body->setWidget(content);

    emptyLayoutLater(*m_foot);
    QWidget *foot = m_foot->parentWidget();
    if (sheet.page() != Page::name) {
        auto *back = verdictButton(QStringLiteral("Back"), VerdictButtonStyle::Style::plain, foot);
        back->setObjectName(QStringLiteral("back"));
        connect(back, &QPushButton::clicked, this, &ProjectSheet::pressBack);
        m_foot->addWidget(back);
    }
    m_foot->addStretch(1);
    if (sheet.page() == Page::setup) {
        auto *laterButton = verdictButton(QStringLiteral("Later"), VerdictButtonStyle::Style::plain, foot);
        laterButton->setObjectName(QStringLiteral("later"));
        connect(laterButton, &QPushButton::clicked, this, &ProjectSheet::later);
        m_foot->addWidget(laterButton);
        QPointer<ProjectSheet> self(this);
        auto *resolveNow = new ProjectManagerButton(QStringLiteral("Resolve now"), true,
                                                    QStringLiteral("Ask the project manager: first contact"),
                                                    [self] {
                                                        if (self)
                                                            self->resolve(std::nullopt);
                                                    },
                                                    foot);
        resolveNow->setObjectName(QStringLiteral("resolveNow"));
        m_foot->addWidget(resolveNow);
    } else {
        auto *next = verdictButton(QStringLiteral("Continue"), VerdictButtonStyle::Style::primary, foot);
        next->setObjectName(QStringLiteral("continue"));
        // The dialog that hosts the sheet presses it on Return.
        next->setDefault(true);
        connect(next, &QPushButton::clicked, this, &ProjectSheet::pressContinue);
        m_foot->addWidget(next);
    }
    // Each page opens ready to be typed in; a page with no field has its
    // first control focused, or its Continue, as the focus on the old page
    // goes with it.
    if (isVisible() && !focusFirstField(*this) && !focusFirstControl(*content))
        focusFirstControl(*foot);
}

void ProjectSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusFirstField(*this);
}

QWidget *ProjectSheet::namePage()
{
    QWidget *page = nullptr;
    QVBoxLayout *stack = sheetPage(page, QStringLiteral("The name shows in the header and on every window; the "
                                                        "colour tints what is selected."));
    auto *field = new QLineEdit(QString::fromStdString(m_sheet->name()), page);
    field->setObjectName(QStringLiteral("nameField"));
    setAssistiveName(*field, QStringLiteral("Name"));
    field->setFont(QuorlTheme::font(15.6));
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 7px 12px; "
                                        "background: transparent; color: %2; }")
                             .arg(LifecycleStyle::border.in(palette()).name(QColor::HexArgb),
                                  LifecycleStyle::foreground.in(palette()).name(QColor::HexArgb)));
    connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { m_sheet->setName(text.toStdString()); });
    sheetLabelled(*stack, QStringLiteral("Name"), field);
    auto *swatches = new ColourSwatches(m_sheet->colour(), page);
    connect(swatches, &ColourSwatches::chosen, this,
            [this](const std::optional<std::string> &value) { m_sheet->setColour(value); });
    sheetLabelled(*stack, QStringLiteral("Colour"), swatches);
    return page;
}

QWidget *ProjectSheet::conventionsPage()
{
    QWidget *page = nullptr;
    QVBoxLayout *stack = sheetPage(page, QStringLiteral("The industry conventions every agent reads. Pick a preset, "
                                                        "then adjust; Project settings keeps the same editor."));
    stack->addWidget(new ConventionsEditor(*m_sheet, page));
    return page;
}

QWidget *ProjectSheet::setupPage()
{
    QWidget *page = nullptr;
    QVBoxLayout *stack = sheetPage(page, QStringLiteral("The project manager looked. These are the parts not set yet."));
    const std::vector<HousekeepingRow> rows =
        m_lifecycle ? m_lifecycle->overview().setupRows() : std::vector<HousekeepingRow>();
    m_setupRows = rows;
    if (rows.empty()) {
        auto *none = new ThemedLabel(QStringLiteral("None"), LifecycleStyle::mutedForeground, QuorlTheme::font(14.4),
                                     page);
        none->setObjectName(QStringLiteral("noSetupRows"));
        stack->addWidget(none);
        return page;
    }
    QPointer<ProjectSheet> self(this);
    stack->addWidget(new HousekeepingTable(rows,
                                           [self](const HousekeepingRow &row, InputVerdict verdict) {
                                               if (!self)
                                                   return;
                                               if (verdict == InputVerdict::doIt)
                                                   self->resolve(row);
                                               else
                                                   self->dismiss(row);
                                           },
                                           page));
    return page;
}

void ProjectSheet::reloadOverview()
{
    if (!m_lifecycle || !m_model)
        return;
    m_overviewRecord = m_model->record();
    startDetached(m_lifecycle->load(m_model->record()), m_model->sharedLog());
}

void ProjectSheet::pressContinue()
{
    // The page's part is taken when its turn comes, so a second press
    // behind the first writes the page the first one moved to, as it
    // would have had the first write been instant.
    QPointer<ProjectSheet> self(this);
    QPointer<AppModel> model = m_model;
    [[maybe_unused]] auto queued = m_presses.start([self, model] { return continued(self, model); });
}

QCoro::Task<void> ProjectSheet::continued(QPointer<ProjectSheet> sheet, QPointer<AppModel> model)
{
    if (!sheet)
        co_return;
    const Page from = sheet->m_sheet->page();
    const std::optional<ProjectProfile> next = sheet->m_sheet->pageProfile();
    if (!next)
        co_return;
    const std::filesystem::path project = sheet->m_sheet->project();
    const ProjectProfile previous = sheet->m_sheet->saved();
    // What is typed or picked while the part is on its way would show but
    // never be written: the next page writes only its own part. The page
    // takes no edits until the write lands.
    sheet->m_body->setEnabled(false);
    auto failure = std::make_shared<std::optional<std::string>>();
    auto writing = runInBackground(
        [project, profile = *next, previous, failure] { *failure = ProjectSheetModel::save(project, profile, previous); });
    co_await std::move(writing);
    // The file holds the part whether or not the sheet is still open to
    // show it, so the window's name follows it either way.
    const bool written = !*failure;
    if (sheet) {
        sheet->m_body->setEnabled(true);
        sheet->m_sheet->advanced(from, *next, std::move(*failure));
        // The failure shows under the page, which stays.
        if (!written)
            sheet->rebuild();
    }
    if (written && model)
        model->refreshProjectIdentity();
}

void ProjectSheet::pressBack()
{
    // Behind a Continue still writing, so it steps back from the page that
    // one moves to.
    QPointer<ProjectSheet> self(this);
    [[maybe_unused]] auto queued = m_presses.start([self] { return projectSheetStepBack(self); });
}

void ProjectSheet::closeToHome()
{
    if (!m_model)
        return;
    m_model->setPendingProjectSheet(false);
    m_model->navigate(WorkspaceSection::home);
    m_model->refreshProjectIdentity();
    Q_EMIT closed();
}

void ProjectSheet::later()
{
    QPointer<AppModel> model = m_model;
    closeToHome();
    if (model)
        startDetached(model->refreshProjectSetup({}), model->sharedLog());
}

void ProjectSheet::resolve(const std::optional<HousekeepingRow> &given)
{
    std::optional<HousekeepingRow> row = given;
    if (!row && m_lifecycle) {
        const std::vector<HousekeepingRow> rows = m_lifecycle->overview().setupRows();
        if (!rows.empty())
            row = rows.front();
    }
    QPointer<AppModel> model = m_model;
    const ProjectManagerAction ask = m_ask;
    closeToHome();
    if (!row) {
        if (ask.stage)
            ask.stage(std::nullopt);
        else
            ask.run(std::string(firstContactFromStart));
        return;
    }
    if (!row->input) {
        if (ask.stage)
            ask.stage(row->part);
        else
            ask.run(FirstContact::request(row->part));
        return;
    }
    if (model)
        startDetached(HousekeepingDecision::decide(*row, InputVerdict::doIt, model, ask), model->sharedLog());
}

void ProjectSheet::dismiss(const HousekeepingRow &row)
{
    if (!m_model)
        return;
    QPointer<AppModel> model = m_model;
    QPointer<LifecycleOverviewModel> lifecycle = m_lifecycle;
    auto deciding = [](HousekeepingRow row, QPointer<AppModel> model, ProjectManagerAction ask,
                       QPointer<LifecycleOverviewModel> lifecycle) -> QCoro::Task<void> {
        auto decision = HousekeepingDecision::decide(row, InputVerdict::dismiss, model, ask);
        co_await std::move(decision);
        if (lifecycle && model) {
            auto reload = lifecycle->load(model->record());
            co_await std::move(reload);
        }
    };
    startDetached(deciding(row, model, m_ask, lifecycle), model->sharedLog());
}

} // namespace quorl
