#include "shell/settings/settings_accounts.h"

#include "app/agents/claude_account_slots.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_sign_in.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/time/clock.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "shell/settings/settings_switch.h"
#include "widgets/style/focus_place.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/settings_layout.h"
#include "widgets/buttons/button_looks.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr const char *accountsSignInHelp = "Runs claude auth login in a terminal window";
constexpr const char *accountsStopFirst = "Stop running conversations first";
// The desktop's orange is too light for words on a light ground.
constexpr ThemeColour accountsRefusalText = QuorlTheme::adaptive("#a84f00", "#ffb340");

QString accountsText(const std::string &value)
{
    return QString::fromStdString(value);
}

QWidget *accountsStack(int spacing = 8)
{
    auto *stack = new QWidget;
    auto *row = new QHBoxLayout(stack);
    row->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        row->setSpacing(spacing);
    return stack;
}

// A small busy mark beside a label while a check runs.
QWidget *accountsSpinner()
{
    auto *spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("accountsSpinner"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 6);
    return spinner;
}

QWidget *accountsSelectableValue(const QString &text, ThemeColour colour = QuorlTheme::muted)
{
    auto *value = new ThemedLabel(text, colour, QuorlTheme::font(13));
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return value;
}

QCoro::Task<void> accountsCheck(QPointer<AppModel> root)
{
    if (!root)
        co_return;
    auto reading = root->readClaudeAccount();
    co_await std::move(reading);
}

QCoro::Task<void> accountsCheckSlot(QPointer<AppModel> root, ClaudeAccountSlot slot)
{
    if (!root)
        co_return;
    auto reading = root->readClaudeAccount(std::move(slot));
    co_await std::move(reading);
}

QCoro::Task<void> accountsSignOut(QPointer<AppModel> root)
{
    if (!root)
        co_return;
    auto leaving = root->signOutOfClaude();
    co_await std::move(leaving);
}

} // namespace

SettingsAccounts::SettingsAccounts(AppModel &root, RegistryControls registryControls, QWidget *parent)
    : QWidget(parent), m_root(root), m_registryControls(std::move(registryControls)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsAccounts"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(26);
    // The model announces before it changes: read it once the change is in.
    connect(&root.shared(), &ObservableModel::willChange, this, &SettingsAccounts::rebuild, Qt::QueuedConnection);
    rebuild();
    if (QWidget *controls = m_registryControls ? m_registryControls(this) : nullptr) {
        auto *group = new SettingsGroup(
            QStringLiteral("Quorl registry"),
            QStringLiteral("Your account on the pattern registry, for saving patterns and reusing them across projects."),
            std::nullopt, this);
        group->addRow(controls);
        m_column->addWidget(group);
        m_registry = group;
    }
}

QString SettingsAccounts::slotLine(AppModel &root, const ClaudeAccountSlot &slot)
{
    const AppShared &shared = root.shared();
    using Status = ClaudeAccountState::Status;
    std::vector<std::string> parts;
    const auto state = shared.claudeSlotAccounts().find(slot.id);
    const bool checked = state != shared.claudeSlotAccounts().end();
    if (checked && state->second.status == Status::signedIn)
        parts.push_back(state->second.label());
    else
        parts.push_back(root.claudeSignIn(slot).label);
    if (const auto refusal = shared.claudeRefusals().find(slot.id); refusal != shared.claudeRefusals().end())
        parts.push_back("refused: " + refusal->second.message);
    else if (checked
             && (state->second.status == Status::signedOut || state->second.status == Status::expired
                 || state->second.status == Status::failed))
        parts.push_back(state->second.label());
    if (slot.limitedUntil && *slot.limitedUntil > root.services().clock.now()) {
        const QDateTime until = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(slot.limitedUntil->time_since_epoch()).count());
        const QLocale locale;
        parts.push_back("limit resets "
                        + (locale.toString(until.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
                           + locale.toString(until.time(), QStringLiteral("HH:mm")))
                              .toStdString());
    }
    std::size_t conversations = 0;
    for (const auto &[conversation, slotID] : shared.claudeAccounts().conversations)
        conversations += slotID == slot.id ? 1 : 0;
    if (conversations > 0)
        parts.push_back(std::to_string(conversations) + " conversation" + (conversations == 1 ? "" : "s"));
    std::string line;
    for (const std::string &part : parts)
        line += (line.empty() ? "" : " \u00b7 ") + part;
    return accountsText(line);
}

