#include "shell/settings/settings_about.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "shell/settings/settings_code_text.h"
#include "shell/settings/settings_updates_group.h"
#include "shell/settings/support_snapshot.h"
#include "shell/settings/update_controller.h"
#include "workspace_kit/settings_layout.h"
#include "widgets/buttons/button_looks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

SettingsAbout::SettingsAbout(AppModel &root, Services services, QWidget *parent)
    : QWidget(parent), m_root(root), m_services(std::move(services)), m_snapshot(nullptr),
      m_copy(inVerdictLook(new QPushButton(QStringLiteral("Copy support snapshot")))),
      m_reveal(inVerdictLook(new QPushButton(QStringLiteral("Reveal diagnostics")))),
      m_help(inVerdictLook(new QPushButton(QStringLiteral("Open Help"))))
{
    setObjectName(QStringLiteral("settingsAbout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);

    auto *build = new SettingsGroup(QStringLiteral("This build"), QStringLiteral("The version you are running."),
                                    std::nullopt, this);
    build->addRow(SettingsRow::value(QStringLiteral("Version"), QString::fromStdString(BuildIdentity::version())));
    build->addRow(SettingsRow::value(QStringLiteral("Build"), QString::fromStdString(BuildIdentity::build())));
    column->addWidget(build);

    if (m_services.updates)
        column->addWidget(new SettingsUpdatesGroup(*m_services.updates, this));

    auto *support = new SettingsGroup(QStringLiteral("Support snapshot"), QStringLiteral("Paste this into a support request."),
                                      std::nullopt, this);
    // The text without its final line feed, which would show as an empty line.
    m_snapshot = settingsCodeText(QString::fromStdString(snapshot()).chopped(1), false);
    m_snapshot->setObjectName(QStringLiteral("supportSnapshot"));
    support->addRow(m_snapshot);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromStdString(snapshot()));
    });
    support->addRow(new SettingsRow(QString(), m_copy));
    const std::optional<std::filesystem::path> revealed = root.log().revealURL();
    auto *diagnostics = new QWidget;
    auto *line = new QHBoxLayout(diagnostics);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new SettingsValue(diagnosticsText(revealed, root.services().home)), 1, Qt::AlignVCenter);
    m_reveal->setToolTip(QStringLiteral(
        "The log Quorl writes as it runs, in the file manager; the feedback form attaches its last lines"));
    m_reveal->setEnabled(revealed.has_value());
    connect(m_reveal, &QPushButton::clicked, this, [this, revealed] {
        if (revealed && m_services.reveal)
            m_services.reveal->reveal(localFileURL(*revealed));
    });
    line->addWidget(m_reveal, 0, Qt::AlignVCenter);
    support->addRow(new SettingsRow(QStringLiteral("Diagnostics"), diagnostics));
    column->addWidget(support);

    auto *help = new SettingsGroup(QStringLiteral("Help"), QStringLiteral("How Quorl works, page by page."), std::nullopt,
                                   this);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_services.openScene)
            m_services.openScene(QStringLiteral("app-guide"));
    });
    help->addRow(new SettingsRow(QString(), m_help));
    column->addWidget(help);
}

QString SettingsAbout::diagnosticsText(const std::optional<std::filesystem::path> &revealed,
                                       const std::filesystem::path &home)
{
    if (!revealed)
        return QStringLiteral("Not written in this session");
    QString folder = QString::fromStdString(revealed->parent_path().string());
    const QString homeText = QString::fromStdString(home.string());
    if (!homeText.isEmpty())
        folder.replace(homeText, QStringLiteral("~"));
    return folder;
}

std::string SettingsAbout::snapshot() const
{
    return supportSnapshot(m_root, m_services.updates ? m_services.updates->status().label()
                                                      : UpdateStatus::disabled({}).label());
}

} // namespace quorl
