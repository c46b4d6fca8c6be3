#pragma once

#include "registry/views/registry_review.h"

#include <QSize>
#include <QString>

#include <functional>

namespace quorl {

class AppModel;
class SceneRegistry;

// "Import Patterns": one window per project folder, whose content is the
// registry page for that project.
inline const QString patternImportSceneId = QStringLiteral("pattern-import");
inline constexpr QSize patternImportWindowSize{980, 740};

// `services` is asked when a window opens, so the shared registry library
// is made only once a window needs it.
void declarePatternImportScene(SceneRegistry &scenes, AppModel &root,
                               std::function<RegistryReview::Services()> services);

} // namespace quorl
