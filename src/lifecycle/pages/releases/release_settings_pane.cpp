#include "lifecycle/pages/releases/release_settings_pane.h"

#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "record/project_store.h"
#include "record/releases/release_composition_operations.h"
#include "record/vocabulary/vocabulary_work.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QCheckBox>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {


ThemedLabel *releaseSettingsMono(const std::string &text)
{
    auto *label = new ThemedLabel(QString::fromStdString(text), LifecycleStyle::foreground,
                                  QuorlTheme::font(12, QFont::Normal, true));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ReleaseSettingsPane::ReleaseSettingsPane(std::shared_ptr<ProjectStore> store, ReleasesSnapshot snapshot,
                                         ReleasesSnapshot::Entry entry, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("releaseSettingsPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build();
}

void ReleaseSettingsPane::setSnapshot(ReleasesSnapshot snapshot, ReleasesSnapshot::Entry entry)
{
    m_snapshot = std::move(snapshot);
    m_entry = std::move(entry);
    m_pending.arrived(m_entry.deployments);
    build();
}

QCheckBox *ReleaseSettingsPane::deploymentBox(const QUuid &deployment) const
{
    return findChild<QCheckBox *>(QStringLiteral("deployment.") + deployment.toString(QUuid::WithoutBraces));
}

void ReleaseSettingsPane::build()
{
    // Drawn anew with every snapshot, the settings keep the keyboard at its
    // place among their controls: the box or choice that had it goes with
    // the old ones. Counted inside the scrolled blocks, as the new scroll
    // area takes Tab only once it has been laid out.
    const auto *drawn = findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    replaceKeepingFocus(drawn ? drawn->widget() : nullptr, [this] { return buildSettings(); });
}

QWidget *ReleaseSettingsPane::buildSettings()
{
    emptyLayout(*layout());
    m_errorLine = nullptr;
    const bool started = m_entry.started;
    layout()->addWidget(new WorkPaneHeader(QStringLiteral("Settings"),
                                           started ? QStringLiteral("settled when it started · stop it to change them")
                                                   : QStringLiteral("settled when it starts"),
                                           nullptr));
    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Release settings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(px(19.2), px(16.8), px(19.2), px(38.4));
    auto *blocksHolder = new QWidget;
    blocksHolder->setMaximumWidth(px(768));
    auto *blocks = new QVBoxLayout(blocksHolder);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(px(24));
    outer->addWidget(blocksHolder, 1, Qt::AlignLeft | Qt::AlignTop);

    auto *kind = new LifecycleParts::Block(QStringLiteral("Kind"));
    QWidget *kinds = PageBar::segments<ReleaseKind>(
        {[this] { return m_entry.kind; }, [this](ReleaseKind value) { chooseKind(value); }},
        {{ReleaseKind::major, QStringLiteral("Major")},
         {ReleaseKind::minor, QStringLiteral("Minor")},
         {ReleaseKind::maintenance, QStringLiteral("Maintenance")}});
    kinds->setObjectName(QStringLiteral("kind"));
    kinds->setEnabled(!started);
    kind->column().addWidget(kinds, 0, Qt::AlignLeft);
    blocks->addWidget(kind);

    auto *version = new LifecycleParts::Block(QStringLiteral("Version"));
    ThemedLabel *versionText = releaseSettingsMono(ReleaseViewRules::versionText(m_entry, m_snapshot));
    versionText->setObjectName(QStringLiteral("version"));
    version->column().addWidget(versionText);
    blocks->addWidget(version);

    auto *goes = new LifecycleParts::Block(QStringLiteral("Goes to"));
    if (m_snapshot.deployments.empty()) {
        auto *none = new ThemedLabel(QStringLiteral("No deployments: main and the tag only."),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(12));
        none->setObjectName(QStringLiteral("noDeployments"));
        goes->column().addWidget(none);
    }
    const std::vector<QUuid> chosen = m_pending.current(m_entry.deployments);
    for (const Deployment &deployment : m_snapshot.deployments) {
        auto *box = new QCheckBox(QString::fromStdString(deployment.name));
        box->setObjectName(QStringLiteral("deployment.") + deployment.id.toString(QUuid::WithoutBraces));
        box->setFont(QuorlTheme::font(12));
        box->setChecked(std::find(chosen.begin(), chosen.end(), deployment.id) != chosen.end());
        box->setEnabled(!started);
        connect(box, &QCheckBox::clicked, this, [this, id = deployment.id](bool on) { turnDeployment(id, on); });
        goes->column().addWidget(box);
    }
    blocks->addWidget(goes);

    auto *deploys = new LifecycleParts::Block(QStringLiteral("Deploys"));
    QWidget *rule = PageBar::segments<ReleaseDeploys>(
        {[this] { return m_entry.deploys; }, [this](ReleaseDeploys value) { chooseDeploys(value); }},
        {{ReleaseDeploys::word, QStringLiteral("On my word")}, {ReleaseDeploys::green, QStringLiteral("When tests pass")}});
    rule->setObjectName(QStringLiteral("deploys"));
    rule->setEnabled(!started);
    deploys->column().addWidget(rule, 0, Qt::AlignLeft);
    blocks->addWidget(deploys);

    auto *starts = new LifecycleParts::Block(QStringLiteral("Starts from"));
    ThemedLabel *startText = releaseSettingsMono(ReleaseViewRules::startText(m_entry));
    startText->setObjectName(QStringLiteral("startsFrom"));
    starts->column().addWidget(startText);
    blocks->addWidget(starts);

    auto *branch = new LifecycleParts::Block(QStringLiteral("Branch"));
    ThemedLabel *branchText = releaseSettingsMono(ReleaseViewRules::branchText(m_entry));
    branchText->setObjectName(QStringLiteral("branch"));
    branch->column().addWidget(branchText);
    blocks->addWidget(branch);

    auto *error = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(11));
    error->setObjectName(QStringLiteral("error"));
    error->setWordWrap(true);
    m_errorLine = error;
    blocks->addWidget(error);
    blocks->addStretch(1);
    scroll->setWidget(content);
    clearScrollGround(*scroll);
    layout()->addWidget(scroll);
    showError();
    return content;
}

void ReleaseSettingsPane::showError()
{
    if (!m_errorLine)
        return;
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

void ReleaseSettingsPane::run(std::function<void(StoreSession &)> change, std::function<void(bool)> ended)
{
    runStoreWrite(m_store, std::move(change), *this, [this, ended = std::move(ended)](std::optional<QString> failure) {
        m_error = std::move(failure);
        if (ended)
            ended(!m_error);
        showError();
    });
}

void ReleaseSettingsPane::chooseKind(ReleaseKind kind)
{
    run([kind, id = m_entry.id](StoreSession &session) { setKind(session, kind, id); });
}

void ReleaseSettingsPane::chooseDeploys(ReleaseDeploys deploys)
{
    run([deploys, id = m_entry.id](StoreSession &session) { setDeploys(session, deploys, id); });
}

void ReleaseSettingsPane::turnDeployment(const QUuid &deployment, bool on)
{
    std::vector<QUuid> list = m_pending.toggled(m_entry.deployments, deployment, on);
    run([list, id = m_entry.id](StoreSession &session) { setDeployments(session, list, id); },
        [this, list](bool written) {
            if (!written) {
                m_pending.failed(list);
                build();
            }
        });
}

} // namespace quorl
