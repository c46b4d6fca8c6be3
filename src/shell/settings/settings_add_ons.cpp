#include "shell/settings/settings_add_ons.h"

#include "app/app_settings.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/files/file_access.h"
#include "core/processes/background_work.h"
#include "platform/desktop/user_base_folder.h"
#include "shell/settings/settings_switch.h"
#include "workspace_kit/settings_layout.h"
#include "widgets/buttons/button_looks.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace fs = std::filesystem;

namespace {

QString addOnsText(const std::string &value)
{
    return QString::fromStdString(value);
}

QCoro::Task<void> addOnsReadFolders(QPointer<SettingsAddOns> section, fs::path file)
{
    auto read = std::make_shared<SettingsAddOns::Folders>();
    std::function<void()> reading = [read, file] {
        // Read without waiting: a pipe in the file's place, with no writer,
        // would hold the worker, and the program's end, for good.
        std::string text;
        try {
            text = readWholeFile(file);
        } catch (const std::exception &) {
            return;
        }
        try {
            *read = Keyhold::folders(text);
        } catch (const std::exception &) {
            // Not JSON: as if Keyhold had authorised nothing yet.
        }
    };
    auto task = runInBackground(std::move(reading));
    co_await std::move(task);
    if (section)
        section->setFolders(*read);
}

} // namespace

SettingsAddOns::SettingsAddOns(AppModel &root, Services services, QWidget *parent)
    : QWidget(parent), m_root(root), m_services(std::move(services)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsAddOns"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(26);
    // The model announces before it changes: read it once the change is in.
    connect(&root.shared(), &ObservableModel::willChange, this, &SettingsAddOns::rebuild, Qt::QueuedConnection);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive || !isVisible())
                return;
            m_root.refreshAddOns();
            readFolders();
        });
    rebuild();
}

fs::path SettingsAddOns::keyholdFoldersFile(const std::map<std::string, std::string> &environment, const fs::path &home)
{
    return userBaseFolder(environment, "XDG_DATA_HOME", home / ".local" / "share") / "Keyhold" / "folders.json";
}

QString SettingsAddOns::authorisationLine(const std::optional<fs::path> &project, const Folders &folders)
{
    if (!project)
        return QStringLiteral("No project open");
    if (!folders)
        return QStringLiteral("Keyhold has no authorised folders on this computer yet");
    const QString name = addOnsText(project->filename().string());
    if (Keyhold::authorised(project->string(), *folders))
        return QStringLiteral("Authorised: ") + name;
    return name + QStringLiteral(" is not an authorised folder; agents here get no credentials");
}

bool SettingsAddOns::offersAuthorise(const std::optional<fs::path> &project, const Folders &folders)
{
    if (!project)
        return false;
    return !folders || !Keyhold::authorised(project->string(), *folders);
}

void SettingsAddOns::setFolders(Folders folders)
{
    m_folders = std::move(folders);
    rebuild();
}

QAbstractButton *SettingsAddOns::control(const QString &name) const
{
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second;
}

std::vector<QString> SettingsAddOns::rowLabels() const
{
    std::vector<QString> labels;
    for (SettingsGroup *group : {m_keyhold, m_dictel})
        for (SettingsRow *row : group->findChildren<SettingsRow *>())
            if (row->label())
                labels.push_back(row->label()->text());
    return labels;
}

void SettingsAddOns::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_root.refreshAddOns();
    readFolders();
}

void SettingsAddOns::readFolders()
{
    const AppServices &services = m_root.services();
    startDetached(addOnsReadFolders(this, keyholdFoldersFile(services.environment, services.home)));
}

