#include "lifecycle/pages/epic_settings_pane.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "lifecycle/engine/actions/epic_settings_model.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/proposal/proposal_view_parts.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "platform/views/plain_message_box.h"
#include "record/types/epic.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/field_face.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/binding.h"
#include "workspace_kit/page_bar.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr double settingsMostWidth = 768;

QString planEditsExplanation(bool automatic)
{
    return automatic ? QStringLiteral("The coordinator\u2019s changes to phases, stories and tests go ahead and are "
                                      "recorded in the plan. A change to what the epic is for still asks.")
                     : QStringLiteral("Every change the coordinator makes to the plan waits for your sign-off.");
}

QString phaseTestsExplanation(bool hold)
{
    return hold ? QStringLiteral("A phase\u2019s tests run when its stories merge, and the next phase waits for "
                                 "them to be green.")
                : QStringLiteral("A phase\u2019s tests run when its stories merge, while the next phase starts. A "
                                 "red result comes back as a fix.");
}

} // namespace

EpicSettingsPane::EpicSettingsPane(AppModel &model, std::shared_ptr<ProjectStore> store,
    std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry entry, std::function<void()> close, QWidget *parent)
    : QWidget(parent),
      m_settings(std::make_unique<EpicSettingsModel>(model, std::move(store), entry.id, std::move(close))),
      m_entry(std::move(entry)), m_column(new QVBoxLayout(this)), m_redraw(*this, [this] { redraw(); })
{
    setObjectName(QStringLiteral("epicSettings"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(m_settings.get(), &ObservableModel::willChange, this, [this] { m_redraw.request(); });
    redraw();
    setSnapshot(std::move(snapshot), m_entry);
}

EpicSettingsPane::~EpicSettingsPane()
{
    // The dialog answers into this pane; it goes first.
    delete m_confirmation;
}

void EpicSettingsPane::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

void EpicSettingsPane::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry entry)
{
    const bool redrawn = !(m_entry == entry) || !sameSnapshot(m_snapshot, snapshot);
    m_entry = std::move(entry);
    m_snapshot = snapshot;
    startDetached(m_settings->follow(std::move(snapshot)));
    if (redrawn)
        m_redraw.request();
}

std::vector<EpicEntry> EpicSettingsPane::startsAfterCandidates(const WorkSnapshot &snapshot, const EpicEntry &entry)
{
    std::vector<EpicEntry> candidates;
    for (const EpicEntry &epic : snapshot.epics)
        if (epic.id != entry.id && !epic.releasedAt && !epic.tonight)
            candidates.push_back(epic);
    return candidates;
}

template<typename T>
Binding<T> EpicSettingsPane::binding(T Epic::*field)
{
    EpicSettingsModel *settings = m_settings.get();
    return {[settings, field] { return settings->epic() ? (*settings->epic()).*field : T{}; },
            [settings, field](T value) { startDetached(settings->write(field, std::move(value))); }};
}

void EpicSettingsPane::redraw()
{
    ProposalViewParts::emptyLater(*m_column);
    m_startsAfter = nullptr;
    m_delete = nullptr;
    const bool settled = m_entry.column == EpicColumn::retro || m_entry.column == EpicColumn::history;
    m_column->addWidget(new WorkPaneHeader(QStringLiteral("Settings"),
                                           settled ? std::optional<QString>(QStringLiteral("ready: settled"))
                                                   : std::nullopt,
                                           nullptr, this));
    const std::optional<std::string> &error = m_settings->error();
    if (error) {
        auto *issue = new LifecycleRecordIssue(QString::fromStdString(*error), this);
        issue->setObjectName(QStringLiteral("issue"));
        issue->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        m_column->addWidget(issue);
    }
    if (m_settings->epic()) {
        auto *scroll = new QScrollArea(this);
        passTabThrough(*scroll, QStringLiteral("Epic settings"));
        scroll->setObjectName(QStringLiteral("settings"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(settingsColumn());
        // The pane's own background shows through.
        scroll->viewport()->setAutoFillBackground(false);
        scroll->widget()->setAutoFillBackground(false);
        m_column->addWidget(scroll, 1);
    } else if (!error) {
        m_column->addWidget(GitViewParts::centred(GitViewParts::progress(), this), 1);
    } else {
        m_column->addStretch(1);
    }
    followDeleting();
}

QWidget *EpicSettingsPane::settingsColumn()
{
    const Epic &epic = *m_settings->epic();
    auto *frame = new QWidget;
    auto *outer = new QHBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(frame);
    content->setMaximumWidth(px(settingsMostWidth));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(px(19.2), px(16.8), px(19.2), px(38.4));
    column->setSpacing(24);
    column->setAlignment(Qt::AlignTop);
    // The column takes the width up to its most and leaves the rest empty
    // at the trailing side.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addWidget(content);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));

    QWidget *planEdits = PageBar::segments<bool>(
        binding(&Epic::coordinatorRePlans),
        {{false, QStringLiteral("Ask me")}, {true, QStringLiteral("Allow automatically")}});
    planEdits->setObjectName(QStringLiteral("planEdits"));
    column->addWidget(block(QStringLiteral("Plan edits"), planEditsExplanation(epic.coordinatorRePlans), planEdits));
    QWidget *phaseTests = PageBar::segments<bool>(
        binding(&Epic::holdAtPhaseGates),
        {{false, QStringLiteral("Alongside the next phase")}, {true, QStringLiteral("Before the next phase")}});
    phaseTests->setObjectName(QStringLiteral("phaseTests"));
    column->addWidget(block(QStringLiteral("Phase tests"), phaseTestsExplanation(epic.holdAtPhaseGates), phaseTests));
    if (!m_entry.pickedUpAt && !m_entry.tonight)
        column->addWidget(block(QStringLiteral("Starts after"),
                                QStringLiteral("Epics run alongside each other. Pick one and this epic starts when "
                                               "that one is released."),
                                startsAfterControl()));
    if (!m_entry.buildStartedAt) {
        m_delete = new QPushButton(QStringLiteral("Delete epic"), content);
        m_delete->setObjectName(QStringLiteral("deleteEpic"));
        m_delete->setToolTip(QStringLiteral("Its stories go back to Stories"));
        (new VerdictButtonStyle(VerdictButtonStyle::Style::plain))->apply(*m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] { m_settings->askToDelete(); });
        column->addWidget(m_delete, 0, Qt::AlignLeft);
    }
    return frame;
}

QWidget *EpicSettingsPane::block(const QString &label, const QString &explanation, QWidget *control)
{
    auto *section = new LifecycleParts::Block(label);
    section->column().addWidget(control, 0, Qt::AlignLeft);
    auto *words = new ThemedLabel(explanation, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), section);
    words->setObjectName(QStringLiteral("explanation"));
    words->setWordWrap(true);
    section->column().addWidget(words);
    return section;
}

QWidget *EpicSettingsPane::startsAfterControl()
{
    m_startsAfter = new QComboBox;
    drawOnFieldFace(*m_startsAfter);
    m_startsAfter->setObjectName(QStringLiteral("startsAfter"));
    setAssistiveName(*m_startsAfter, QStringLiteral("Starts after"));
    m_startsAfter->setFont(QuorlTheme::font(12));
    m_startsAfter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    std::vector<std::optional<QUuid>> values{std::nullopt};
    m_startsAfter->addItem(QStringLiteral("Nothing"));
    for (const EpicEntry &candidate : startsAfterCandidates(*m_snapshot, m_entry)) {
        m_startsAfter->addItem(QString::fromStdString(candidate.title));
        values.emplace_back(candidate.id);
    }
    const Binding<std::optional<QUuid>> chosen = binding(&Epic::startsAfterEpicID);
    // A stored epic that is no candidate any more matches no row; the value
    // stays until the person picks one.
    const auto shown = std::find(values.begin(), values.end(), chosen.get());
    m_startsAfter->setCurrentIndex(shown == values.end() ? -1 : int(shown - values.begin()));
    connect(m_startsAfter, &QComboBox::activated, this, [chosen, values](int index) {
        if (index >= 0 && std::size_t(index) < values.size())
            chosen.set(values[std::size_t(index)]);
    });
    return m_startsAfter;
}

QMessageBox *EpicSettingsPane::confirmationDialog(const std::string &title, QWidget *parent)
{
    auto *box = new PlainMessageBox(parent);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    box->setIcon(QMessageBox::Warning);
    const QString question = QStringLiteral("Delete \u2018") + QString::fromStdString(title) + QStringLiteral("\u2019?");
    box->setWindowTitle(question);
    box->setText(question);
    box->setInformativeText(QStringLiteral("Its stories go back to Stories."));
    box->addButton(QStringLiteral("Delete epic"), QMessageBox::DestructiveRole)
        ->setObjectName(QStringLiteral("confirmDelete"));
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    return box;
}

void EpicSettingsPane::followDeleting()
{
    if (!m_settings->deleting() || m_confirmation)
        return;
    QMessageBox *box = confirmationDialog(m_entry.title, this);
    m_confirmation = box;
    connect(box, &QObject::destroyed, this, [this] { m_confirmation = nullptr; });
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    auto *remove = box->findChild<QPushButton *>(QStringLiteral("confirmDelete"));
    EpicSettingsModel *settings = m_settings.get();
    connect(box, &QMessageBox::buttonClicked, this, [settings, remove](QAbstractButton *clicked) {
        if (clicked == remove)
            startDetached(settings->confirmDeletion());
        else
            settings->cancelDeletion();
    });
    connect(box, &QDialog::rejected, this, [settings] {
        if (settings->deleting())
            settings->cancelDeletion();
    });
    box->open();
}

} // namespace quorl
