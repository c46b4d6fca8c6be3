#include "lifecycle/pages/releases/deployment_popout.h"

#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "record/project_store.h"
#include "record/releases/deployment_operations.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/heads.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

QLineEdit *deploymentField(const QString &label, const QString &prompt, QVBoxLayout &column, const QString &name)
{
    auto *block = new LifecycleParts::Block(label);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(prompt);
    setAssistiveName(*field, label);
    field->setFont(QuorlTheme::font(12, QFont::Normal, true));
    block->column().addWidget(field);
    column.addWidget(block);
    return field;
}

QPushButton *deploymentButton(const QString &text, bool good, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::regular, good))->apply(*button);
    return button;
}


} // namespace

DeploymentPopout::DeploymentPopout(std::shared_ptr<ProjectStore> store, ReleasesSnapshot snapshot, QUuid deploymentID,
                                   std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_deploymentID(deploymentID),
      m_close(std::move(close))
{
    setObjectName(QStringLiteral("deploymentPopout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("deploymentHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(px(28.8), px(9.6), px(12), px(9.6));
    row->setSpacing(px(9.6));
    m_title = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    m_title->setObjectName(QStringLiteral("title"));
    row->addWidget(m_title);
    row->addStretch(1);
    QPushButton *closing = LifecycleParts::iconButton(QStringLiteral("xmark"), QStringLiteral("Close (Esc)"),
                                                      QStringLiteral("Close"), [this] {
                                                          if (m_close)
                                                              m_close();
                                                      });
    closing->setObjectName(QStringLiteral("close"));
    closing->setShortcut(QKeySequence(Qt::Key_Escape));
    row->addWidget(closing);
    column->addWidget(header);
    m_header = header;
    m_content = new QWidget;
    auto *contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 1);
    refresh();
}

const Deployment *DeploymentPopout::shown() const
{
    for (const Deployment &deployment : m_snapshot.deployments)
        if (deployment.id == m_deploymentID)
            return &deployment;
    return nullptr;
}

QString DeploymentPopout::title() const
{
    const Deployment *deployment = shown();
    return deployment ? QStringLiteral("Deployment · ") + QString::fromStdString(deployment->name)
                      : QStringLiteral("Deployment");
}

void DeploymentPopout::setSnapshot(ReleasesSnapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    refresh();
}

void DeploymentPopout::build()
{
    emptyLayout(*m_content->layout());
    m_deploy = m_smoke = m_cwd = nullptr;
    m_save = m_earlier = m_remove = nullptr;
    m_builtPresent = shown() != nullptr;
    m_built = true;
    if (!m_builtPresent) {
        m_content->layout()->addWidget(new LifecycleRecordIssue(QStringLiteral("This deployment is no longer in the record.")));
        return;
    }
    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Deployment"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(px(24), px(24), px(24), px(24));
    m_column->setSpacing(px(19.2));
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(px(9.6));
    m_name = new ThemedLabel(QString(), LifecycleStyle::foreground, QuorlTheme::font(19.2, QFont::DemiBold));
    m_name->setObjectName(QStringLiteral("name"));
    nameRow->addWidget(m_name, 0, Qt::AlignBaseline);
    m_order = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    m_order->setObjectName(QStringLiteral("order"));
    nameRow->addWidget(m_order, 0, Qt::AlignBaseline);
    nameRow->addStretch(1);
    m_column->addLayout(nameRow);
    auto *live = new LifecycleParts::Block(QStringLiteral("Live"));
    m_live = new ThemedLabel(QString(), LifecycleStyle::foreground, QuorlTheme::font(12));
    m_live->setObjectName(QStringLiteral("live"));
    live->column().addWidget(m_live);
    m_column->addWidget(live);
    m_deploy = deploymentField(QStringLiteral("Deploy"), QStringLiteral("make deploy"), *m_column, QStringLiteral("deploy"));
    m_smoke = deploymentField(QStringLiteral("Smoke"), QStringLiteral("none: what it deploys is not checked"),
                              *m_column, QStringLiteral("smoke"));
    m_cwd = deploymentField(QStringLiteral("Runs in"), QStringLiteral("the release's worktree"), *m_column,
                            QStringLiteral("cwd"));
    connect(m_deploy, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_fields.deploy = text.toStdString();
        m_save->setEnabled(m_fields.savable());
    });
    connect(m_smoke, &QLineEdit::textEdited, this, [this](const QString &text) { m_fields.smoke = text.toStdString(); });
    connect(m_cwd, &QLineEdit::textEdited, this, [this](const QString &text) { m_fields.cwd = text.toStdString(); });
    auto *note = new ThemedLabel(
        QStringLiteral("Both commands run in the release's worktree with QUORL_RELEASE_VERSION and QUORL_DEPLOYMENT."),
        LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    note->setWordWrap(true);
    m_column->addWidget(note);
    m_error = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(11));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(px(9.6));
    m_save = deploymentButton(QStringLiteral("Save"), true, page);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &DeploymentPopout::save);
    buttons->addWidget(m_save);
    m_earlier = deploymentButton(QStringLiteral("Deploy earlier"), false, page);
    m_earlier->setObjectName(QStringLiteral("earlier"));
    connect(m_earlier, &QPushButton::clicked, this, &DeploymentPopout::moveEarlier);
    buttons->addWidget(m_earlier);
    buttons->addStretch(1);
    m_remove = deploymentButton(QStringLiteral("Remove"), false, page);
    m_remove->setObjectName(QStringLiteral("remove"));
    connect(m_remove, &QPushButton::clicked, this, &DeploymentPopout::remove);
    buttons->addWidget(m_remove);
    m_column->addLayout(buttons);
    m_column->addStretch(1);
    scroll->setWidget(page);
    clearScrollGround(*scroll);
    m_content->layout()->addWidget(scroll);
}

