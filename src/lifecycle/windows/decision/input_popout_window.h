#pragma once

#include "conversations/composer/input_popout_target.h"
#include "lifecycle/windows/decision/input_popout.h"
#include "lifecycle/windows/record_window_body.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class SceneRegistry;

// The decision window of one input: the decision view while the session
// has the target's project and its record open; a record that opens again
// brings a freshly loaded view back.
class InputPopoutWindow final : public ProjectRecordWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{640, 480};
    static constexpr QSize defaultWindowSize{992, 864};

    // `makeServices` gives the decision view its services each time one is
    // made.
    InputPopoutWindow(AppModel &session, InputPopoutTarget target, std::function<DecisionServices()> makeServices,
                      SceneRegistry *scenes, QWidget *parent = nullptr);
};

// Declares the "lifecycle-input" window group: one window per target,
// shown for the open session of the target's project.
void declareInputPopoutScene(SceneRegistry &scenes, AppModel &root, std::function<DecisionServices()> makeServices);

// Opens the decision window of an input of a project; the opener that
// prompts, headers and the workspace's pages are given.
void openDecisionWindow(SceneRegistry &scenes, const InputPopoutTarget &target);

} // namespace quorl
