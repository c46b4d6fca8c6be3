#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace quorl {

class AppModel;
class SceneRegistry;
struct EpicEntry;
struct WorkSnapshot;

namespace LifecycleParts {
class MoreMenu;
}

// The head of the epic window's sidebar: the title with its story count
// and its actions, the stage bar over the phases, the warnings, the
// progress line once the build has started and the release pointer; under
// it a rule once the epic is picked up.
class EpicWindowHead final : public QWidget {
    Q_OBJECT
public:
    // "Where does the epic <title> stand, and is anything in its way?"
    static QString askRequest(const std::string &title);
    // "3", and its tooltip "3 stories".
    static QString countHelp(std::size_t stories);

    // `popOut` is offered only in a peek.
    EpicWindowHead(AppModel &model, const EpicEntry &epic, const WorkSnapshot &snapshot, bool windowed,
                   std::function<void()> popOut, SceneRegistry *scenes, QWidget *parent = nullptr);

    LifecycleParts::MoreMenu *actions() const { return m_actions; }
    bool ruled() const { return m_ruled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LifecycleParts::MoreMenu *m_actions;
    bool m_ruled;
};

} // namespace quorl
