#include "lifecycle/engine/decision/input_detail.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/decision/input_detail_plan.h"
#include "lifecycle/engine/decision/input_detail_reads.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "lifecycle/engine/proposal/proposal_document.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/types/needs_you.h"

#include <QString>

namespace quorl {

namespace {

// The reads every kind shares, then the refusals of the kinds the page
// does not show; those read nothing beyond the input and the needs-you list.
decision::Common decisionCommonOf(StoreSession &session, const QUuid &id)
{
    const auto input = session.fetch<Input>(id);
    if (!input)
        throw QuorlError("This input is no longer in the record.");
    if (!input->isOpen())
        throw QuorlError("This input is already answered.");
    decision::Common common{*input, std::nullopt, NeedsYou::holdsSomethingUp(*input), false};
    if (input->minutes)
        common.estimate = "~" + std::to_string(*input->minutes) + " min";
    // A housekeeping input that holds no story never stands first.
    for (const Input &waiting : needsYou(session)) {
        if (waiting.kind == InputKind::housekeeping && !waiting.holds)
            continue;
        common.first = waiting.id == input->id;
        break;
    }
    switch (input->kind) {
    case InputKind::investigate:
    case InputKind::signOff: {
        // "An investigate input", "A sign off input".
        const std::string word = QString::fromLatin1(inputKindWord(input->kind)).toLower().toStdString();
        throw QuorlError(std::string(word.front() == 'i' ? "An " : "A ") + word + " input opens its item on Planning.");
    }
    case InputKind::housekeeping:
        if (!input->holds)
            throw QuorlError("A housekeeping input opens on Home.");
        break;
    default:
        break;
    }
    return common;
}

} // namespace

QCoro::Task<InputDetail> InputDetail::load(QUuid input, std::shared_ptr<ProjectStore> store, Date now, GitRun git)
{
    auto readingCommon = store->perform([input](StoreSession &session) { return decisionCommonOf(session, input); });
    const decision::Common common = co_await std::move(readingCommon);
    switch (common.input.kind) {
    case InputKind::look:
    case InputKind::direction: {
        auto readingShow = store->perform(
            [common, now](StoreSession &session) { return decision::showPage(session, common, now); });
        decision::ShowDraft draft = co_await std::move(readingShow);
        auto counting = sinceShowOf(draft.show, draft.story, store, std::move(git));
        draft.detail.sinceShow = co_await std::move(counting);
        co_return draft.detail;
    }
    case InputKind::answer: {
        auto readingQuestion = store->perform(
            [common, now](StoreSession &session) { return decision::questionPage(session, common, now); });
        co_return co_await std::move(readingQuestion);
    }
    case InputKind::greenLight: {
        auto readingPlan = store->perform(
            [common](StoreSession &session) { return decision::planReads(session, common.input); });
        const decision::PlanReads reads = co_await std::move(readingPlan);
        auto loadingSnapshot = WorkSnapshot::load(store, now, std::nullopt);
        const auto snapshot = std::make_shared<const WorkSnapshot>(co_await std::move(loadingSnapshot));
        const EpicEntry *entry = snapshot->epic(reads.epic.id);
        if (!entry)
            throw QuorlError("The epic behind this input is not on the board.");
        auto loadingPlan = ProposalDocument::load(*entry, snapshot, store, now);
        const ProposalDocument plan = co_await std::move(loadingPlan);
        co_return decision::planPage(reads, common, plan, now);
    }
    default: {
        auto readingHold = store->perform(
            [common, now](StoreSession &session) { return decision::setUpHold(session, common, now); });
        co_return co_await std::move(readingHold);
    }
    }
}

} // namespace quorl
