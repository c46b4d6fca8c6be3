#include "registry/views/pattern_starter_cards.h"

#include "app/detached_task.h"
#include "platform/theme/governance_tone.h"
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

// One starter card: the card colour on a rounded rectangle, with a faint
// outline in the ink colour.
class StarterCard final : public QWidget {
public:
    StarterCard(QLabel *symbol, QLabel *title, QLabel *detail, std::initializer_list<QWidget *> controls)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 28, 24, 28);
        column->setSpacing(10);
        symbol->setFixedHeight(40);
        symbol->setAlignment(Qt::AlignCenter);
        title->setAlignment(Qt::AlignCenter);
        detail->setAlignment(Qt::AlignCenter);
        detail->setWordWrap(true);
        column->addWidget(symbol);
        column->addWidget(title);
        column->addWidget(detail);
        column->addSpacing(4);
        for (QWidget *control : controls)
            column->addWidget(control, 0, Qt::AlignHCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, QuorlTheme::card.in(palette()));
        QColor edge = QuorlTheme::ink.in(palette());
        edge.setAlphaF(0.07f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(path);
    }
};

QLabel *starterSymbol(const QString &name, const QWidget &on)
{
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(
        drawSymbol(name, 34, governanceKindTone(GovernanceKind::patterns).in(on.palette()), on.devicePixelRatioF())));
    return label;
}

QPushButton *starterButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setDefault(true);
    return inVerdictLook(button, VerdictButtonStyle::Style::primary);
}

} // namespace

PatternStarterCards::PatternStarterCards(RegistryAccount &account, std::function<void()> create,
                                         std::function<void()> openMine, QWidget *parent)
    : QWidget(parent), m_account(&account), m_create(std::move(create)), m_openMine(std::move(openMine)),
      m_symbol(new QLabel), m_title(new ThemedLabel(QString(), QuorlTheme::ink, QuorlTheme::font(17, QFont::DemiBold))),
      m_detail(new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13))),
      m_import(starterButton(QStringLiteral("Import"))), m_signIn(starterButton(QStringLiteral("Sign in"))),
      m_running(new QWidget), m_error(new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(13)))
{
    setObjectName(QStringLiteral("patternStarterCards"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);

    auto *running = new QHBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 6);
    running->addWidget(spinner);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    running->addWidget(cancel);

    m_symbol->setFixedHeight(40);
    auto *left = new StarterCard(m_symbol, m_title, m_detail, {m_import, m_signIn, m_running});
    left->setObjectName(QStringLiteral("accountCard"));
    auto *newPattern = starterButton(QStringLiteral("New pattern"));
    auto *right = new StarterCard(
        starterSymbol(QStringLiteral("doc.badge.plus"), *this),
        new ThemedLabel(QStringLiteral("Create a pattern"), QuorlTheme::ink, QuorlTheme::font(17, QFont::DemiBold)),
        new ThemedLabel(QStringLiteral("A way of building that agents follow and reviews check."), QuorlTheme::muted,
                        QuorlTheme::font(13)),
        {newPattern});
    right->setObjectName(QStringLiteral("createCard"));
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    column->addLayout(row);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_error);

    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_openMine)
            m_openMine();
    });
    connect(newPattern, &QPushButton::clicked, this, [this] {
        if (m_create)
            m_create();
    });
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (m_shown == AccountCard::signIn)
            startDetached(registryViewSignIn(m_account));
    });
    connect(cancel, &QPushButton::clicked, this, [this] { registryViewCancelSignIn(m_account); });
    connect(&account, &RegistryAccount::changed, this, &PatternStarterCards::showAccount);
    showAccount();
}

PatternStarterCards::AccountCard PatternStarterCards::accountCard(const RegistryAccount &account)
{
    if (account.user())
        return AccountCard::import;
    if (!account.configuration())
        return AccountCard::unavailable;
    if (account.busy())
        return AccountCard::running;
    return AccountCard::signIn;
}

QPushButton *PatternStarterCards::button(const QString &title) const
{
    for (QPushButton *each : findChildren<QPushButton *>())
        if (each->text() == title && each->isVisibleTo(this))
            return each;
    return nullptr;
}

void PatternStarterCards::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        startDetached(registryViewRestore(m_account));
}

void PatternStarterCards::showAccount()
{
    if (!m_account)
        return;
    m_shown = accountCard(*m_account);
    const bool importing = m_shown == AccountCard::import;
    m_symbol->setPixmap(QPixmap::fromImage(drawSymbol(
        importing ? QStringLiteral("square.and.arrow.down") : QStringLiteral("person.crop.circle"), 34,
        governanceKindTone(GovernanceKind::patterns).in(palette()), devicePixelRatioF())));
    m_title->setText(importing ? QStringLiteral("Import patterns") : QStringLiteral("Sign in to Quorl"));
    switch (m_shown) {
    case AccountCard::import:
        m_detail->setText(QStringLiteral("Add your own or public patterns to this project."));
        break;
    case AccountCard::unavailable:
        m_detail->setText(QStringLiteral("Sign-in is not configured in this build."));
        break;
    case AccountCard::running:
        m_detail->setText(QStringLiteral("Complete sign-in in your browser…"));
        break;
    case AccountCard::signIn:
        m_detail->setText(QStringLiteral("Save your patterns and reuse them across projects."));
        break;
    }
    m_import->setVisible(importing);
    m_signIn->setVisible(m_shown == AccountCard::unavailable || m_shown == AccountCard::signIn);
    m_signIn->setEnabled(m_shown == AccountCard::signIn);
    m_running->setVisible(m_shown == AccountCard::running);
    const std::optional<std::string> &error = m_account->error();
    m_error->setText(error ? QString::fromStdString(*error) : QString());
    m_error->setVisible(error.has_value());
}

} // namespace quorl
