#include "shell/settings/support_snapshot.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/workspace_section.h"

#ifndef QUORL_BUILD_NUMBER
#define QUORL_BUILD_NUMBER ""
#endif

namespace quorl {

namespace {

std::string snapshotOrDevelopment(const char *value)
{
    return value && *value ? std::string(value) : std::string("development");
}

} // namespace

std::string BuildIdentity::version()
{
    return snapshotOrDevelopment(QUORL_VERSION);
}

std::string BuildIdentity::build()
{
    return snapshotOrDevelopment(QUORL_BUILD_NUMBER);
}

std::string supportSnapshot(const AppModel &model, const std::string &updates)
{
    std::size_t conversations = 0;
    std::size_t busy = 0;
    std::size_t tasks = 0;
    for (const auto &runtime : model.shared().conversations()) {
        if (!runtime)
            continue;
        ++conversations;
        if (runtime->busy())
            ++busy;
        tasks += runtime->claudeActivity().tasks.size();
    }
    std::string text;
    const auto line = [&text](const std::string &value) { text += value + "\n"; };
    line("Quorl");
    line("Version: " + BuildIdentity::version());
    line("Build: " + BuildIdentity::build());
    line("Native conversations: " + std::to_string(conversations));
    line("Foreground work: " + std::to_string(busy));
    line("Owned background tasks: " + std::to_string(tasks));
    line("Section: " + std::string(title(model.section())));
    line("Claude authentication: subscription only");
    line("Updates: " + updates);
    return text;
}

} // namespace quorl
