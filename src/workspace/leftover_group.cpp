#include "workspace/leftover_group.h"

#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/processes/process_group.h"
#include "workspace/service_liveness.h"

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char *fileName = "process.json";

std::int64_t milliseconds(Date date)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

} // namespace

std::optional<LeftoverGroup> LeftoverGroup::of(pid_t leader)
{
    const std::optional<Date> started = ServiceLiveness::startTime(leader);
    if (!started)
        return std::nullopt;
    return LeftoverGroup{leader, *started};
}

void LeftoverGroup::write(const fs::path &folder) const
{
    const JSONValue object = JSONValue::makeObject(
        {{"processGroup", static_cast<double>(group)}, {"startedAt", static_cast<double>(milliseconds(startedAt))}});
    writeFileAtomically(folder / fileName, object.formatted() + "\n");
}

std::optional<LeftoverGroup> LeftoverGroup::read(const fs::path &folder)
{
    try {
        const JSONValue decoded = JSONValue::decode(readWholeFile(folder / fileName));
        const auto group = decoded["processGroup"].number();
        const auto started = decoded["startedAt"].number();
        if (!group || !started || *group <= 1)
            return std::nullopt;
        return LeftoverGroup{static_cast<pid_t>(*group),
                             Date(std::chrono::milliseconds(static_cast<std::int64_t>(*started)))};
    } catch (...) {
        return std::nullopt;
    }
}

bool LeftoverGroup::running() const
{
    if (group <= 1 || group == getpgrp())
        return false;
    if (ServiceLiveness::alive(group))
        return ServiceLiveness::startTime(group) == startedAt;
    const std::set<pid_t> members = livingGroupMembers(group);
    if (members.empty())
        return false;
    for (const pid_t member : members) {
        const auto started = ServiceLiveness::startTime(member);
        if (!started || *started < startedAt)
            return false;
    }
    return true;
}

bool LeftoverGroup::end(double grace) const
{
    if (!running())
        return false;
    ::kill(-group, SIGTERM);
    const auto until = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(grace));
    while (std::chrono::steady_clock::now() < until && !livingGroupMembers(group).empty())
        std::this_thread::sleep_for(50ms);
    if (!livingGroupMembers(group).empty())
        ::kill(-group, SIGKILL);
    return true;
}

} // namespace quorl
