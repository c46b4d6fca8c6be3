#pragma once

#include <QUuid>

#include <functional>

namespace quorl {

class StoreSession;
struct Epic;

// Sets one setting of an epic in one transaction: it reads the live epic,
// lets `set` change the one field and writes the row back, so two quick
// saves of different fields never put back each other's older value. With
// `unchangedWritesNothing`, an epic that already holds the value is left
// alone (its update time stays). True when the row was written. Throws
// "The record has no epic <id in lower case>." when no live epic has the
// id.
bool setEpicField(StoreSession &session, const QUuid &epicID, const std::function<void(Epic &)> &set,
                  bool unchangedWritesNothing);

} // namespace quorl
