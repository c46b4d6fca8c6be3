#include "shell/settings/settings_general.h"

#include "app/app_settings.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/theme/quorl_theme.h"
#include "shell/settings/appearance_choice.h"
#include "shell/settings/settings_switch.h"
#include "shell/tray/project_panel_controller.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/field_face.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/settings_layout.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr int generalPickerWidth = 150;

const std::pair<ProjectPanelPosition, const char *> generalPositions[] = {
    {ProjectPanelPosition::topLeft, "Top left"},         {ProjectPanelPosition::topMiddle, "Top middle"},
    {ProjectPanelPosition::topRight, "Top right"},       {ProjectPanelPosition::bottomLeft, "Bottom left"},
    {ProjectPanelPosition::bottomMiddle, "Bottom middle"}, {ProjectPanelPosition::bottomRight, "Bottom right"},
};

QString generalRaw(ProjectPanelPosition position)
{
    const std::string_view raw = rawValue(position);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// A control with a sentence before it, for a row whose switch or picker
// the desktop limits.
QWidget *generalWithRemark(QWidget *control, const QString &remark)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *said = new ThemedLabel(remark, QuorlTheme::muted, QuorlTheme::font(12), box);
    said->setObjectName(QStringLiteral("generalRemark"));
    row->addWidget(said, 0, Qt::AlignVCenter);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

SettingsGeneral::SettingsGeneral(AppModel &root, Appearance *appearance, QStringList displays, Desktop desktop,
                                 QWidget *parent)
    : QWidget(parent), m_root(root), m_displays(std::move(displays)),
      m_notify(new SettingsSwitch(QStringLiteral("Notify"))), m_menuBar(new SettingsSwitch(QStringLiteral("Tray"))),
      m_panel(new SettingsSwitch(QStringLiteral("Project panel"))), m_position(new QComboBox),
      m_display(new QComboBox)
{
    setObjectName(QStringLiteral("settingsGeneral"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);

    if (appearance) {
        auto *group = new SettingsGroup(QStringLiteral("Appearance"),
                                        QStringLiteral("Light or dark, or whichever the computer is using."),
                                        std::nullopt, this);
        auto *centred = new QWidget;
        auto *row = new QHBoxLayout(centred);
        row->setContentsMargins(0, 6, 0, 6);
        row->addStretch(1);
        row->addWidget(new AppearanceChoice(*appearance, centred));
        row->addStretch(1);
        centred->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        group->addRow(new SettingsRow(QString(), centred));
        column->addWidget(group);
    }

    auto *attention = new SettingsGroup(
        QStringLiteral("Attention"),
        QStringLiteral("When a conversation asks you something or finishes while Quorl is not in front: a "
                       "notification, its window asks for your attention, and a list in the tray."),
        std::nullopt, this);
    attention->addRow(new SettingsRow(QStringLiteral("Notify when a conversation needs you"), m_notify));
    attention->addRow(new SettingsRow(
        QStringLiteral("Show in the tray"),
        desktop.hasTray ? static_cast<QWidget *>(m_menuBar)
                        : generalWithRemark(m_menuBar, QStringLiteral("This desktop shows no tray icons."))));
    column->addWidget(attention);

    auto *panel = new SettingsGroup(
        QStringLiteral("Project panel"),
        QStringLiteral("A small panel that stays on top of other windows: each open project, whether it is waiting on "
                       "you, and whether it is working. Click a project to open what waits."),
        std::nullopt, this);
    panel->addRow(new SettingsRow(QStringLiteral("Show the project panel"), m_panel));
    setAssistiveName(*m_position, QStringLiteral("Position"));
    drawOnFieldFace(*m_position);
    drawOnFieldFace(*m_display);
    m_position->setFixedWidth(generalPickerWidth);
    for (const auto &[position, label] : generalPositions)
        m_position->addItem(QString::fromLatin1(label), generalRaw(position));
    panel->addRow(new SettingsRow(
        QStringLiteral("Position"),
        desktop.wayland ? generalWithRemark(m_position, QStringLiteral("Under Wayland the desktop places the panel."))
                        : static_cast<QWidget *>(m_position)));
    setAssistiveName(*m_display, QStringLiteral("Display"));
    m_display->setFixedWidth(generalPickerWidth);
    panel->addRow(new SettingsRow(QStringLiteral("Display"), m_display));
    column->addWidget(panel);

    connect(m_notify, &QAbstractButton::toggled, this,
            [this](bool on) { change([on](AppSettings &settings) { settings.notifyWhenNeeded = on; }); });
    connect(m_menuBar, &QAbstractButton::toggled, this,
            [this](bool on) { change([on](AppSettings &settings) { settings.showInMenuBar = on; }); });
    connect(m_panel, &QAbstractButton::toggled, this,
            [this](bool on) { change([on](AppSettings &settings) { settings.showProjectPanel = on; }); });
    connect(m_position, &QComboBox::activated, this, [this](int index) {
        const auto position = projectPanelPositionFromRawValue(m_position->itemData(index).toString().toStdString());
        if (position)
            change([position](AppSettings &settings) { settings.projectPanelPosition = *position; });
    });
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_display->itemData(index);
        std::optional<std::string> display;
        if (value.isValid())
            display = value.toString().toStdString();
        change([display](AppSettings &settings) { settings.projectPanelDisplay = display; });
    });
    // The model announces before it changes: read it once the change is in.
    connect(&root.shared(), &ObservableModel::willChange, this, &SettingsGeneral::showSettings, Qt::QueuedConnection);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const auto refresh = [this] { setDisplays(attachedDisplays()); };
        const auto watch = [this, refresh](QScreen *screen) {
            connect(screen, &QScreen::geometryChanged, this, refresh);
        };
        for (QScreen *screen : QGuiApplication::screens())
            watch(screen);
        connect(application, &QGuiApplication::screenAdded, this, [watch, refresh](QScreen *screen) {
            watch(screen);
            refresh();
        });
        connect(application, &QGuiApplication::screenRemoved, this, refresh);
    }
    showSettings();
}

