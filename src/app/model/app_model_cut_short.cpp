#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/text/user_characters.h"

#include <algorithm>

namespace quorl {

namespace {

constexpr qsizetype messageCharacters = 160;

std::string firstCharacters(std::string text, qsizetype count)
{
    const QString whole = QString::fromStdString(text);
    if (const auto end = offsetAfterCharacters(whole, count))
        return whole.left(*end).toStdString();
    return text;
}

// What work was cut short is what a restart offers to resume; without the
// list that offer is missing, so the sentence names the file to mend.
std::string unreadableList(const CutShortStore &store)
{
    return "The cut-short list " + store.url().string()
           + " could not be read, so work cut short may not be offered again; mend or remove the file. Cause: ";
}

} // namespace

void AppModel::readCutShort()
{
    CutShortStore::Contents contents;
    try {
        contents = m_shared->cutShortStore->read();
    } catch (...) {
        root().m_unreadableFiles.insert(CutShortStore::fileName);
        reportStartUpProblem(unreadableList(*m_shared->cutShortStore) + errorDescription(std::current_exception()));
        return;
    }
    m_shared->setCutShort(std::move(contents.marks));
    if (contents.skipped.empty())
        return;
    std::string skipped;
    for (const std::string &problem : contents.skipped)
        skipped += (skipped.empty() ? "" : "; ") + problem;
    reportStartUpProblem(unreadableList(*m_shared->cutShortStore) + skipped + ". The other marks were kept.");
}

void AppModel::markCutShort(const QUuid &conversation, CutShortMark::Reason reason, std::optional<std::string> message,
                            Date at)
{
    if (message)
        message = firstCharacters(std::move(*message), messageCharacters);
    CutShortMarks marks = m_shared->cutShort();
    marks[conversation] = CutShortMark{reason, at, std::move(message), std::nullopt};
    m_shared->setCutShort(std::move(marks));
}

bool AppModel::removeCutShort(const QUuid &conversation)
{
    if (const auto timer = m_shared->limitResumeTimers.find(conversation); timer != m_shared->limitResumeTimers.end()) {
        TimerHandle handle = std::move(timer->second);
        m_shared->limitResumeTimers.erase(timer);
        handle.cancel();
    }
    if (!m_shared->cutShort().contains(conversation))
        return false;
    CutShortMarks marks = m_shared->cutShort();
    marks.erase(conversation);
    m_shared->setCutShort(std::move(marks));
    return true;
}

void AppModel::clearCutShort(const QUuid &conversation)
{
    if (!removeCutShort(conversation))
        return;
    const auto cleared = runtime(conversation);
    m_log->record("Resumed or re-sent: " + (cleared ? cleared->record().title : uppercaseUUID(conversation)),
                  LogCategory::app);
}

void AppModel::dismissCutShort(const QUuid &conversation)
{
    removeCutShort(conversation);
}

void AppModel::markRunningWorkCutShortForRestart()
{
    CutShortMarks marks = m_shared->cutShort();
    const Date now = m_services->clock.now();
    for (const auto &runtime : conversations())
        if (runtime->busy())
            marks[runtime->id()] = CutShortMark{CutShortMark::Reason::restart, now, std::nullopt, std::nullopt};
    m_shared->setCutShort(std::move(marks));
}

void AppModel::saveCutShort()
{
    if (!m_shared->cutShortStore)
        return;
    std::string reason;
    if (const auto kept = keptUnreadable(CutShortStore::fileName)) {
        reason = *kept;
    } else {
        try {
            m_shared->cutShortStore->write(m_shared->cutShort());
            return;
        } catch (...) {
            reason = errorDescription(std::current_exception());
        }
    }
    m_log->record("Cut-short list could not be saved: " + reason, LogCategory::app);
}

std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>> AppModel::cutShortConversations() const
{
    std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>> result;
    for (const auto &runtime : conversations())
        if (const auto mark = m_shared->cutShort().find(runtime->id()); mark != m_shared->cutShort().end())
            result.emplace_back(runtime, mark->second);
    std::stable_sort(result.begin(), result.end(),
                     [](const auto &left, const auto &right) { return left.second.at > right.second.at; });
    return result;
}

void AppModel::resumeCutShort(const std::vector<QUuid> &conversations)
{
    // The list is taken once: each dispatch clears its mark as it starts.
    for (const auto &[runtime, mark] : cutShortConversations())
        if (std::find(conversations.begin(), conversations.end(), runtime->id()) != conversations.end())
            sendResumePrompt(*runtime, mark);
}

} // namespace quorl
