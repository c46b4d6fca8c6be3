#include "app/agents/account_refresh.h"
#include "app/agents/agent_client.h"
#include "app/agents/claude_account_slots.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_sign_in.h"
#include "app/agents/sign_in_file_watch.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "workspace/terminal_session.h"

namespace quorl {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

constexpr Duration signInCheckInterval = 1s;
constexpr int signInChecks = 600;

std::string singleQuoted(const std::string &text)
{
    std::string quoted = "'";
    for (char character : text) {
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    return quoted + "'";
}

// A saved limit's resume time with the minute of grace that lets the reset
// settle. The cut-short list may hold a time within that minute of the
// latest date there is, and the sum would then wrap round to a time long
// past, resuming at once; such a time stays the latest date.
Date afterGrace(Date resumeAt)
{
    constexpr Duration grace = 60s;
    return resumeAt > Date::max() - grace ? Date::max() : resumeAt + grace;
}

} // namespace

fs::path AppModel::toolSignInFile() const
{
    return ClaudeSignIn::file(m_services->environment, m_services->home);
}

QCoro::Task<void> AppModel::readClaudeAccount()
{
    return readingClaudeAccount(this);
}

QCoro::Task<void> AppModel::readingClaudeAccount(QPointer<AppModel> self)
{
    if (self->m_shared->claudeAccount().checking)
        co_return;
    ClaudeAccountState checking = self->m_shared->claudeAccount();
    checking.checking = true;
    self->m_shared->setClaudeAccount(std::move(checking));
    std::exception_ptr failure;
    try {
        auto reading = readPrimaryAccountReply(self);
        co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->primaryAccountFailed(failure);
        self->m_log->record("Claude account check failed: " + errorDescription(failure), LogCategory::app);
    }
    ClaudeAccountState done = self->m_shared->claudeAccount();
    done.checking = false;
    self->m_shared->setClaudeAccount(std::move(done));
}

QCoro::Task<void> AppModel::readClaudeAccount(ClaudeAccountSlot slot)
{
    return readingClaudeAccount(this, std::move(slot));
}

QCoro::Task<void> AppModel::readingClaudeAccount(QPointer<AppModel> self, ClaudeAccountSlot slot)
{
    if (slot.isPrimary()) {
        auto reading = readingClaudeAccount(self);
        co_await std::move(reading);
        co_return;
    }
    auto states = self->m_shared->claudeSlotAccounts();
    states[slot.id].checking = true;
    self->m_shared->setClaudeSlotAccounts(std::move(states));
    std::exception_ptr failure;
    try {
        auto connecting = self->connect(Provider::claude);
        co_await std::move(connecting);
        if (!self)
            co_return;
        // Named before it is awaited: g++ 12 destroys the temporaries of a
        // co_await expression twice.
        auto reading = self->m_claude->request(std::string(accountRead),
                                               self->accountReadParams(slot.folder(self->m_stateDirectory)));
        const JSONValue reply = co_await std::move(reading);
        if (!self)
            co_return;
        const JSONValue &subscription = reply["subscription"];
        if (subscription.kind() != JSONValue::Kind::boolean || !subscription.boolean())
            throw QuorlError("Claude subscription authentication could not be confirmed.");
        auto read = self->m_shared->claudeSlotAccounts();
        read[slot.id] = ClaudeAccountState::from(reply);
        self->m_shared->setClaudeSlotAccounts(std::move(read));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool cliHasLogin = self->claudeSignIn(slot).label != ClaudeSignIn::notSignedInLabel;
    auto failed = self->m_shared->claudeSlotAccounts();
    failed[slot.id] = ClaudeAccountState::failed(failure, cliHasLogin);
    self->m_shared->setClaudeSlotAccounts(std::move(failed));
    self->m_log->record("Claude account check failed (" + slot.id + "): " + errorDescription(failure),
                        LogCategory::app);
}

void AppModel::signInToClaude(const ClaudeAccountSlot &slot)
{
    const std::string tool = m_shared->claudeBinary.value_or("claude");
    const std::string command = singleQuoted(tool) + " auth login; exit $?";
    auto variables = environment();
    if (const auto folder = slot.folder(m_stateDirectory))
        variables["CLAUDE_CONFIG_DIR"] = folder->string();
    std::shared_ptr<TerminalSession> terminal;
    try {
        terminal = newTerminalSession(fs::path(homeOrProjectPath()), variables, command);
    } catch (...) {
        setIssue(errorDescription(std::current_exception()));
        return;
    }
    terminal->setTitle(slot.isPrimary() ? "Claude sign-in" : "Claude sign-in (" + slot.id + ")");
    reopenCodeTerminal(terminal);
    m_shared->claudeAuthWatch.cancel();
    signInWatchCheck(terminal, slot, 0);
}

void AppModel::signInWatchCheck(std::weak_ptr<TerminalSession> terminal, ClaudeAccountSlot slot, int check)
{
    const auto alive = terminal.lock();
    if (check == 0 || (alive && alive->running() && check < signInChecks)) {
        QPointer<AppModel> self(this);
        m_shared->claudeAuthWatch =
            m_services->clock.schedule(signInCheckInterval, [self, terminal, slot, check] {
                if (self)
                    self->signInWatchCheck(terminal, slot, check + 1);
            });
        return;
    }
    if (alive && !alive->running() && alive->exitCode() == 0)
        closeCodeTerminal(alive);
    startDetached(readClaudeAccount(slot), m_log);
}

QCoro::Task<void> AppModel::signOutOfClaude()
{
    return signingOutOfClaude(this);
}

QCoro::Task<void> AppModel::signingOutOfClaude(QPointer<AppModel> self)
{
    std::exception_ptr failure;
    try {
        auto connecting = self->connect(Provider::claude);
        co_await std::move(connecting);
        if (!self)
            co_return;
        auto loggingOut = self->m_claude->request(std::string(accountLogout), JSONValue::makeObject());
        co_await std::move(loggingOut);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->primaryAccountFailed(failure);
        co_return;
    }
    self->m_log->record("Signed out of Claude", LogCategory::app);
    ClaudeAccountState signedOut;
    signedOut.status = ClaudeAccountState::Status::signedOut;
    self->m_shared->setClaudeAccount(std::move(signedOut));
    auto reading = readingClaudeAccount(self);
    co_await std::move(reading);
}

std::optional<fs::path> AppModel::claudeConfigDirectory(const ConversationRuntime &runtime) const
{
    return m_shared->claudeAccounts().slot(runtime.id()).folder(m_stateDirectory);
}

std::set<std::string> AppModel::signedInSlots()
{
    std::set<std::string> result;
    for (const auto &slot : m_shared->claudeAccounts().slots)
        if (claudeSignIn(slot).label != ClaudeSignIn::notSignedInLabel)
            result.insert(slot.id);
    return result;
}

void AppModel::addClaudeAccount()
{
    ClaudeAccountsFile accounts = m_shared->claudeAccounts();
    const ClaudeAccountSlot slot{accounts.nextID(), std::nullopt};
    const auto folder = slot.folder(m_stateDirectory);
    try {
        if (!folder)
            throw QuorlError("\"" + slot.id + "\" is not a Claude account slot id.");
        ClaudeAccountSlots::prepare(*folder, m_services->home / ".claude");
    } catch (...) {
        m_shared->setSettingsIssue("The account folder could not be made: "
                                   + errorDescription(std::current_exception()));
        return;
    }
    accounts.slots.push_back(slot);
    m_shared->setClaudeAccounts(std::move(accounts));
    signInToClaude(slot);
}

void AppModel::removeClaudeAccount(const ClaudeAccountSlot &slot)
{
    if (slot.isPrimary())
        return;
    ClaudeAccountsFile accounts = m_shared->claudeAccounts();
    std::erase_if(accounts.slots, [&](const ClaudeAccountSlot &kept) { return kept.id == slot.id; });
    m_shared->setClaudeAccounts(accounts);
    std::erase_if(accounts.conversations, [&](const auto &entry) { return entry.second == slot.id; });
    m_shared->setClaudeAccounts(std::move(accounts));
    auto states = m_shared->claudeSlotAccounts();
    if (states.erase(slot.id))
        m_shared->setClaudeSlotAccounts(std::move(states));
    if (const auto folder = slot.folder(m_stateDirectory))
        ClaudeAccountSlots::remove(*folder);
}

void AppModel::usageLimitHit(ConversationRuntime &runtime, std::optional<Date> resetsAt, Date now)
{
    const Date withoutReset = now + std::chrono::seconds(900);
    // A reset at or before now does not end the limit just met (this clock
    // runs ahead of the provider's, or the report's time is long gone):
    // resumed at once, the conversation would meet it again and again. It
    // holds as long as a limit without a reset time holds its slot.
    if (resetsAt && *resetsAt <= now)
        resetsAt = withoutReset;
    ClaudeAccountsFile accounts = m_shared->claudeAccounts();
    const ClaudeAccountSlot current = accounts.slot(runtime.id());
    accounts.markLimited(current.id, resetsAt.value_or(withoutReset));
    m_shared->setClaudeAccounts(accounts);
    const std::set<std::string> signedIn = signedInSlots();

    LimitDecision decision{LimitDecision::Kind::wait, {}, resetsAt};
    if (settings().switchClaudeAccountOnLimit)
        for (const auto &slot : accounts.slots)
            if (slot.id != current.id && signedIn.contains(slot.id) && !slot.limitedAt(now)) {
                decision = {LimitDecision::Kind::switchTo, slot.id, std::nullopt};
                break;
            }

    const auto shared = this->runtime(runtime.id());
    if (decision.kind == LimitDecision::Kind::switchTo) {
        const ClaudeAccountSlot *target = accounts.find(decision.slotID);
        if (!target)
            return;
        accounts.conversations[uppercaseUUID(runtime.id())] = target->id;
        m_shared->setClaudeAccounts(accounts);
        const std::string message = "Usage limit on " + claudeSignIn(current).label + "; continuing on "
            + claudeSignIn(*target).label + ".";
        runtime.put("quorl-account-" + uppercaseUUID(QUuid::createUuid()), "Quorl", message, false, std::nullopt);
        m_log->record(runtime.record().title + ": " + message, LogCategory::app);
        CutShortMarks marks = m_shared->cutShort();
        marks[runtime.id()] = CutShortMark{CutShortMark::Reason::limitSwitched, now, std::nullopt, std::nullopt};
        m_shared->setCutShort(std::move(marks));
        if (shared)
            scheduleLimitResume(shared, now + std::chrono::seconds(3));
        return;
    }
    if (m_shared->cutShort().contains(runtime.id())) {
        CutShortMarks marks = m_shared->cutShort();
        marks[runtime.id()].resumeAt = decision.until;
        m_shared->setCutShort(std::move(marks));
    }
    if (decision.until && shared)
        scheduleLimitResume(shared, *decision.until + std::chrono::seconds(60));
}

void AppModel::usageLimitLifted(ConversationRuntime &runtime, Date now)
{
    ClaudeAccountsFile accounts = m_shared->claudeAccounts();
    const ClaudeAccountSlot slot = accounts.slot(runtime.id());
    if (!slot.limitedAt(now))
        return;
    if (const auto mark = m_shared->cutShort().find(runtime.id());
        mark != m_shared->cutShort().end() && mark->second.reason == CutShortMark::Reason::limit)
        return;
    for (auto &kept : accounts.slots)
        if (kept.id == slot.id)
            kept.limitedUntil.reset();
    m_shared->setClaudeAccounts(accounts);
    std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>> held;
    for (auto &[candidate, mark] : cutShortConversations())
        if (mark.reason == CutShortMark::Reason::limit && accounts.slot(candidate->id()).id == slot.id
            && !candidate->busy())
            held.emplace_back(candidate, mark);
    if (held.empty())
        return;
    m_log->record("Usage limit on " + claudeSignIn(slot).label + " lifted early; resuming "
                      + std::to_string(held.size()) + " held.",
                  LogCategory::app);
    for (auto &[candidate, mark] : held)
        sendResumePrompt(*candidate, mark);
}

void AppModel::sendResumePrompt(ConversationRuntime &runtime, const CutShortMark &mark)
{
    DispatchRequest request(mark.resumePrompt(), QuorlMessage{});
    request.permissionMode = runtime.permissionMode();
    request.id = uppercaseUUID(QUuid::createUuid());
    dispatchInput(runtime, std::move(request));
}

void AppModel::scheduleLimitResume(const std::shared_ptr<ConversationRuntime> &runtime, Date at)
{
    auto &timers = m_shared->limitResumeTimers;
    if (const auto pending = timers.find(runtime->id()); pending != timers.end()) {
        TimerHandle handle = std::move(pending->second);
        timers.erase(pending);
        handle.cancel();
    }
    limitResumeCheck(runtime, at);
}

void AppModel::limitResumeCheck(std::weak_ptr<ConversationRuntime> weak, Date at)
{
    const auto runtime = weak.lock();
    if (!runtime)
        return;
    const Date now = m_services->clock.now();
    QPointer<AppModel> self(this);
    const auto resumeCheck = [self, weak, at] {
        if (self)
            self->limitResumeCheck(weak, at);
    };
    auto &timers = m_shared->limitResumeTimers;
    if (!timers.contains(runtime->id())) {
        // The first look happens on the event loop, also for a time already
        // past, so arming never sends from inside its caller.
        const Duration left = now < at ? std::chrono::duration_cast<Duration>(at - now) : Duration::zero();
        timers[runtime->id()] = m_services->clock.schedule(std::clamp<Duration>(left, Duration::zero(), 60s), resumeCheck);
        return;
    }
    if (now < at) {
        const Duration left = std::chrono::duration_cast<Duration>(at - now);
        timers[runtime->id()] = m_services->clock.schedule(std::clamp<Duration>(left, 100ms, 60s), resumeCheck);
        return;
    }
    const auto mark = m_shared->cutShort().find(runtime->id());
    if (mark == m_shared->cutShort().end()
        || (mark->second.reason != CutShortMark::Reason::limit && mark->second.reason != CutShortMark::Reason::limitSwitched))
        return;
    if (runtime->busy()) {
        scheduleLimitResume(runtime, now + 30s);
        return;
    }
    m_log->record("Resuming after usage limit: " + runtime->record().title, LogCategory::app);
    const CutShortMark held = mark->second;
    sendResumePrompt(*runtime, held);
}

void AppModel::armLimitResumeTimers()
{
    const Date now = m_services->clock.now();
    for (const auto &[id, mark] : m_shared->cutShort()) {
        if (!mark.resumeAt)
            continue;
        if (const auto held = runtime(id))
            scheduleLimitResume(held, std::max(afterGrace(*mark.resumeAt), now + 5s));
    }
}

void AppModel::watchClaudeSignIns()
{
    const auto &slots = m_shared->claudeAccounts().slots;
    auto isSlot = [&](const std::string &id) {
        return std::any_of(slots.begin(), slots.end(), [&](const auto &slot) { return slot.id == id; });
    };
    auto signIns = m_shared->claudeSignIns();
    auto refusals = m_shared->claudeRefusals();
    for (auto watch = m_shared->claudeSignInWatches.begin(); watch != m_shared->claudeSignInWatches.end();) {
        if (isSlot(watch->first)) {
            ++watch;
            continue;
        }
        signIns.erase(watch->first);
        refusals.erase(watch->first);
        watch = m_shared->claudeSignInWatches.erase(watch);
    }
    QPointer<AppModel> self(this);
    for (const auto &slot : slots) {
        if (m_shared->claudeSignInWatches.contains(slot.id))
            continue;
        const fs::path file = slot.signInFile(m_stateDirectory, toolSignInFile());
        signIns[slot.id] = ClaudeSignIn::read(file);
        auto watch = std::make_unique<SignInFileWatch>(
            file, std::chrono::milliseconds(400),
            [self, id = slot.id] {
                if (self)
                    self->claudeSignInFileChanged(id);
            },
            m_services->fileWatching, m_services->clock);
        watch->arm();
        m_shared->claudeSignInWatches[slot.id] = std::move(watch);
    }
    if (signIns != m_shared->claudeSignIns())
        m_shared->setClaudeSignIns(std::move(signIns));
    if (refusals != m_shared->claudeRefusals())
        m_shared->setClaudeRefusals(std::move(refusals));
}

void AppModel::claudeSignInFileChanged(const std::string &slotID)
{
    const ClaudeAccountSlot *slot = m_shared->claudeAccounts().find(slotID);
    if (!slot)
        return;
    const ClaudeAccountSlot found = *slot;
    const ClaudeSignIn fresh = ClaudeSignIn::read(found.signInFile(m_stateDirectory, toolSignInFile()));
    auto signIns = m_shared->claudeSignIns();
    std::optional<ClaudeSignIn> old;
    if (const auto entry = signIns.find(slotID); entry != signIns.end())
        old = entry->second;
    if (old && *old == fresh)
        return;
    signIns[slotID] = fresh;
    m_shared->setClaudeSignIns(std::move(signIns));
    const std::optional<std::string> oldEmail = old ? old->email : std::nullopt;
    if (oldEmail == fresh.email)
        return;
    m_log->record("Claude sign-in changed (" + slotID + "): " + (old ? old->label : std::string("unknown")) + " → "
                      + fresh.label,
                  LogCategory::app);
    auto refusals = m_shared->claudeRefusals();
    if (refusals.erase(slotID))
        m_shared->setClaudeRefusals(std::move(refusals));
    startDetached(readClaudeAccount(found), m_log);
}

void AppModel::recordClaudeRefusal(ConversationRuntime &runtime, const std::string &code,
                                   const std::optional<std::string> &text)
{
    const ClaudeAccountSlot slot = m_shared->claudeAccounts().slot(runtime.id());
    const std::string message = ClaudeRefusal::messageFor(code, text);
    const ClaudeSignIn record = claudeSignIn(slot);
    auto refusals = m_shared->claudeRefusals();
    const auto earlier = refusals.find(slot.id);
    if (earlier == refusals.end() || earlier->second.message != message)
        m_log->record("Claude refused " + record.email.value_or(slot.id) + " (" + code + "): " + message,
                      LogCategory::app);
    refusals[slot.id] = ClaudeRefusal{record.email, message, m_services->clock.now()};
    m_shared->setClaudeRefusals(std::move(refusals));
    runtime.accountRefusal = record.email ? *record.email : slot.isPrimary() ? AccountRefresh::cliAccount : slot.id;
}

void AppModel::clearClaudeRefusal(const ConversationRuntime &runtime)
{
    const ClaudeAccountSlot slot = m_shared->claudeAccounts().slot(runtime.id());
    auto refusals = m_shared->claudeRefusals();
    if (refusals.erase(slot.id))
        m_shared->setClaudeRefusals(std::move(refusals));
}

std::optional<ClaudeAccountProblem> AppModel::claudeAccountProblem(const ClaudeAccountSlot &slot)
{
    if (const auto refusal = m_shared->claudeRefusals().find(slot.id); refusal != m_shared->claudeRefusals().end())
        return ClaudeAccountProblem{"refused", refusal->second.message};
    std::optional<ClaudeAccountState> state;
    if (slot.isPrimary())
        state = m_shared->claudeAccount();
    else if (const auto found = m_shared->claudeSlotAccounts().find(slot.id); found != m_shared->claudeSlotAccounts().end())
        state = found->second;
    if (state) {
        switch (state->status) {
        case ClaudeAccountState::Status::signedOut:
            return ClaudeAccountProblem{"not signed in", "Sign in with the Claude CLI."};
        case ClaudeAccountState::Status::expired:
            return ClaudeAccountProblem{"sign in again", "The login has expired or lost its subscription."};
        case ClaudeAccountState::Status::failed:
            return ClaudeAccountProblem{"check failed", state->failure};
        case ClaudeAccountState::Status::unknown:
        case ClaudeAccountState::Status::signedIn:
            break;
        }
    }
    if (!claudeSignIn(slot).email)
        return ClaudeAccountProblem{"not signed in", "Sign in with the Claude CLI."};
    return std::nullopt;
}

} // namespace quorl
