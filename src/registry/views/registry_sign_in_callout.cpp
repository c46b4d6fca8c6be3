#include "registry/views/registry_sign_in_callout.h"

#include "app/detached_task.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "registry/registry_account.h"
#include "registry/views/registry_account_tasks.h"
#include "widgets/text/themed_label.h"
#include "widgets/buttons/button_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The card on the theme's card colour, corners rounded by 10.
class RegistryCalloutCard final : public QWidget {
public:
    RegistryCalloutCard() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, QuorlTheme::card.in(palette()));
    }
};

} // namespace

RegistrySignInCallout::RegistrySignInCallout(RegistryAccount &account, QWidget *parent)
    : QWidget(parent), m_account(&account), m_card(new RegistryCalloutCard),
      m_message(new ThemedLabel(QString(), QuorlTheme::ink, QuorlTheme::font(13))), m_progress(new QProgressBar),
      m_signIn(inVerdictLook(new QPushButton(QStringLiteral("Sign in to Quorl")))),
      m_cancel(inVerdictLook(new QPushButton(QStringLiteral("Cancel")))),
      m_error(new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(13)))
{
    setObjectName(QStringLiteral("registrySignInCallout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto *person = new QLabel;
    person->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("person.crop.circle"), 16,
                                                    QuorlTheme::muted.in(palette()), devicePixelRatioF())));
    row->addWidget(person);
    m_message->setWordWrap(true);
    row->addWidget(m_message, 1);
    auto *progress = static_cast<QProgressBar *>(m_progress);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(16, 6);
    row->addWidget(m_progress);
    row->addWidget(m_signIn);
    row->addWidget(m_cancel);
    column->addWidget(m_card);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_error);

    connect(m_signIn, &QPushButton::clicked, this, [this] { startDetached(registryViewSignIn(m_account)); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { registryViewCancelSignIn(m_account); });
    connect(&account, &RegistryAccount::changed, this, &RegistrySignInCallout::showAccount);
    showAccount();
}

void RegistrySignInCallout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A callout that shows nothing starts nothing.
    if (!event->spontaneous() && m_account && (!m_account->user() || m_account->error()))
        startDetached(registryViewRestore(m_account));
}

void RegistrySignInCallout::showAccount()
{
    if (!m_account)
        return;
    const bool busy = m_account->busy();
    m_card->setVisible(!m_account->user());
    m_message->setText(busy ? QStringLiteral("Complete Quorl sign-in in your browser…")
                            : QStringLiteral("Sign in to save your patterns and reuse them across projects."));
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    m_signIn->setVisible(!busy);
    const std::optional<std::string> &error = m_account->error();
    m_error->setText(error ? QString::fromStdString(*error) : QString());
    m_error->setVisible(error.has_value());
}

} // namespace quorl
