#pragma once

#include "lifecycle/engine/page_actions_fixture.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/types/question.h"
#include "support/views/conversation_view_fixture.h"

#include <QSettings>

class QWidget;

#include <memory>
#include <string>
#include <vector>

namespace quorl::testing {

// Windows of a project session that acts through its real engine: the
// session's SQLite record announces each commit as the program does, the
// role conversations the engine opens reach the fake bridge, which answers
// every turn, and the windows get the conversation views' services of a
// still desktop.
class EngineWindowTest : public PageActionsTest {
protected:
    // Each case opens the engine, after saving the conversations the
    // session is to load.
    EngineWindowTest();

    const std::shared_ptr<ProjectStore> &record() const;
    // The board as the session's record holds it now.
    WorkSnapshot snapshot() const;
    // The conversation of the role about the subject that the engine
    // opened, once it is loaded in the session; null after the wait.
    std::shared_ptr<ConversationRuntime> awaitRole(ConversationRole role, const QUuid &subject) const;
    // Questions the conversation asks the person, each waiting on its
    // answer input; the first offers the options.
    std::vector<Question> askPerson(const Conversation &from, const std::vector<std::string> &texts,
                                    const std::vector<std::string> &firstOptions = {});

    // Waits until every conversation view in the widget has finished the
    // record reads it started, so none is still waiting on the record when
    // the view goes.
    static bool awaitViewReads(QWidget &widget);

    ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    QSettings defaults;
};

} // namespace quorl::testing
