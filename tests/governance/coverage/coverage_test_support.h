#pragma once

#include "governance/governance_item.h"
#include "governance/governance_matcher.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern "C" char **environ;

namespace quorl::testing {

// The real matcher script of the source checkout, run with this process's
// environment so the installed node is found.
inline GovernanceMatcherSetup coverageMatcherSetup()
{
    GovernanceMatcherSetup setup;
    setup.developmentResources = std::filesystem::path(testSourcePath("../resources"));
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            setup.environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return setup;
}

inline GovernanceItem coverageItem(GovernanceKind kind, const std::filesystem::path &url,
                                   std::vector<std::string> globs, std::string name = {})
{
    GovernanceItem item;
    item.kind = kind;
    item.url = url;
    item.globs = std::move(globs);
    item.name = name.empty() ? url.stem().string() : std::move(name);
    return item;
}

// Git for a set-up step that is expected to fail, such as a conflicting merge.
inline int gitAllowingFailure(const std::filesystem::path &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("/usr/bin/git"),
                  QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Quorl Test"), QStringLiteral("-c"),
                              QStringLiteral("user.email=test@quorl.invalid")}
                      + arguments);
    process.waitForFinished(60'000);
    return process.exitCode();
}

} // namespace quorl::testing
