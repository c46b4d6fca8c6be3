#include "governance/governance_document.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace quorl {

GovernanceDocument::GovernanceDocument(std::filesystem::path project, GovernanceItem item, Clock &clock,
                                       std::set<QUuid> &dirtySessions, EditTest canEdit, AfterSave afterSave,
                                       QObject *parent)
    : QObject(parent), m_project(std::move(project)), m_item(std::move(item)), m_draft(m_item), m_written(m_draft),
      m_clock(clock), m_dirtySessions(dirtySessions), m_canEdit(std::move(canEdit)), m_afterSave(std::move(afterSave))
{
}

void GovernanceDocument::setDraft(GovernanceDraft draft)
{
    m_draft = std::move(draft);
    Q_EMIT changed();
}

void GovernanceDocument::setChanges(std::optional<std::string> changes)
{
    m_changes = std::move(changes);
    Q_EMIT changed();
}

void GovernanceDocument::setError(std::optional<std::string> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

void GovernanceDocument::setMissing(bool missing)
{
    m_missing = missing;
    Q_EMIT changed();
}

void GovernanceDocument::discard()
{
    m_saving.cancel();
    leaveDirtySet();
}

bool GovernanceDocument::owned() const
{
    return !m_missing && (!m_canEdit || m_canEdit(m_item));
}

void GovernanceDocument::leaveDirtySet()
{
    m_dirtySessions.erase(m_session);
}

void GovernanceDocument::edited()
{
    if (!isDirty() || !owned()) {
        leaveDirtySet();
        return;
    }
    m_dirtySessions.insert(m_session);
    m_saving = m_clock.schedule(delay, [this] { save(); });
}

void GovernanceDocument::save()
{
    m_saving.cancel();
    if (!isDirty() || !owned())
        return;
    GovernanceDraft copy = m_draft;
    // The name on disk changes only through a rename.
    copy.name = m_item.name;
    const GovernanceStore store(m_project, m_item.kind);
    try {
        m_item = store.save(copy, m_item, std::nullopt, m_item.registryID);
    } catch (...) {
        m_error = errorDescription(std::current_exception());
        Q_EMIT changed();
        return;
    }
    m_written = m_draft;
    m_error.reset();
    leaveDirtySet();
    outdateReadings();
    Q_EMIT changed();
    if (m_afterSave)
        m_afterSave(store);
}

void GovernanceDocument::adopt(const GovernanceItem &item)
{
    m_item = item;
    m_draft = GovernanceDraft(m_item);
    m_written = m_draft;
    m_error.reset();
    m_missing = false;
    leaveDirtySet();
    outdateReadings();
    Q_EMIT changed();
}

void GovernanceDocument::outdateReadings()
{
    // A listing begun before holds the file as it was: landing now, it
    // would put the older text back in the editor, or call a file that was
    // just renamed gone.
    ++m_reloads;
}

QCoro::Task<void> GovernanceDocument::reload(bool force)
{
    return reloading(this, force);
}

QCoro::Task<void> GovernanceDocument::reloading(QPointer<GovernanceDocument> self, bool force)
{
    // The library is listed off the main thread: a large one, or a slow
    // disk, must not hold the window. Only the newest reading lands.
    const std::uint64_t reading = ++self->m_reloads;
    const std::filesystem::path project = self->m_project;
    const GovernanceKind kind = self->m_item.kind;
    auto listing = std::make_shared<GovernanceListing>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto listingRead = runInBackground([project, kind, listing, failure] {
        try {
            *listing = GovernanceStore(project, kind).list();
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(listingRead);
    if (!self || reading != self->m_reloads)
        co_return;
    if (*failure) {
        self->m_error = *failure;
        Q_EMIT self->changed();
        co_return;
    }
    self->take(*listing, force);
}

void GovernanceDocument::take(const GovernanceListing &listing, bool force)
{
    const auto found = std::find_if(listing.items.begin(), listing.items.end(), [&](const GovernanceItem &listed) {
        return listed.url.string() == m_item.url.string();
    });
    if (found == listing.items.end()) {
        m_missing = true;
        m_error = "This file is no longer available on disk. The last loaded contents are shown.";
        Q_EMIT changed();
        return;
    }
    m_missing = false;
    if (!force && found->source == m_item.source) {
        Q_EMIT changed();
        return;
    }
    if (!isDirty() || m_locked || force) {
        adopt(*found);
        return;
    }
    m_error = "This file changed on disk while your edits were unsaved.";
    Q_EMIT changed();
}

QCoro::Task<void> GovernanceDocument::lock(bool locking)
{
    return settingLock(this, locking);
}

QCoro::Task<void> GovernanceDocument::settingLock(QPointer<GovernanceDocument> self, bool locking)
{
    if (locking == self->m_locked)
        co_return;
    if (locking) {
        self->save();
        self->m_lockLeftEditsUnsaved = self->isDirty();
        self->m_before = self->m_item.content;
        self->m_changes.reset();
        self->m_locked = true;
        ++self->m_locks;
        Q_EMIT self->changed();
        co_return;
    }
    // Edits the lock-time save could not write are the person's own: the
    // agent's file must not replace them unseen, so they meet it as any
    // outside change under unsaved edits.
    if (self->m_lockLeftEditsUnsaved)
        self->m_locked = false;
    auto reloaded = reloading(self, false);
    co_await std::move(reloaded);
    if (!self)
        co_return;
    self->m_locked = false;
    self->m_lockLeftEditsUnsaved = false;
    const std::optional<std::string> before = std::exchange(self->m_before, std::nullopt);
    const std::string after = self->m_item.content;
    const std::uint64_t lock = self->m_locks;
    Q_EMIT self->changed();
    if (!before || before->empty() || *before == after)
        co_return;
    // The diff of a long file whose lines the agent moved about takes its
    // time: it is found off the main thread, and the document is the
    // person's again meanwhile.
    auto found = std::make_shared<std::string>();
    auto finding = runInBackground([found, before = *before, after] { *found = diff(before, after); });
    co_await std::move(finding);
    if (!self || self->m_locks != lock)
        co_return;
    self->m_changes = std::move(*found);
    Q_EMIT self->changed();
}

} // namespace quorl
