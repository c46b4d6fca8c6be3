#include "shell/settings/settings_storage.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "shell/settings/settings_code_text.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/settings_layout.h"
#include "widgets/buttons/button_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

QLabel *settingsCodeText(const QString &text, bool trailing, QWidget *parent)
{
    auto *label = new ThemedLabel(text, QuorlTheme::ink, QuorlTheme::font(12, QFont::Normal, true), parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment((trailing ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    QSizePolicy taking(QSizePolicy::Expanding, QSizePolicy::Preferred);
    taking.setHeightForWidth(true);
    label->setSizePolicy(taking);
    return label;
}

namespace {

QCoro::Task<void> debugSwitch(QPointer<RegistryAccount> account, bool test)
{
    if (!account)
        co_return;
    auto switching = account->useTest(test);
    co_await std::move(switching);
}

QVBoxLayout *storageColumn(QWidget *section)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);
    return column;
}

} // namespace

SettingsStorage::SettingsStorage(AppModel &root, std::function<void(const QUrl &)> openFolder, QWidget *parent)
    : QWidget(parent), m_open(inVerdictLook(new QPushButton(QStringLiteral("Open in the file manager"))))
{
    setObjectName(QStringLiteral("settingsStorage"));
    auto *group = new SettingsGroup(QStringLiteral("State folder"),
                                    QStringLiteral("Conversations, drafts, attachments, settings and each project's record."),
                                    std::nullopt, this);
    const QString folder = QString::fromStdString(root.stateDirectory().string());
    group->addRow(new SettingsRow(QStringLiteral("Folder"), settingsCodeText(folder)));
    m_open->setObjectName(QStringLiteral("openStateFolder"));
    connect(m_open, &QPushButton::clicked, this, [folder, openFolder = std::move(openFolder)] {
        if (openFolder)
            openFolder(QUrl::fromLocalFile(folder));
    });
    group->addRow(new SettingsRow(QString(), m_open));
    storageColumn(this)->addWidget(group);
}

SettingsDebug::SettingsDebug(RegistryLibrary &library, QWidget *parent)
    : QWidget(parent), m_library(&library), m_real(inVerdictLook(new QPushButton(QStringLiteral("Real")))),
      m_test(inVerdictLook(new QPushButton(QStringLiteral("Test")))), m_address(settingsCodeText(QString())),
      m_user(settingsCodeText(QString())), m_error(new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(13))),
      m_errorRow(nullptr)
{
    setObjectName(QStringLiteral("settingsDebug"));
    auto *group = new SettingsGroup(
        QStringLiteral("Pattern registry"),
        QStringLiteral("The test registry runs the same server code and sign-in as the real one, on its own patterns "
                       "and users. Publish, import and update there without touching your real patterns."),
        std::nullopt, this);
    // The two halves of one segmented picker.
    auto *segments = new QWidget;
    setAssistiveName(*segments, QStringLiteral("Registry"));
    auto *pair = new QHBoxLayout(segments);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(0);
    for (QPushButton *segment : {m_real, m_test}) {
        segment->setCheckable(true);
        segment->setAutoExclusive(true);
        pair->addWidget(segment);
    }
    group->addRow(new SettingsRow(QStringLiteral("Registry"), segments));
    group->addRow(new SettingsRow(QStringLiteral("Address"), m_address));
    group->addRow(new SettingsRow(QStringLiteral("Signed in as"), m_user));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_errorRow = new SettingsRow(QString(), m_error);
    group->addRow(m_errorRow);
    storageColumn(this)->addWidget(group);

    const auto choose = [this](bool test) {
        if (m_library)
            startDetached(debugSwitch(&m_library->account(), test));
        // The account says which registry is in use once it has switched,
        // or refused to.
        showAccount();
    };
    connect(m_real, &QPushButton::clicked, this, [choose] { choose(false); });
    connect(m_test, &QPushButton::clicked, this, [choose] { choose(true); });
    connect(&library, &RegistryLibrary::changed, this, &SettingsDebug::showAccount);
    connect(&library.account(), &RegistryAccount::changed, this, &SettingsDebug::showAccount);
    showAccount();
}

QString SettingsDebug::signedInText(const std::optional<RegistryUser> &user)
{
    if (!user)
        return QStringLiteral("Not signed in");
    const std::string shown = user->email ? *user->email : user->name ? *user->name : std::string();
    return QString::fromStdString(shown + " \u00b7 " + user->userId);
}

void SettingsDebug::showAccount()
{
    if (!m_library)
        return;
    const RegistryAccount &account = m_library->account();
    (account.usingTest() ? m_test : m_real)->setChecked(true);
    const bool switchable = account.hasTest() && !account.busy() && m_library->busy().empty();
    m_real->setEnabled(switchable);
    m_test->setEnabled(switchable);
    m_address->setText(account.configuration() ? QString::fromStdString(account.configuration()->apiURL)
                                               : QStringLiteral("Not configured in this build"));
    m_user->setText(signedInText(account.user()));
    m_error->setText(account.error() ? QString::fromStdString(*account.error()) : QString());
    // The error's row goes with the divider above it.
    QWidget *padded = m_errorRow->parentWidget();
    if (QLayout *box = padded ? padded->parentWidget()->layout() : nullptr) {
        const int at = box->indexOf(padded);
        if (QWidget *divider = at > 0 ? box->itemAt(at - 1)->widget() : nullptr)
            divider->setVisible(account.error().has_value());
    }
    if (padded)
        padded->setVisible(account.error().has_value());
}

} // namespace quorl
