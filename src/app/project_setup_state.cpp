#include "app/project_setup_state.h"

namespace quorl {

std::string ProjectSetupState::recordText() const
{
    if (findings.empty())
        return "## Setup\n\nEvery part of the project's setup is set.";
    std::string text = "## Setup still to do\n\n";
    for (std::size_t index = 0; index < findings.size(); ++index) {
        const Finding &finding = findings[index];
        const std::string part = finding.part ? std::string(rawValue(*finding.part)) : std::string();
        if (index > 0)
            text += '\n';
        text += "- **" + finding.what + "** (`" + part + "`): " + finding.why + " · set in " + finding.where;
    }
    return text;
}

} // namespace quorl
