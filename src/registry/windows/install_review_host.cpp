#include "registry/windows/install_review_host.h"

#include "app/model/app_model.h"
#include "window_kit/project_scoped.h"
#include "workspace_kit/workspace_page_maker.h"

#include <QDialog>

namespace quorl {

InstallReviewHost::InstallReviewHost(AppModel &session, const HostedViewContext &context, QWidget &window)
    : QObject(&window), m_session(&session), m_context(context), m_window(window)
{
    followChanges(this, session, [this] { follow(); });
    follow();
}

void InstallReviewHost::follow()
{
    if (!m_session || !m_context.registryReview)
        return;
    const std::optional<RegistryReviewTarget> &target = m_session->installTarget();
    if (!target) {
        m_shown.clear();
        if (m_review)
            m_review->close();
        return;
    }
    if (m_review && m_shown == target->id())
        return;
    if (m_review) {
        m_review->disconnect(this);
        m_review->close();
    }
    m_shown = target->id();
    m_review = m_context.registryReview(*m_session, *target, &m_window);
    if (!m_review)
        return;
    m_review->setAttribute(Qt::WA_DeleteOnClose);
    m_review->setWindowModality(Qt::WindowModal);
    QPointer<AppModel> session = m_session;
    const std::string shown = m_shown;
    connect(m_review, &QDialog::finished, this, [session, shown] {
        // Only the review of the target still set clears it.
        if (session && session->installTarget() && session->installTarget()->id() == shown)
            session->setInstallTarget(std::nullopt);
    });
    m_review->open();
}

} // namespace quorl
