#include "lifecycle/engine/environments/environment_brief.h"

#include "record/setup/environment.h"

#include <vector>

namespace quorl {

std::string environmentBrief(const Environment &environment, const std::optional<WorkspaceProcess::Run> &setup,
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

} // namespace quorl
