#include "engine_window_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/views/conversation_view.h"
#include "record/operations/question_operations.h"
#include "record/queries/person_queries.h"
#include "support/wait_until.h"

#include <algorithm>

namespace quorl::testing {

EngineWindowTest::EngineWindowTest()
    : defaults(QString::fromStdString((home / "defaults.conf").string()), QSettings::IniFormat)
{
}

const std::shared_ptr<ProjectStore> &EngineWindowTest::record() const
{
    return session->record();
}

WorkSnapshot EngineWindowTest::snapshot() const
{
    return runTask(WorkSnapshot::load(session->record(), clock.now(), std::nullopt));
}

std::shared_ptr<ConversationRuntime> EngineWindowTest::awaitRole(ConversationRole role, const QUuid &subject) const
{
    std::shared_ptr<ConversationRuntime> found;
    waitUntil([&] {
        const std::vector<RoleConversation> rows = runTask(
            store().perform([subject](StoreSession &s) { return conversationsAbout(s, subject); }));
        for (const RoleConversation &row : rows)
            if (row.role == role && !row.closedAt)
                found = session->runtime(row.id);
        return found != nullptr;
    });
    return found;
}

std::vector<Question> EngineWindowTest::askPerson(const Conversation &from, const std::vector<std::string> &texts,
                                                  const std::vector<std::string> &firstOptions)
{
    std::vector<Question> asked;
    for (const std::string &text : texts) {
        std::vector<OptionDraft> options;
        if (asked.empty())
            for (const std::string &title : firstOptions)
                options.push_back(OptionDraft{title, "", false});
        const QUuid by = from.id;
        asked.push_back(runTask(store().perform([text, options, by](StoreSession &s) {
            return ask(s, text, std::nullopt, options, std::nullopt, QuestionRoute::person, by, std::nullopt,
                       std::nullopt, std::nullopt);
        })));
        // Asking times order the questions.
        clock.advance(std::chrono::seconds(1));
    }
    return asked;
}

bool EngineWindowTest::awaitViewReads(QWidget &widget)
{
    return waitUntil([&] {
        QList<ConversationView *> views = widget.findChildren<ConversationView *>();
        if (auto *view = qobject_cast<ConversationView *>(&widget))
            views.append(view);
        return std::all_of(views.begin(), views.end(), [](ConversationView *view) {
            return view->lifecycleLoadsEnded() == view->lifecycleLoads();
        });
    });
}

} // namespace quorl::testing
