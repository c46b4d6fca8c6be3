#pragma once

#include "widgets/style/focus_place.h"

#include <QPointer>
#include <QSizeF>
#include <QUuid>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QParallelAnimationGroup;

namespace quorl {

class AppModel;
class ConversationView;
class ProjectManagerPanel;
class SceneRegistry;
class TranscriptViewport;
struct ConversationViewServices;

// Opens the project manager's own window for the session's project, when
// it has one and the application has that window, and closes the dock so
// the conversation is not shown twice.
void openProjectManagerWindow(AppModel &session, SceneRegistry *scenes);

// The project manager's conversation as a card over the lower right of a
// project window's content, while the panel is open and the project has a
// project-manager conversation. The dock is a child of the content it
// floats over (it follows that widget's size) but occupies only the card's
// rectangle, so what lies beside the card still takes the pointer. It
// closes the panel when the window's project changes.
class ProjectManagerDock final : public QWidget {
    Q_OBJECT
public:
    static constexpr double trailingInset = 14.4;
    static constexpr double bottomInset = 38.4;
    static constexpr int motionMilliseconds = 180;

    // `scenes` opens the project manager's window on pop-out; without it
    // pop-out only closes the dock.
    ProjectManagerDock(AppModel &model, ProjectManagerPanel &panel, const ConversationViewServices &services,
                       SceneRegistry *scenes, QWidget *area);
    ~ProjectManagerDock() override;

    // The card's size in an area of the given size.
    static QSizeF cardSize(QSizeF area);
    // Where the card stands in the area it floats over.
    QRectF cardGeometry() const;

    // The card is shown (or on its way in).
    bool shown() const { return m_shown; }
    ConversationView *conversationView() const;
    TranscriptViewport &viewport() const { return *m_viewport; }
    // Puts the card and its shadow back over every sibling, after the area
    // gained a child (a new page) that would draw over them.
    void bringForward();
    // Jumps a running entrance or exit to its end.
    void finishMotion();

    void popOut();
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void evaluate();
    void place();
    void enter();
    void leave();
    // Slides and fades the card between the two places; `finished` runs
    // once the motion has settled.
    void startMotion(QPoint from, QPoint to, double fromOpacity, double toOpacity, std::function<void()> finished);
    void settleMotion();

    QPointer<AppModel> m_model;
    QPointer<ProjectManagerPanel> m_panel;
    const ConversationViewServices &m_services;
    QPointer<SceneRegistry> m_scenes;
    QWidget *m_area;
    QPointer<QWidget> m_shadow;
    TranscriptViewport *m_viewport;
    QPointer<ConversationView> m_view;
    QUuid m_conversationID;
    QParallelAnimationGroup *m_motion = nullptr;
    // The control that had the focus when the card opened, and where it
    // stood.
    QPointer<QWidget> m_opener;
    StandingPlace m_openerPlace;
    bool m_shown = false;
    std::optional<std::filesystem::path> m_project;
};

} // namespace quorl
