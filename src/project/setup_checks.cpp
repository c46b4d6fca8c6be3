#include "project/setup_checks.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "project/project_queue_settings.h"
#include "project/project_readme.h"
#include "record/operations/setup_finding_operations.h"
#include "record/project_store.h"
#include "record/releases/deployment.h"
#include "record/releases/release_queries.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"

#include <algorithm>
#include <cctype>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The settings file is a project file like the README, so it is read away
// from the main thread too.
QCoro::Task<ProjectQueueSettings> loadSettings(fs::path project)
{
    auto settings = std::make_shared<ProjectQueueSettings>();
    std::function<void()> loading = [project, settings] { *settings = ProjectQueueSettings::load(project); };
    QCoro::Task<void> load = runInBackground(std::move(loading));
    co_await std::move(load);
    co_return *settings;
}

QCoro::Task<std::optional<std::string>> readmeGap(fs::path project)
{
    auto reading = ProjectReadme::readBeginning(project);
    const std::optional<std::string> text = co_await std::move(reading);
    if (!text)
        co_return "README.md is missing";
    if (!ProjectReadme::hasProse(*text))
        co_return "README.md says nothing beyond its title";
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> patternsGap(SetupChecks::Context context)
{
    if (!context.readableDocuments)
        throw QuorlError("The project's patterns and principles could not be counted, so that part of its setup "
                         "was not checked.");
    auto counting = context.readableDocuments();
    if (co_await std::move(counting) > 0)
        co_return std::nullopt;
    if (!context.registryPatterns || *context.registryPatterns < 1)
        co_return "None";
    co_return "None · " + std::to_string(*context.registryPatterns) + " in your registry";
}

template<typename T>
QCoro::Task<std::optional<std::string>> noneWithoutRows(std::shared_ptr<ProjectStore> store)
{
    auto listing = store->perform([](StoreSession &session) { return !session.list<T>().empty(); });
    if (co_await std::move(listing))
        co_return std::nullopt;
    co_return "None";
}

QCoro::Task<std::optional<std::string>> testsGap(std::shared_ptr<ProjectStore> store)
{
    auto listing = store->perform([](StoreSession &session) { return session.list<ProjectTest>(); });
    const std::vector<ProjectTest> tests = co_await std::move(listing);
    const auto approved = std::count_if(tests.begin(), tests.end(),
                                        [](const ProjectTest &test) { return test.status == TestStatus::approved; });
    const auto discovered = std::count_if(
        tests.begin(), tests.end(), [](const ProjectTest &test) { return test.status == TestStatus::discovered; });
    if (approved == 0) {
        if (discovered > 0)
            co_return std::to_string(discovered) + " discovered, 0 approved · no release gate";
        co_return "None";
    }
    auto reading = store->perform([](StoreSession &session) { return deployments(session); });
    const std::vector<Deployment> places = co_await std::move(reading);
    std::vector<std::string> issues;
    const auto unsmoked = std::find_if(places.begin(), places.end(),
                                       [](const Deployment &place) { return !place.smokeCommand; });
    if (unsmoked != places.end())
        issues.push_back("\u2018" + unsmoked->name + "\u2019 has no smoke command");
    const auto development = std::find_if(places.begin(), places.end(), [](const Deployment &place) {
        return QString::fromStdString(place.name).toLower() == QLatin1String("development");
    });
    if (development != places.end())
        issues.push_back("\u2018" + development->name + "\u2019 is likely a surface, not a deployment");
    if (issues.empty())
        co_return std::nullopt;
    co_return joinedText(issues, " \u00b7 ");
}

QCoro::Task<std::optional<std::string>> environmentsGap(SetupChecks::Context context)
{
    auto loading = loadSettings(context.project);
    const ProjectQueueSettings settings = co_await std::move(loading);
    std::vector<std::string> issues;
    if (!settings.worktreeDirectory)
        issues.push_back("worktree directory missing");
    if (!settings.setupCommand)
        issues.push_back("setup command missing");
    std::optional<Date> proven;
    if (context.isolationProven) {
        auto proof = context.isolationProven();
        proven = co_await std::move(proof);
    }
    if (!proven)
        issues.push_back("isolation not proven");
    if (issues.empty())
        co_return std::nullopt;
    // Every issue starts in lower case, so only the first letter changes.
    issues.front().front() = static_cast<char>(std::toupper(static_cast<unsigned char>(issues.front().front())));
    co_return joinedText(issues, " \u00b7 ");
}

QCoro::Task<std::optional<std::string>> scansGap()
{
    co_return "Not set · where errors and logs come from";
}

QCoro::Task<std::optional<std::string>> queueGap(fs::path project)
{
    auto loading = loadSettings(project);
    const ProjectQueueSettings settings = co_await std::move(loading);
    if (settings.tonightAt)
        co_return std::nullopt;
    co_return "Tonight's time not set";
}

// Each part's check as a task of its own, so that no temporary lives
// across a suspension.
QCoro::Task<std::optional<std::string>> checking(SetupPart part, std::shared_ptr<ProjectStore> store,
                                                 SetupChecks::Context context)
{
    switch (part) {
    case SetupPart::readme:
        return readmeGap(context.project);
    case SetupPart::patterns:
        return patternsGap(std::move(context));
    case SetupPart::scopes:
        return noneWithoutRows<Scope>(std::move(store));
    case SetupPart::tests:
        return testsGap(std::move(store));
    case SetupPart::surfaces:
        return noneWithoutRows<Surface>(std::move(store));
    case SetupPart::environments:
        return environmentsGap(std::move(context));
    case SetupPart::scans:
        return scansGap();
    case SetupPart::queue:
        return queueGap(context.project);
    }
    return scansGap();
}

} // namespace

