#include "registry/views/registry_account_line.h"

#include "app/detached_task.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "registry/registry_account.h"
#include "registry/views/registry_account_tasks.h"
#include "registry/views/registry_one_line.h"
#include "registry/views/registry_test_badge.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

RegistryAccountLine::RegistryAccountLine(RegistryAccount &account, std::optional<QString> label, QWidget *parent)
    : QWidget(parent), m_account(&account), m_label(std::move(label)), m_signedOut(new QWidget),
      m_notice(new ThemedLabel(
          QStringLiteral("Not signed in to Quorl. Sign in from the bar at the bottom of the project window."),
          QuorlTheme::muted, QuorlTheme::font(13))),
      m_identity(new QWidget), m_labelText(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13))),
      m_primary(new ThemedLabel(QString(), QuorlTheme::ink, QuorlTheme::font(13))),
      m_secondary(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13))), m_badge(new RegistryTestBadge),
      m_storage(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(12)))
{
    setObjectName(QStringLiteral("registryAccountLine"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *signedOut = new QHBoxLayout(m_signedOut);
    signedOut->setContentsMargins(0, 0, 0, 0);
    auto *person = new QLabel;
    person->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("person.crop.circle"), 13,
                                                    QuorlTheme::muted.in(palette()), devicePixelRatioF())));
    signedOut->addWidget(person);
    m_notice->setWordWrap(true);
    signedOut->addWidget(m_notice, 1);
    column->addWidget(m_signedOut);

    auto *identity = new QHBoxLayout(m_identity);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(8);
    for (QWidget *part : {static_cast<QWidget *>(m_labelText), static_cast<QWidget *>(m_primary),
                          static_cast<QWidget *>(m_secondary), static_cast<QWidget *>(m_badge)})
        identity->addWidget(part);
    identity->addStretch(1);
    column->addWidget(m_identity);
    m_storage->setWordWrap(true);
    column->addWidget(m_storage);

    connect(&account, &RegistryAccount::changed, this, &RegistryAccountLine::showAccount);
    showAccount();
}

void RegistryAccountLine::setLabel(std::optional<QString> label)
{
    if (label == m_label)
        return;
    m_label = std::move(label);
    showAccount();
}

bool RegistryAccountLine::showsSomething() const
{
    // Without the registry's configuration there is nobody to sign in to:
    // what is not configured says so alone.
    return m_account && ((!m_account->user() && m_account->configuration()) || m_label);
}

void RegistryAccountLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A line that shows nothing starts nothing.
    if (!event->spontaneous() && showsSomething())
        startDetached(registryViewRestore(m_account));
}

void RegistryAccountLine::showAccount()
{
    if (!m_account)
        return;
    const RegistryAccount &account = *m_account;
    const std::optional<RegistryUser> &user = account.user();
    m_signedOut->setVisible(!user && account.configuration().has_value());
    const bool identity = user && m_label;
    m_identity->setVisible(identity);
    const std::string notice = account.storageNotice();
    m_storage->setText(QString::fromStdString(notice));
    m_storage->setVisible(identity && !notice.empty());
    Q_EMIT shownChanged();
    if (!identity)
        return;
    m_labelText->setText(*m_label);
    // The name and email are the registry's, of any length and character.
    showOnOneLine(*m_primary, QString::fromStdString(user->name    ? *user->name
                                                     : user->email ? *user->email
                                                                   : std::string("Your Quorl account")));
    const bool both = user->name && user->email;
    showOnOneLine(*m_secondary, both ? QString::fromStdString(*user->email) : QString());
    m_secondary->setVisible(both);
    m_badge->setVisible(account.usingTest());
}

} // namespace quorl
