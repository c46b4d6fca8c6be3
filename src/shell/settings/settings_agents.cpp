#include "shell/settings/settings_agents.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/processes/background_work.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/field_face.h"
#include "widgets/style/focus_place.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/settings_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The pickers' widths where the row has room for them, which is narrower
// than its full room would allow, so all three stand beside the title in
// the window's default width.
constexpr int agentsTitleWidth = 120;
constexpr int agentsModelWidth = 170;
constexpr int agentsEffortWidth = 130;
constexpr int agentsPermissionsWidth = 130;

QString agentsText(const std::string &value)
{
    return QString::fromStdString(value);
}

QComboBox *agentsPicker(const QString &title, int width, const std::vector<AgentChoice> &entries,
                        const std::string &current)
{
    auto *picker = new QComboBox;
    drawOnFieldFace(*picker);
    setAssistiveName(*picker, title);
    picker->setToolTip(title);
    picker->setFixedWidth(width);
    for (const AgentChoice &entry : entries) {
        picker->addItem(agentsText(entry.title), agentsText(entry.value));
        if (entry.value == current)
            picker->setCurrentIndex(picker->count() - 1);
    }
    // A stored permission mode none of the entries stores shows no entry.
    if (picker->findData(agentsText(current)) < 0)
        picker->setCurrentIndex(-1);
    return picker;
}

QCoro::Task<void> agentsReadCLI(QPointer<SettingsAgents> section, std::filesystem::path file)
{
    auto read = std::make_shared<ClaudeDefaults>();
    std::function<void()> reading = [read, file] { *read = ClaudeDefaults::read(file); };
    auto task = runInBackground(std::move(reading));
    co_await std::move(task);
    if (section)
        section->setCLIDefaults(*read);
}

QCoro::Task<void> agentsShown(QPointer<SettingsAgents> section, QPointer<AppModel> root, std::filesystem::path file)
{
    auto reading = agentsReadCLI(section, std::move(file));
    co_await std::move(reading);
    if (!section || !root)
        co_return;
    auto loading = root->loadClaudeModels();
    co_await std::move(loading);
}

} // namespace

SettingsAgents::SettingsAgents(AppModel &root, QWidget *parent)
    : QWidget(parent), m_root(root), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsAgents"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(26);
    // The model announces before it changes: read it once the change is in.
    connect(&root.shared(), &ObservableModel::willChange, this, &SettingsAgents::rebuild, Qt::QueuedConnection);
    rebuild();
}

SettingsAgents::RowPickers SettingsAgents::pickers(ConversationRole role) const
{
    const auto found = m_pickers.find(role);
    return found == m_pickers.end() ? RowPickers{} : found->second;
}

void SettingsAgents::setCLIDefaults(ClaudeDefaults cli)
{
    m_sources.cli = std::move(cli);
    rebuild();
}

void SettingsAgents::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (QWidget *viewport = scrollViewport())
        viewport->installEventFilter(this);
    fitColumns();
    const AppServices &services = m_root.services();
    startDetached(agentsShown(this, &m_root, ClaudeDefaults::file(services.environment, services.home)));
}

AgentChoiceSources SettingsAgents::sources() const
{
    const AppShared &shared = m_root.shared();
    AgentChoiceSources sources{shared.claudeModels(), shared.claudeModelEfforts(), shared.claudeModelResolved(),
                               shared.claudeModelsIssue(), m_sources.cli};
    return sources;
}

void SettingsAgents::pick(ConversationRole role, const std::function<void(AgentDefaults &)> &edit)
{
    AppSettings settings = m_root.settings();
    AgentDefaults defaults = settings.defaults(role);
    const std::string model = defaults.model;
    edit(defaults);
    // Another model's efforts differ: its effort starts at the default.
    if (defaults.model != model)
        defaults.effort.clear();
    settings.set(defaults, role);
    if (settings != m_root.settings())
        m_root.setSettings(std::move(settings));
}

QWidget *SettingsAgents::row(const QString &title, ConversationRole role)
{
    const AgentChoiceSources choices = sources();
    // What a new conversation of the role starts with here, which is not
    // Full access where the Claude program refuses it.
    const AgentDefaults defaults = m_root.agentDefaults(role, Provider::claude);
    auto *line = new QWidget;
    setAssistiveName(*line, title + QStringLiteral(" defaults"));
    auto *parts = new QHBoxLayout(line);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(8);
    auto *name = new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(13), line);
    name->setMinimumWidth(agentsTitleWidth);
    parts->addWidget(name, 0, Qt::AlignVCenter);
    RowPickers pickers;
    pickers.model = agentsPicker(QStringLiteral("Model"), agentsModelWidth,
                                 AgentDefaultsChoices::modelEntries(choices, defaults.model), defaults.model);
    pickers.effort = agentsPicker(QStringLiteral("Effort"), agentsEffortWidth,
                                  AgentDefaultsChoices::effortEntries(choices, defaults.model, defaults.effort),
                                  defaults.effort);
    pickers.permissions = agentsPicker(QStringLiteral("Permissions"), agentsPermissionsWidth,
                                       AgentDefaultsChoices::permissions(!m_root.services().claudeRefusesFullAccess),
                                       defaults.permissions);
    for (QComboBox *picker : {pickers.model, pickers.effort, pickers.permissions})
        parts->addWidget(picker, 0, Qt::AlignVCenter);
    parts->addStretch(1);
    const auto chosen = [](QComboBox *picker, int index) { return picker->itemData(index).toString().toStdString(); };
    connect(pickers.model, &QComboBox::activated, this, [this, role, picker = pickers.model, chosen](int index) {
        const std::string value = chosen(picker, index);
        pick(role, [&value](AgentDefaults &edited) { edited.model = value; });
    });
    connect(pickers.effort, &QComboBox::activated, this, [this, role, picker = pickers.effort, chosen](int index) {
        const std::string value = chosen(picker, index);
        pick(role, [&value](AgentDefaults &edited) { edited.effort = value; });
    });
    connect(pickers.permissions, &QComboBox::activated, this,
            [this, role, picker = pickers.permissions, chosen](int index) {
                const std::string value = chosen(picker, index);
                pick(role, [&value](AgentDefaults &edited) { edited.permissions = value; });
            });
    m_pickers[role] = pickers;
    return line;
}

