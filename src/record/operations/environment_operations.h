#pragma once

#include "record/setup/environment.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Records a new environment at the lowest free index. Choosing the index
// and inserting the row are one transaction, so two creations never pick
// the same number; the index the caller put in is replaced. `ports` gives
// the port block of the chosen index, inside the same transaction; what it
// throws refuses the environment before its row is written.
Environment insertEnvironment(StoreSession &session, Environment environment,
                              const std::function<std::optional<std::string>(std::int64_t index)> &ports = {});

// Closes an environment in the record, freeing its index, with its
// environment_closed event.
Environment closeEnvironment(StoreSession &session, const QUuid &environmentID,
                             std::optional<std::int64_t> diskReturnedKB, const std::string &detail);

} // namespace quorl
