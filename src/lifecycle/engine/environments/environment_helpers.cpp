#include "lifecycle/engine/lifecycle_engine.h"

#include "record/setup/environment.h"
#include "workspace/workspace_worktrees.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace quorl {

std::string LifecycleEngine::environmentBrief(const Environment &environment,
                                              const std::optional<WorkspaceProcess::Run> &setup,
                                              const std::string &base)
{
    std::string brief = "- index " + std::to_string(environment.index)
                        + ": derive ports, stack, simulator and env file from QUORL_ENV_INDEX; never borrow another "
                          "environment\n- folder: "
                        + environment.path;
    std::vector<std::string> owned;
    if (environment.ports)
        owned.push_back("ports " + *environment.ports);
    if (environment.stack)
        owned.push_back("stack " + *environment.stack);
    if (environment.simulator)
        owned.push_back("simulator " + *environment.simulator);
    if (!owned.empty()) {
        brief += "\n- ";
        for (std::size_t index = 0; index < owned.size(); ++index)
            brief += (index ? ", " : "") + owned[index];
    }
    brief += "\n- branch " + environment.branch.value_or("none") + ", from " + base + "; merge into " + base
             + " with merge when the story gate is green\n";
    const std::string log = environment.setupLogPath.value_or("");
    if (!setup)
        brief += "- the project declares no setup command";
    else if (setup->failed())
        brief += "- setup FAILED (" + setup->failure() + "); log at " + log
                 + ". Report it as a project setup bug; do not borrow another environment.";
    else
        brief += "- setup ran in " + std::to_string(static_cast<long long>(setup->duration)) + " s; log at " + log;
    return brief;
}

std::string LifecycleEngine::slug(std::string_view title, const QUuid &id)
{
    const QString lowered = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).toLower();
    std::string result;
    for (const char32_t scalar : lowered.toUcs4()) {
        const bool plain = (scalar >= U'a' && scalar <= U'z') || (scalar >= U'0' && scalar <= U'9');
        if (plain)
            result += static_cast<char>(scalar);
        else if (!result.empty() && result.back() != '-')
            result += '-';
        if (result.size() >= 40)
            break;
    }
    while (!result.empty() && result.back() == '-')
        result.pop_back();
    if (result.empty())
        result = "work";
    return result + "-" + id.toString(QUuid::WithoutBraces).toLower().left(6).toStdString();
}

QCoro::Task<std::int64_t> LifecycleEngine::measuredKB(std::filesystem::path folder, CancellationToken cancel)
{
    try {
        auto measuring = WorkspaceWorktrees::diskUse(folder, 300, cancel);
        const WorkspaceWorktrees::DiskUse use = co_await std::move(measuring);
        co_return use.bytes / 1024;
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        // Only a display reads the number; an unmeasurable folder shows 0.
        co_return 0;
    }
}

// The floor in KB overflows for a floor of 2^43 GB or more, so whole GB of
// free space are compared instead: a floor in whole GB is met exactly when
// the free space's whole GB reach it.
bool LifecycleEngine::belowDiskFloor(std::optional<std::int64_t> floorGB, std::optional<std::int64_t> freeKB)
{
    constexpr std::int64_t kilobytesPerGB = 1'048'576;
    if (!floorGB || !freeKB)
        return false;
    return *floorGB > std::max<std::int64_t>(*freeKB, 0) / kilobytesPerGB;
}

std::optional<std::string> LifecycleEngine::diskFloorShortfall(std::optional<std::int64_t> floorGB,
                                                               std::optional<std::int64_t> freeKB)
{
    constexpr std::int64_t kilobytesPerGB = 1'048'576;
    if (!belowDiskFloor(floorGB, freeKB))
        return std::nullopt;
    const double freeGB = static_cast<double>(*freeKB) / kilobytesPerGB;
    const double floor = static_cast<double>(*floorGB);
    char text[512];
    std::snprintf(text, sizeof text,
                  "the disk has %.2f GB free, below this project\u2019s floor of %.2f GB. To proceed, free at least "
                  "%.2f GB (close an accepted story\u2019s environment from Environments), or lower the floor in "
                  "Project settings (quorl.diskFloorGB in .quorl/project.json).",
                  freeGB, floor, floor - freeGB);
    return std::string(text);
}

} // namespace quorl
