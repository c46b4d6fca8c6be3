#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// Whether a gate's tests still run on the commit its run records. Tests run
// in the live checkout, so a moved head or an edit to a tracked file means
// the results prove something other than that commit.
class GateCheckoutState {
public:
    GateCheckoutState(std::filesystem::path checkout, std::string commit);

    // Reads the checkout's head and its tracked changes; git's error is
    // thrown. Once spoiled, the first finding stays.
    QCoro::Task<void> check();
    bool spoiled() const { return !m_warnings.empty(); }
    // What spoiled the run, as warnings for the record.
    const std::vector<std::string> &warnings() const { return m_warnings; }

    // The paths that `git status --porcelain=v1 -z` lists, a rename by its
    // new name, in its order.
    static std::vector<std::string> changedPaths(const std::string &porcelain);

private:
    std::filesystem::path m_checkout;
    std::string m_commit;
    std::vector<std::string> m_warnings;
};

} // namespace quorl
