#pragma once

#include "lifecycle/models/work_popout_target.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSettings;
class QVBoxLayout;

namespace quorl {

class AppModel;
class EpicWindow;
class ReleasePopoutWindow;
class SceneRegistry;
class StoryPopout;
class WorkBoardModel;
struct ConversationViewServices;

// The content of a work window: an epic, a story or a release of one
// project by itself. A release has its own window; otherwise the window
// checks that its project is the session's and that the record and a
// board of its own are there, then shows the epic window or the story
// pop-out, and a single line in their place while something is missing.
class WorkPopoutWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{900, 560};
    static constexpr QSize defaultWindowSize{1240, 860};
    static const char *const scene;

    struct Services {
        const ConversationViewServices *conversations = nullptr;
        // Where a story's split keeps its divider.
        QSettings *defaults = nullptr;
    };

    enum class Body { release, notOpen, recordIssue, loading, boardIssue, epic, story, gone };

    WorkPopoutWindow(AppModel &session, WorkPopoutTarget target, Services services, QWidget *parent = nullptr);
    ~WorkPopoutWindow() override;

    Body body() const { return m_body; }
    const EpicSection &section() const { return m_section; }
    WorkBoardModel &board() const { return *m_board; }
    // Each null unless shown.
    EpicWindow *epicWindow() const;
    StoryPopout *storyPopout() const;
    ReleasePopoutWindow *releaseWindow() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool sameProject() const;
    void keepCurrent();
    void evaluate();
    void showLine(Body body, const QString &text);
    void showCard();
    void closeWindow();

    QPointer<AppModel> m_session;
    WorkPopoutTarget m_target;
    Services m_services;
    std::unique_ptr<WorkBoardModel> m_board;
    EpicSection m_section;
    bool m_sectionTaken = false;
    Body m_body = Body::loading;
    std::optional<std::string> m_shownText;
    QVBoxLayout *m_column;
    QPointer<EpicWindow> m_epic;
    QPointer<StoryPopout> m_story;
    QPointer<ReleasePopoutWindow> m_release;
    // The board's count of new snapshots when the card was last set.
    std::int64_t m_shownSnapshot = -1;
};

// Declares the "lifecycle-work" window group: one window per target, shown
// for the open session of the target's project.
void declareWorkPopoutScene(SceneRegistry &scenes, AppModel &root, WorkPopoutWindow::Services services);

} // namespace quorl
