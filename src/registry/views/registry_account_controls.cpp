#include "registry/views/registry_account_controls.h"

#include "app/detached_task.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/views/registry_account_tasks.h"
#include "registry/views/registry_one_line.h"
#include "registry/views/registry_test_badge.h"
#include "widgets/text/long_text_label.h"
#include "widgets/text/themed_label.h"
#include "widgets/buttons/button_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

RegistryAccountControls::RegistryAccountControls(RegistryLibrary &library, QWidget *parent)
    : QWidget(parent), m_library(&library), m_account(&library.account()),
      m_badge(new RegistryTestBadge),
      m_state(new LongTextLabel(QuorlTheme::ink, QuorlTheme::font(13))),
      m_secondary(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13))), m_progress(new QProgressBar),
      m_signIn(inVerdictLook(new QPushButton(QStringLiteral("Sign in to Quorl")))),
      m_signInAgain(inVerdictLook(new QPushButton(QStringLiteral("Sign in again")))),
      m_signOut(inVerdictLook(new QPushButton(QStringLiteral("Sign out")))),
      m_cancel(inVerdictLook(new QPushButton(QStringLiteral("Cancel")))),
      m_error(new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(13))),
      m_storage(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(12)))
{
    setObjectName(QStringLiteral("registryAccountControls"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    auto *person = new QLabel;
    person->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("person.crop.circle"), 16,
                                                    QuorlTheme::ink.in(palette()), devicePixelRatioF())));
    row->addWidget(person);
    row->addWidget(m_badge);
    row->addWidget(m_state, 1);
    row->addWidget(m_secondary);
    m_row = row;
    auto *progress = static_cast<QProgressBar *>(m_progress);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(16, 6);
    row->addWidget(m_progress);
    for (QPushButton *button : {m_signIn, m_signInAgain, m_signOut, m_cancel})
        row->addWidget(button);
    column->addLayout(row);
    for (QLabel *line : {m_error, m_storage}) {
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(line);
    }

    connect(m_signIn, &QPushButton::clicked, this, [this] { startDetached(registryViewSignIn(m_account)); });
    connect(m_signInAgain, &QPushButton::clicked, this, [this] { startDetached(registryViewSignIn(m_account)); });
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        if (m_account)
            startDetached(m_account->signOut());
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { registryViewCancelSignIn(m_account); });
    connect(&library, &RegistryLibrary::changed, this, &RegistryAccountControls::showAccount);
    connect(&library.account(), &RegistryAccount::changed, this, &RegistryAccountControls::showAccount);
    showAccount();
}

QPushButton *RegistryAccountControls::button(const QString &title) const
{
    for (QPushButton *each : {m_signIn, m_signInAgain, m_signOut, m_cancel})
        if (each->text() == title && !each->isHidden())
            return each;
    return nullptr;
}

void RegistryAccountControls::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        startDetached(registryViewRestore(m_account));
}

void RegistryAccountControls::showAccount()
{
    if (!m_account || !m_library)
        return;
    const RegistryAccount &account = *m_account;
    const std::optional<RegistryUser> &user = account.user();
    const bool busy = account.busy();
    m_badge->setVisible(account.usingTest());
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    m_signIn->setVisible(!user && !busy);
    m_signInAgain->setVisible(user && !busy);
    m_signOut->setVisible(user && !busy);
    m_signInAgain->setEnabled(!m_library->publishing());
    m_signOut->setEnabled(m_library->busy().empty());
    if (user) {
        // The name and email are the registry's, of any length and character.
        m_state->setWrappedText(QString::fromStdString(user->name    ? *user->name
                                                       : user->email ? *user->email
                                                                     : std::string("Signed in to Quorl")));
        const bool both = user->name && user->email;
        showOnOneLine(*m_secondary, both ? QString::fromStdString(*user->email) : QString());
        m_secondary->setVisible(both);
        // The email follows the name; the wrapping sentence alone takes the row.
        m_row->setStretchFactor(m_state, both ? 0 : 1);
        m_row->setStretchFactor(m_secondary, both ? 1 : 0);
    } else {
        m_row->setStretchFactor(m_state, 1);
        m_row->setStretchFactor(m_secondary, 0);
        m_state->setWrappedText(busy ? QStringLiteral("Complete Quorl sign-in in your browser…")
                                     : QStringLiteral("Sign in to save your patterns and reuse them across projects."));
        m_secondary->setVisible(false);
    }
    m_error->setText(account.error() ? QString::fromStdString(*account.error()) : QString());
    m_error->setVisible(account.error().has_value());
    const std::string notice = account.storageNotice();
    m_storage->setText(QString::fromStdString(notice));
    m_storage->setVisible(!notice.empty());
}

} // namespace quorl