void SettingsAgents::rebuild()
{
    const AgentChoiceSources choices = sources();
    const std::map<std::string, AgentDefaults> agents = m_root.settings().agents;
    // Only what the rows show redraws them, so an open picker survives the
    // model's other changes.
    const bool same = m_shownSources && m_shownAgents && m_shownAgents == agents
                      && m_shownSources->models == choices.models && m_shownSources->efforts == choices.efforts
                      && m_shownSources->resolved == choices.resolved
                      && m_shownSources->modelsIssue == choices.modelsIssue && m_shownSources->cli == choices.cli;
    if (same)
        return;
    m_shownSources = choices;
    m_shownAgents = agents;
    // A pick redraws the rows: the keyboard stays on the picker in its place.
    const std::optional<FocusPlace> focused = focusedPlace(*this);
    m_pickers.clear();
    m_headerCells.clear();
    delete m_roles;
    delete m_adhoc;
    const std::optional<std::string> note = AgentDefaultsChoices::modelListNote(choices);
    m_roles = new SettingsGroup(
        QStringLiteral("Roles"),
        QStringLiteral("Model, effort and permissions for each role Quorl opens. Default is what the Claude CLI's own "
                       "settings choose; a conversation's own settings override these once it is open."),
        note ? std::optional<QString>(agentsText(*note)) : std::nullopt, this);
    auto *header = new QWidget;
    auto *titles = new QHBoxLayout(header);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(8);
    const QFont headerFont = QuorlTheme::font(11, QFont::DemiBold);
    for (const auto &[text, width] : std::vector<std::pair<QString, int>>{{QString(), agentsTitleWidth},
                                                                          {QStringLiteral("Model"), agentsModelWidth},
                                                                          {QStringLiteral("Effort"), agentsEffortWidth},
                                                                          {QStringLiteral("Permissions"),
                                                                           agentsPermissionsWidth}}) {
        auto *cell = new ThemedLabel(text, QuorlTheme::muted, headerFont, header);
        if (text.isEmpty())
            cell->setMinimumWidth(width);
        else
            m_headerCells.push_back(cell);
        titles->addWidget(cell);
    }
    titles->addStretch(1);
    m_roles->addRow(header);
    for (ConversationRole role : AgentDefaultsChoices::roles())
        m_roles->addRow(row(agentsText(std::string(title(role))), role));
    m_adhoc = new SettingsGroup(QStringLiteral("Ad hoc conversations"), QStringLiteral("What New conversation starts with."),
                                std::nullopt, this);
    m_adhoc->addRow(row(QStringLiteral("New conversation"), ConversationRole::adhoc));
    m_column->addWidget(m_roles);
    m_column->addWidget(m_adhoc);
    fitColumns();
    if (focused)
        focusAtPlace(*this, *focused);
}

void SettingsAgents::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

bool SettingsAgents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QWidget *SettingsAgents::scrollViewport() const
{
    for (QWidget *above = parentWidget(); above; above = above->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(above))
            return area->viewport();
    return nullptr;
}

void SettingsAgents::fitColumns()
{
    // The three columns keep their widths while the row has room for them,
    // and narrow together when the window is made smaller, so that the
    // header and every row stay in line.
    const int full = agentsModelWidth + agentsEffortWidth + agentsPermissionsWidth;
    // The section's own width never falls below what its pickers take, so
    // the room is read from the scroll area it is shown in.
    const QWidget *viewport = scrollViewport();
    const int available = viewport ? viewport->width() - 48 : width();
    const int room = available - 2 * 14 - agentsTitleWidth - 3 * 8 - 8;
    const double scale = std::clamp(double(room) / full, 0.6, 1.0);
    const int widths[] = {int(agentsModelWidth * scale), int(agentsEffortWidth * scale),
                          int(agentsPermissionsWidth * scale)};
    for (std::size_t column = 0; column < m_headerCells.size() && column < 3; ++column)
        m_headerCells[column]->setFixedWidth(widths[column]);
    for (const auto &[role, pickers] : m_pickers) {
        pickers.model->setFixedWidth(widths[0]);
        pickers.effort->setFixedWidth(widths[1]);
        pickers.permissions->setFixedWidth(widths[2]);
    }
}

} // namespace quorl
