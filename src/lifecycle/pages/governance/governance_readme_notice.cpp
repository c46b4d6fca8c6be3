#include "lifecycle/pages/governance/governance_readme_notice.h"

#include "governance/governance_updates.h"
#include "lifecycle/pages/git/git_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorl {

GovernanceReadmeNotice::GovernanceReadmeNotice(std::filesystem::path project, GovernanceUpdates &updates,
                                               QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_updates(updates)
{
    setObjectName(QStringLiteral("governanceReadmeNotice"));
    // The banner is a child, so the notice hides it without ever being a
    // window of its own before it has a parent.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_banner = new QWidget(this);
    outer->addWidget(m_banner);
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_text = GitViewParts::text(QString(), GitViewParts::orangeText, QuorlTheme::font(13));
    m_text->setObjectName(QStringLiteral("readmeFailure"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    auto *retry = new QPushButton(QStringLiteral("Retry README update"), m_banner);
    retry->setObjectName(QStringLiteral("retryReadme"));
    retry->setFont(QuorlTheme::font(13));
    connect(retry, &QPushButton::clicked, this, &GovernanceReadmeNotice::retry);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    connect(&m_updates, &GovernanceUpdates::readmeFailuresChanged, this, &GovernanceReadmeNotice::redraw);
    redraw();
}

QString GovernanceReadmeNotice::text() const
{
    return m_banner->isHidden() ? QString() : m_text->text();
}

void GovernanceReadmeNotice::retry()
{
    m_updates.sync(GovernanceStore(m_project, GovernanceKind::principles));
}

void GovernanceReadmeNotice::redraw()
{
    const auto failure = m_updates.readmeFailures().find(m_project);
    if (failure == m_updates.readmeFailures().end()) {
        m_banner->hide();
        return;
    }
    m_text->setText(QStringLiteral("Your principle changes were saved. README update needs attention: ")
                    + QString::fromStdString(failure->second));
    m_banner->show();
}

} // namespace quorl
