#include "conversations/views/composer/conversation_model_settings.h"

#include "app/conversations/conversation_resolved.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/composer/conversation_setting_pill.h"
#include "core/processes/background_work.h"
#include "widgets/style/assistive_names.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace quorl {
namespace {

// The id under which the Claude agent lists its own default model.
constexpr const char *agentDefaultModel = "default";

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QCoro::Task<void> readInto(std::filesystem::path file, std::function<void(ClaudeDefaults)> apply)
{
    auto read = std::make_shared<ClaudeDefaults>();
    std::function<void()> reading = [read, file] { *read = ClaudeDefaults::read(file); };
    QCoro::Task<void> task = runInBackground(std::move(reading));
    co_await std::move(task);
    apply(std::move(*read));
}

// An inline list of choices under a heading, the current one checked.
void addChoices(QMenu &menu, const QString &heading, const std::vector<std::pair<QString, std::string>> &choices,
                const std::string &current, const std::function<void(const std::string &)> &choose)
{
    menu.addSection(heading);
    auto *group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const auto &[label, value] : choices) {
        QAction *action = menu.addAction(label);
        action->setCheckable(true);
        action->setChecked(value == current);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &menu, [choose, value] { choose(value); });
    }
}

void addNote(QMenu &menu, const QString &note)
{
    QAction *action = menu.addAction(note);
    action->setEnabled(false);
}

} // namespace

ConversationSettingMenu::ConversationSettingMenu(AppModel &model, ConversationRuntime &runtime, const QString &icon,
                                                 QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(&runtime),
      m_pill(new ConversationSettingPill(std::nullopt, QString(), icon, true, this)), m_menu(new QMenu(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pill);
    connect(m_pill, &QAbstractButton::clicked, this, [this] {
        menu();
        m_menu->popup(m_pill->mapToGlobal(QPoint(0, m_pill->height())));
    });
    connect(&runtime, &ConversationRuntime::willChange, this, &ConversationSettingMenu::changed);
    connect(&model.shared(), &AppShared::willChange, this, &ConversationSettingMenu::changed);
    readDefaults();
}

ConversationSettingMenu::~ConversationSettingMenu() = default;

void ConversationSettingMenu::changed()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (m_runtime && m_model)
            refresh();
    });
}

void ConversationSettingMenu::setDefaults(ClaudeDefaults defaults)
{
    applyRead(++m_defaultsGeneration, std::move(defaults));
}

void ConversationSettingMenu::applyRead(int generation, ClaudeDefaults defaults)
{
    if (generation != m_defaultsGeneration)
        return;
    m_cli = std::move(defaults);
    if (m_runtime && m_model)
        refresh();
}

void ConversationSettingMenu::readDefaults()
{
    if (!m_model)
        return;
    const AppServices &services = m_model->services();
    QPointer<ConversationSettingMenu> self(this);
    const int generation = ++m_defaultsGeneration;
    startDetached(readInto(ClaudeDefaults::file(services.environment, services.home),
                           [self, generation](ClaudeDefaults defaults) {
                               if (self)
                                   self->applyRead(generation, std::move(defaults));
                           }));
}

void ConversationSettingMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    readDefaults();
}

QMenu *ConversationSettingMenu::menu()
{
    m_menu->clear();
    if (m_runtime && m_model)
        fill(*m_menu);
    return m_menu;
}

ConversationModelSetting::ConversationModelSetting(AppModel &model, ConversationRuntime &runtime, QWidget *parent)
    : ConversationSettingMenu(model, runtime, QStringLiteral("cube"), parent), m_lastModel(runtime.model())
{
    m_pill->setMaximumPillWidth(260);
    refresh();
}

void ConversationModelSetting::refresh()
{
    ConversationRuntime &runtime = *m_runtime;
    // A new model takes its own default effort, whoever changed the model.
    if (runtime.model() != m_lastModel) {
        m_lastModel = runtime.model();
        if (!runtime.effort().empty())
            runtime.setEffort({});
    }
    const QString title = text(ConversationResolved::selectedTitle(runtime, m_model->shared(), m_cli));
    m_pill->setValue(title);
    updateGeometry();
    m_pill->setToolTip(QStringLiteral("Model: ") + title);
    setAssistiveName(*m_pill, QStringLiteral("Model: ") + title);
    setEnabled(!runtime.busy() && !runtime.forking());
}

void ConversationModelSetting::fill(QMenu &menu)
{
    ConversationRuntime &runtime = *m_runtime;
    const std::vector<ModelChoice> list = ConversationResolved::models(runtime, m_model->shared());
    std::vector<std::pair<QString, std::string>> choices{
        {m_cli.model ? QStringLiteral("Default (") + text(ConversationResolved::model(runtime, m_cli)) + QLatin1Char(')')
                      : QStringLiteral("Default"),
         ""}};
    bool listed = runtime.model().empty();
    for (const ModelChoice &choice : list) {
        // The agent lists its own default ("Default (recommended)"); the
        // empty choice above already is that default, so it is named once.
        if (choice.id == agentDefaultModel && runtime.model() != agentDefaultModel)
            continue;
        choices.emplace_back(text(choice.title), choice.id);
        listed = listed || choice.id == runtime.model();
    }
    if (!listed)
        choices.emplace_back(text(runtime.model()), runtime.model());
    QPointer<ConversationRuntime> target = m_runtime;
    addChoices(menu, QStringLiteral("Model"), choices, runtime.model(), [target](const std::string &id) {
        if (target)
            target->setModel(id);
    });
    if (list.empty())
        addNote(menu, QStringLiteral("Reading the model list from Claude…"));
}

ConversationEffortSetting::ConversationEffortSetting(AppModel &model, ConversationRuntime &runtime, QWidget *parent)
    : ConversationSettingMenu(model, runtime, QStringLiteral("brain"), parent)
{
    refresh();
}

void ConversationEffortSetting::refresh()
{
    const QString resolved = text(ConversationResolved::effort(*m_runtime, m_cli));
    m_pill->setValue(resolved);
    updateGeometry();
    m_pill->setToolTip(QStringLiteral("Effort: ") + resolved);
    setEnabled(!m_runtime->busy() && !m_runtime->forking());
}

void ConversationEffortSetting::fill(QMenu &menu)
{
    ConversationRuntime &runtime = *m_runtime;
    // The default names the configured effort it stands for; with none
    // configured it is just "Default", never "Default (Default effort)".
    const std::string resolved = ConversationResolved::effort(runtime, m_cli);
    const bool named = runtime.effort().empty() && resolved != ConversationResolved::defaultEffortTitle;
    std::vector<std::pair<QString, std::string>> choices{
        {named ? QStringLiteral("Default (") + text(resolved) + QLatin1Char(')') : QStringLiteral("Default"), ""}};
    for (const std::string &level : ConversationResolved::levels(runtime, m_model->shared()))
        choices.emplace_back(text(ConversationResolved::capitalized(level)), level);
    QPointer<ConversationRuntime> target = m_runtime;
    addChoices(menu, QStringLiteral("Effort"), choices, runtime.effort(), [target](const std::string &level) {
        if (target)
            target->setEffort(level);
    });
    if (runtime.model().empty())
        addNote(menu, QStringLiteral("Select a model to see its supported levels"));
}

} // namespace quorl
