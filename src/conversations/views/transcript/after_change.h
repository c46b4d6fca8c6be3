#pragma once

#include <functional>

class QObject;

namespace quorl {

class ObservableModel;

// Calls `refresh` on the receiver once the model's change is done: a model
// announces a change before it makes it, so a view reading it at once
// would read the old value; a burst of changes gives one call. Ends with
// the receiver, and with the model.
void refreshAfterChanges(ObservableModel &model, QObject &receiver, std::function<void()> refresh);

} // namespace quorl
