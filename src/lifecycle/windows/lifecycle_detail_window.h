#pragma once

#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/windows/record_window_body.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class SceneRegistry;

// The window of one item, test or surface of a project's record: the
// record window of its kind while the session has the target's project
// and its record open.
class LifecycleDetailWindow final : public ProjectRecordWindow {
    Q_OBJECT
public:
    // Builds the record window for the target; `close` dismisses this
    // window.
    using Content = std::function<QWidget *(AppModel &session, const LifecycleDetailTarget &target,
                                            std::function<void()> close, QWidget *parent)>;
    // One content per kind; a kind whose window is not built yet shows an
    // empty window.
    struct Contents {
        Content item;
        Content test;
        Content surface;

        const Content &of(LifecycleDetailTarget::Kind kind) const;
    };
    using Body = RecordWindowBody;

    static constexpr QSize minimumWindowSize{760, 520};
    static constexpr QSize defaultWindowSize{1190, 1037};

    static Body body(const std::optional<std::filesystem::path> &project, bool recordOpen,
                     const std::optional<std::string> &recordIssue, const std::string &target);

    LifecycleDetailWindow(AppModel &session, LifecycleDetailTarget target, Contents contents, SceneRegistry *scenes,
                          QWidget *parent = nullptr);
};

// Declares the "lifecycle-detail" window group: one window per target,
// shown for the open session of the target's project.
void declareLifecycleDetailScene(SceneRegistry &scenes, AppModel &root, LifecycleDetailWindow::Contents contents);

} // namespace quorl