bool SetupChecks::checkedOnEveryRun(SetupPart part)
{
    return part != SetupPart::scans && part != SetupPart::queue;
}

bool SetupChecks::canCheck(SetupPart part, const Context &context)
{
    return part != SetupPart::patterns || bool(context.readableDocuments);
}

QCoro::Task<std::optional<std::string>> SetupChecks::gap(SetupPart part, std::shared_ptr<ProjectStore> store,
                                                         Context context)
{
    auto check = checking(part, std::move(store), std::move(context));
    co_return co_await std::move(check);
}

QCoro::Task<std::vector<SetupChecks::Gap>> SetupChecks::gaps(SetupPart part, std::shared_ptr<ProjectStore> store,
                                                             Context context)
{
    auto checking = gap(part, std::move(store), std::move(context));
    const std::optional<std::string> why = co_await std::move(checking);
    if (!why)
        co_return std::vector<Gap>{};
    co_return std::vector<Gap>{Gap{std::string(title(part)), *why}};
}

QCoro::Task<std::vector<Finding>> SetupChecks::run(std::shared_ptr<ProjectStore> store, Context context,
                                                   std::set<SetupPart> requested)
{
    auto cleaning = store->perform([](StoreSession &session) { return removeStaleSetupRows(session); });
    co_await std::move(cleaning);
    auto reading = store->perform([](StoreSession &session) { return setupFindings(session); });
    const std::vector<Finding> unsettled = co_await std::move(reading);
    std::set<SetupPart> withFindings;
    for (const Finding &finding : unsettled)
        if (finding.part)
            withFindings.insert(*finding.part);
    const std::vector<SetupPart> parts = allCases<SetupPart>();
    for (const SetupPart part : parts) {
        if (!checkedOnEveryRun(part) && !requested.contains(part) && !withFindings.contains(part))
            continue;
        if (!canCheck(part, context))
            continue;
        auto checked = gaps(part, store, context);
        const std::vector<Gap> found = co_await std::move(checked);
        for (const Gap &missing : found) {
            auto noting = store->perform([part, missing](StoreSession &session) {
                return noteSetupGap(session, part, missing.what, missing.why, std::nullopt);
            });
            co_await std::move(noting);
        }
        auto listing = store->perform([part](StoreSession &session) { return setupFindings(session, part); });
        const std::vector<Finding> ofPart = co_await std::move(listing);
        for (const Finding &finding : ofPart) {
            if (std::any_of(found.begin(), found.end(), [&](const Gap &missing) { return missing.what == finding.what; }))
                continue;
            auto closing = store->perform(
                [part, what = finding.what](StoreSession &session) { return setupDone(session, part, what); });
            co_await std::move(closing);
        }
    }
    auto final = store->perform([](StoreSession &session) { return setupFindings(session); });
    co_return co_await std::move(final);
}

} // namespace quorl
