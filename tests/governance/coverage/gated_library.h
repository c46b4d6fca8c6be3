#pragma once

#include "core/quorl_error.h"
#include "governance/governance_library.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include <deque>

namespace quorl::testing {

// Holds one classification until the test opens it, so the order in which
// overlapping scans finish, and what a page shows meanwhile, is the test's.
class CoverageGate final : public QObject {
    Q_OBJECT
public:
    bool failing = false;
    bool isOpen = false;
    void open()
    {
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A library whose matcher matches every file to every group, each call
// waiting for the next of its gates.
class GatedLibrary final : public GovernanceLibrary {
public:
    std::deque<CoverageGate *> gates;

    QCoro::Task<GovernanceListing> list(std::filesystem::path, GovernanceKind) override
    {
        co_return GovernanceListing{};
    }
    QCoro::Task<GovernanceCovering> covering(std::filesystem::path, std::vector<std::string>,
                                            std::vector<std::vector<std::string>>) override
    {
        co_return {};
    }
    QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(std::vector<std::string> files,
                                                                 std::vector<std::vector<std::string>> groups) override
    {
        CoverageGate *gate = gates.front();
        gates.pop_front();
        if (!gate->isOpen)
            co_await qCoro(gate, &CoverageGate::opened);
        if (gate->failing)
            throw QuorlError("Matcher answered for a different set of files or groups.");
        std::vector<std::vector<std::int64_t>> reply(groups.size());
        for (auto &group : reply)
            for (std::size_t index = 0; index < files.size(); ++index)
                group.push_back(std::int64_t(index));
        co_return reply;
    }
};

} // namespace quorl::testing
