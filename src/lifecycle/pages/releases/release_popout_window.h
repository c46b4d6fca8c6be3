#pragma once

#include "app/window_place.h"
#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/models/work_popout_target.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace quorl {

class AppModel;
class ProjectStore;
class ReleasesBoardModel;
class ReleaseWindow;
struct ConversationViewServices;

// The content of a release's own work window: it checks that the window's
// project is the session's and that its record is open, keeps a releases
// board of its own current while shown, and then shows the release window
// with its own section. Closing the release (or deleting it) closes the
// window.
class ReleasePopoutWindow final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QWidget *(WindowPlace)> trail;
        const ConversationViewServices *conversations = nullptr;
    };

    enum class Body { notOpen, recordIssue, loading, boardIssue, release };

    ReleasePopoutWindow(AppModel &session, WorkPopoutTarget target, Hooks hooks, QWidget *parent = nullptr);
    ~ReleasePopoutWindow() override;

    Body body() const { return m_body; }
    ReleaseWindow *release() const;
    ReleasesBoardModel &board() const { return *m_board; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool sameProject() const;
    void evaluate();
    void showBody(Body body, const QString &text);

    QPointer<AppModel> m_session;
    WorkPopoutTarget m_target;
    Hooks m_hooks;
    std::unique_ptr<ReleasesBoardModel> m_board;
    ReleaseSection m_section = ReleaseSection::agent;
    Body m_body = Body::notOpen;
    std::optional<std::string> m_shownText;
    QVBoxLayout *m_column;
    QPointer<ReleaseWindow> m_release;
    // The board's count of new snapshots when the window was last set.
    std::int64_t m_shownSnapshot = -1;
};

} // namespace quorl
