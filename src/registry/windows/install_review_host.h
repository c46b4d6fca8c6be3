#pragma once

#include <QObject>
#include <QPointer>

#include <string>

class QDialog;
class QWidget;

namespace quorl {

class AppModel;
struct HostedViewContext;

// Shows the registry review of a pattern-install link over the project
// window while the session's install target is set: a target for another
// file or pattern replaces the review showing, and closing it clears the
// target.
class InstallReviewHost final : public QObject {
    Q_OBJECT
public:
    InstallReviewHost(AppModel &session, const HostedViewContext &context, QWidget &window);

    QDialog *review() const { return m_review; }

private:
    void follow();

    QPointer<AppModel> m_session;
    const HostedViewContext &m_context;
    QWidget &m_window;
    QPointer<QDialog> m_review;
    std::string m_shown;
};

} // namespace quorl