QWidget *SettingsAddOns::addOnRow(const AddOn &addOn, const AddOnState &state)
{
    auto *line = new QWidget;
    auto *parts = new QHBoxLayout(line);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(8);
    parts->addWidget(new SettingsValue(addOnsText(state.label())), 1, Qt::AlignVCenter);
    const QString name = addOnsText(addOn.name);
    if (state.installed()) {
        auto *open = inVerdictLook(new QPushButton(QStringLiteral("Open")));
        connect(open, &QPushButton::clicked, this, [this, id = addOn.id] {
            const AddOnState current = m_root.addOnState(id);
            if (current.installed() && m_services.openAddOn)
                m_services.openAddOn(current);
        });
        parts->addWidget(open, 0, Qt::AlignVCenter);
        m_controls[name + QStringLiteral(" Open")] = open;
    } else {
        auto *download = inVerdictLook(new QPushButton(QStringLiteral("Download")));
        download->setCursor(Qt::PointingHandCursor);
        connect(download, &QPushButton::clicked, this, [this, url = addOn.downloadURL] {
            if (m_services.openLink)
                m_services.openLink(QUrl(addOnsText(url)));
        });
        parts->addWidget(download, 0, Qt::AlignVCenter);
        m_controls[name + QStringLiteral(" Download")] = download;
    }
    // A short line: kept at the trailing edge, level with the row's label.
    return new SettingsRow(name, line);
}

void SettingsAddOns::rebuild()
{
    m_controls.clear();
    delete m_keyhold;
    delete m_dictel;
    const AddOn &keyhold = AddOn::keyhold();
    const AddOnState keyholdState = m_root.addOnState(AddOn::ID::keyhold);
    m_keyhold = new SettingsGroup(
        addOnsText(keyhold.name),
        addOnsText(keyhold.purpose)
            + QStringLiteral(" Quorl keeps no credentials of its own. Each project says where its agents find theirs, in "
                             "Project settings \u203a Agent credentials; Keyhold is the default."),
        std::nullopt, this);
    m_keyhold->addRow(addOnRow(keyhold, keyholdState));
    if (keyholdState.installed()) {
        const std::optional<fs::path> project = m_root.project();
        auto *line = new QWidget;
        auto *parts = new QHBoxLayout(line);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(8);
        parts->addWidget(new SettingsValue(authorisationLine(project, m_folders)), 1, Qt::AlignVCenter);
        if (offersAuthorise(project, m_folders)) {
            auto *authorise = inVerdictLook(new QPushButton(QStringLiteral("Authorise in Keyhold")));
            authorise->setToolTip(QStringLiteral("Opens Keyhold; add the project folder under Folders"));
            connect(authorise, &QPushButton::clicked, this, [this] {
                const AddOnState current = m_root.addOnState(AddOn::ID::keyhold);
                if (current.installed() && m_services.openAddOn)
                    m_services.openAddOn(current);
            });
            parts->addWidget(authorise, 0, Qt::AlignVCenter);
            m_controls[QStringLiteral("Authorise in Keyhold")] = authorise;
        }
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_keyhold->addRow(new SettingsRow(QStringLiteral("This project"), line));
    }

    const AddOn &dictel = AddOn::dictel();
    const AddOnState dictelState = m_root.addOnState(AddOn::ID::dictel);
    m_dictel = new SettingsGroup(
        addOnsText(dictel.name),
        addOnsText(dictel.purpose)
            + QStringLiteral(" The composer's Dictate button opens dictel://record, and Dictel inserts the text into the "
                             "composer."),
        std::nullopt, this);
    m_dictel->addRow(addOnRow(dictel, dictelState));
    if (dictelState.installed()) {
        auto *use = new SettingsSwitch(QStringLiteral("Use Dictel"));
        use->setChecked(m_root.settings().useDictelForDictation);
        connect(use, &QAbstractButton::toggled, this, [this](bool on) {
            AppSettings settings = m_root.settings();
            settings.useDictelForDictation = on;
            if (settings != m_root.settings())
                m_root.setSettings(std::move(settings));
        });
        m_controls[QStringLiteral("Use Dictel")] = use;
        m_dictel->addRow(new SettingsRow(QStringLiteral("Dictate with Dictel"), use));
        if (!DictelDictation::advertisesRecordScheme(dictelState))
            m_dictel->addRow(SettingsRow::value(
                QStringLiteral("Recording"),
                QStringLiteral("This Dictel does not take dictel://record; update it. Dictation is unavailable until then.")));
    }
    m_column->addWidget(m_keyhold);
    m_column->addWidget(m_dictel);
}

} // namespace quorl