void DeploymentPopout::refresh()
{
    m_title->setText(title());
    const Deployment *deployment = shown();
    if (!m_built || m_builtPresent != (deployment != nullptr))
        build();
    if (!deployment)
        return;
    m_name->setText(QString::fromStdString(deployment->name));
    m_order->setText(QString::number(deployment->position) + QStringLiteral(" of ")
                     + QString::number(m_snapshot.deployments.size()) + QStringLiteral(" in the order"));
    const auto live = m_snapshot.live.find(deployment->id);
    if (live != m_snapshot.live.end()) {
        m_live->setText(QStringLiteral("Release ") + QString::fromStdString(live->second));
        m_live->setColour(LifecycleStyle::foreground);
    } else {
        m_live->setText(QStringLiteral("Nothing has been released here through Quorl yet."));
        m_live->setColour(LifecycleStyle::mutedForeground);
    }
    if (m_fields.load(*deployment)) {
        m_deploy->setText(QString::fromStdString(m_fields.deploy));
        m_smoke->setText(QString::fromStdString(m_fields.smoke));
        m_cwd->setText(QString::fromStdString(m_fields.cwd));
    }
    m_earlier->setVisible(deployment->position >= 2);
    m_save->setEnabled(m_fields.savable());
    setError(m_errorText);
}

void DeploymentPopout::setError(std::optional<QString> error)
{
    m_errorText = std::move(error);
    if (!m_error)
        return;
    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
}

void DeploymentPopout::write(std::function<void(StoreSession &)> change, bool closes)
{
    runStoreWrite(m_store, std::move(change), *this, [this, closes](std::optional<QString> failure) {
        setError(failure);
        if (!failure && closes && m_close)
            m_close();
    });
}

void DeploymentPopout::save()
{
    const Deployment *deployment = shown();
    if (!deployment || !m_fields.savable())
        return;
    // Saved as typed: the store decides what a blank smoke or folder means.
    write([name = deployment->name, fields = m_fields](StoreSession &session) {
        setDeployment(session, name, fields.deploy, fields.smoke, fields.cwd, std::nullopt);
    },
          false);
}

void DeploymentPopout::moveEarlier()
{
    const Deployment *deployment = shown();
    if (!deployment)
        return;
    write([name = deployment->name, position = deployment->position - 1](StoreSession &session) {
        setDeployment(session, name, std::nullopt, std::nullopt, std::nullopt, position);
    },
          false);
}

void DeploymentPopout::remove()
{
    const Deployment *deployment = shown();
    if (!deployment)
        return;
    write([name = deployment->name](StoreSession &session) { removeDeployment(session, name); }, true);
}

void DeploymentPopout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    painter.fillRect(QRect(0, m_header->geometry().bottom(), width(), 1), LifecycleStyle::border.in(palette()));
}

} // namespace quorl