std::vector<SettingsGeneral::DisplayEntry> SettingsGeneral::displayEntries(const QStringList &displays,
                                                                           const std::optional<std::string> &stored)
{
    std::vector<DisplayEntry> entries{{QStringLiteral("Main display"), std::nullopt}};
    for (const QString &name : displays)
        entries.push_back({name, name.toStdString()});
    if (stored && !displays.contains(QString::fromStdString(*stored)))
        entries.push_back({QString::fromStdString(*stored) + QStringLiteral(" (not connected)"), stored});
    return entries;
}

QStringList SettingsGeneral::attachedDisplays()
{
    QStringList names;
    for (const QScreen *screen : QGuiApplication::screens())
        names.push_back(screen->name());
    return projectPanelDisplayNames(names);
}

void SettingsGeneral::setDisplays(QStringList displays)
{
    m_displays = std::move(displays);
    showSettings();
}

void SettingsGeneral::change(const std::function<void(AppSettings &)> &edit)
{
    if (m_showing)
        return;
    AppSettings settings = m_root.settings();
    edit(settings);
    // Choosing what is already chosen writes nothing.
    if (settings != m_root.settings())
        m_root.setSettings(std::move(settings));
}

void SettingsGeneral::showSettings()
{
    m_showing = true;
    const AppSettings &settings = m_root.settings();
    m_notify->setChecked(settings.notifyWhenNeeded);
    m_menuBar->setChecked(settings.showInMenuBar);
    m_panel->setChecked(settings.showProjectPanel);
    m_position->setCurrentIndex(
        m_position->findData(generalRaw(settings.projectPanelPosition)));
    m_display->clear();
    int chosen = 0;
    const std::vector<DisplayEntry> entries = displayEntries(m_displays, settings.projectPanelDisplay);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const DisplayEntry &entry = entries[index];
        m_display->addItem(entry.label, entry.value ? QVariant(QString::fromStdString(*entry.value)) : QVariant());
        if (entry.value == settings.projectPanelDisplay)
            chosen = int(index);
    }
    m_display->setCurrentIndex(chosen);
    m_position->setEnabled(settings.showProjectPanel);
    m_display->setEnabled(settings.showProjectPanel);
    m_showing = false;
}

} // namespace quorl