QPushButton *SettingsAccounts::button(const QString &name) const
{
    const auto found = m_buttons.find(name);
    return found == m_buttons.end() ? nullptr : found->second.data();
}

QPushButton *SettingsAccounts::addButton(const QString &name, const QString &title, QWidget *parent)
{
    auto *made = inVerdictLook(new QPushButton(title, parent));
    m_buttons[name] = made;
    parent->layout()->addWidget(made);
    return made;
}

void SettingsAccounts::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // One check on appearing, only while nothing is known of the account.
    if (m_root.shared().claudeAccount().status == ClaudeAccountState::Status::unknown
        && !m_root.shared().claudeAccount().checking)
        startDetached(accountsCheck(&m_root));
}

void SettingsAccounts::rebuild()
{
    using Status = ClaudeAccountState::Status;
    const AppShared &shared = m_root.shared();
    const ClaudeAccountState &account = shared.claudeAccount();
    const bool running = m_root.hasRunningWork();
    // The groups are drawn anew at every change, the ones their own controls
    // make among them: the keyboard stays at the place of the one it pressed.
    const std::optional<FocusPlace> inClaude = m_claude ? focusedPlace(*m_claude) : std::nullopt;
    const std::optional<FocusPlace> inMore = m_more ? focusedPlace(*m_more) : std::nullopt;
    m_buttons.clear();
    delete m_claude;
    delete m_more;
    m_switch = nullptr;

    m_claude = new SettingsGroup(
        QStringLiteral("Claude"),
        QStringLiteral("Quorl uses the account the Claude CLI is signed in to. API keys and automatic API fallback are "
                       "not used."),
        std::nullopt, this);
    QWidget *accountLine = accountsStack();
    if (account.checking)
        accountLine->layout()->addWidget(accountsSpinner());
    accountLine->layout()->addWidget(accountsSelectableValue(accountsText(account.label())));
    m_claude->addRow(new SettingsRow(QStringLiteral("Account"), accountLine));
    if (const auto refusal = shared.claudeRefusals().find(ClaudeAccountSlot::primaryID);
        refusal != shared.claudeRefusals().end()) {
        const std::string text = (refusal->second.email ? *refusal->second.email + ": " : std::string())
                                 + refusal->second.message;
        m_claude->addRow(new SettingsRow(QStringLiteral("Refused"), accountsSelectableValue(accountsText(text),
                                                                                            accountsRefusalText)));
    }
    m_claude->addRow(SettingsRow::value(QStringLiteral("Sign-in"), QStringLiteral("Claude CLI")));
    m_claude->addRow(SettingsRow::value(QStringLiteral("Billing"), QStringLiteral("Subscription only")));
    QWidget *buttons = accountsStack(-1);
    QPointer<AppModel> root = &m_root;
    QPushButton *check = addButton(QStringLiteral("Check again"), QStringLiteral("Check again"), buttons);
    check->setEnabled(!account.checking);
    connect(check, &QPushButton::clicked, this, [root] { startDetached(accountsCheck(root)); });
    if (account.status == Status::signedIn) {
        QPushButton *out = addButton(QStringLiteral("Sign out"), QStringLiteral("Sign out"), buttons);
        out->setEnabled(!account.checking && !running);
        out->setToolTip(running ? QString::fromLatin1(accountsStopFirst) : QStringLiteral("Runs claude auth logout"));
        connect(out, &QPushButton::clicked, this, [root] { startDetached(accountsSignOut(root)); });
    } else {
        const QString title = account.status == Status::expired ? QStringLiteral("Sign in again") : QStringLiteral("Sign in");
        QPushButton *in = addButton(title, title, buttons);
        in->setEnabled(!account.checking);
        in->setToolTip(QString::fromLatin1(accountsSignInHelp));
        connect(in, &QPushButton::clicked, this, [root] {
            if (root)
                root->signInToClaude(ClaudeAccountSlot::primary);
        });
    }
    static_cast<QHBoxLayout *>(buttons->layout())->addStretch(1);
    m_claude->addRow(new SettingsRow(QString(), buttons));

    m_more = new SettingsGroup(
        QStringLiteral("More Claude accounts"),
        QStringLiteral("Each signs in with the Claude CLI under its own folder. When a conversation hits a usage limit "
                       "and another account has none, its next turn runs there; otherwise it waits and resumes itself "
                       "at the reset."),
        std::nullopt, this);
    m_switch = new SettingsSwitch(QStringLiteral("Switch"));
    m_switch->setChecked(m_root.settings().switchClaudeAccountOnLimit);
    connect(m_switch, &QAbstractButton::toggled, this, [root](bool on) {
        if (!root)
            return;
        AppSettings settings = root->settings();
        settings.switchClaudeAccountOnLimit = on;
        if (settings != root->settings())
            root->setSettings(std::move(settings));
    });
    m_more->addRow(new SettingsRow(QStringLiteral("Switch accounts at a usage limit"), m_switch));
    for (const ClaudeAccountSlot &slot : shared.claudeAccounts().slots) {
        if (slot.isPrimary())
            continue;
        const QString id = accountsText(slot.id);
        QWidget *line = accountsStack();
        const auto state = shared.claudeSlotAccounts().find(slot.id);
        if (state != shared.claudeSlotAccounts().end() && state->second.checking)
            line->layout()->addWidget(accountsSpinner());
        // The line takes the row's room before it wraps.
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        static_cast<QHBoxLayout *>(line->layout())->addWidget(accountsSelectableValue(slotLine(m_root, slot)), 1);
        if (m_root.claudeSignIn(slot).label == "Not signed in") {
            QPushButton *in = addButton(id + QStringLiteral(" Sign in"), QStringLiteral("Sign in"), line);
            in->setToolTip(QStringLiteral("Runs claude auth login for this account in a terminal window"));
            connect(in, &QPushButton::clicked, this, [root, slot] {
                if (root)
                    root->signInToClaude(slot);
            });
        } else {
            QPushButton *checkSlot = addButton(id + QStringLiteral(" Check"), QStringLiteral("Check"), line);
            connect(checkSlot, &QPushButton::clicked, this, [root, slot] { startDetached(accountsCheckSlot(root, slot)); });
        }
        QPushButton *remove = addButton(id + QStringLiteral(" Remove"), QStringLiteral("Remove"), line);
        remove->setEnabled(!running);
        // On Linux the slot's login is a file in its folder and goes with it.
        remove->setToolTip(running ? QString::fromLatin1(accountsStopFirst)
                                   : QString::fromLatin1(ClaudeAccountSlots::removalHelp.data(),
                                                         qsizetype(ClaudeAccountSlots::removalHelp.size())));
        connect(remove, &QPushButton::clicked, this, [root, slot] {
            if (root)
                root->removeClaudeAccount(slot);
        });
        m_more->addRow(new SettingsRow(id, line));
    }
    QWidget *adding = accountsStack(-1);
    QPushButton *add = addButton(QStringLiteral("Add account…"), QStringLiteral("Add account…"), adding);
    add->setToolTip(QStringLiteral("Makes the account's folder and runs claude auth login in a terminal window"));
    connect(add, &QPushButton::clicked, this, [root] {
        if (root)
            root->addClaudeAccount();
    });
    m_more->addRow(new SettingsRow(QString(), adding));
    m_column->insertWidget(0, m_claude);
    m_column->insertWidget(1, m_more);
    if (inClaude)
        focusAtPlace(*m_claude, *inClaude);
    if (inMore)
        focusAtPlace(*m_more, *inMore);
}

} // namespace quorl
