#pragma once

#include "conversations/governance_window_target.h"
#include "governance/windows/governance_detail.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SceneRegistry;

// The window of one pattern or principle: it lists the target's library
// off the main thread, shows a placeholder until the file is found (or
// why it cannot be), then the document's detail.
class GovernanceWindowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultWindowSize{1440, 880};
    static constexpr QSize minimumWindowSize{900, 520};

    GovernanceWindowView(AppModel &session, GovernanceWindowTarget target, GovernanceDetail::Services services,
                         QWidget *parent = nullptr);

    const GovernanceWindowTarget &target() const { return m_target; }
    GovernanceDetail *detail() const { return m_detail; }
    const std::optional<std::string> &error() const { return m_error; }
    // True once the listing answered, either way.
    bool loaded() const { return m_loaded; }

Q_SIGNALS:
    // The document went on under another file (renamed here or by another
    // window, or copied): the target names that file now.
    void targetChanged();

private:
    void showHead();
    void found(std::optional<GovernanceItem> item, std::optional<std::string> error);

    QPointer<AppModel> m_session;
    GovernanceWindowTarget m_target;
    GovernanceDetail::Services m_services;
    std::optional<std::string> m_error;
    bool m_loaded = false;
    QVBoxLayout *m_column;
    QWidget *m_head = nullptr;
    // The document's name the head shows.
    std::optional<std::string> m_headName;
    QWidget *m_body = nullptr;
    GovernanceDetail *m_detail = nullptr;
};

// The "governance" window group, titled "Library": one window per target,
// for a project that is open.
void declareGovernanceScene(SceneRegistry &scenes, AppModel &root,
                            std::function<GovernanceDetail::Services()> makeServices);

} // namespace quorl
