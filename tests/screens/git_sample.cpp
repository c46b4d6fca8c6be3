#include "screens/git_sample.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace quorl::testing {

GitSample::GitSample()
{
    snapshot.root = "/home/ada/shop";
    snapshot.branch = "story/checkout-totals";
    snapshot.head = "4f3c2a1b9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b";
    snapshot.ahead = 2;
    snapshot.categories = {{"patterns", "Patterns", ".quorl/patterns", true},
                           {"principles", "Principles", "docs", true},
                           {"stories", "Stories", "stories", true},
                           {"commands", "Slash commands", ".claude/commands", true},
                           {"claude", "CLAUDE.md", "CLAUDE.md", false},
                           {"settings", "Project settings", ".quorl/project.json", false}};
    snapshot.changes = {{".quorl/patterns/checkout-totals.md", " M", std::nullopt},
                        {".quorl/patterns/money-rounding.md", "??", std::nullopt},
                        {"CLAUDE.md", "M ", std::nullopt},
                        {"docs/prices-are-integers.md", "A ", std::nullopt},
                        {"src/cart/totals.ts", "MM", std::nullopt},
                        {"src/features/checkout/totals/rounding/strategies/banker-rounding-with-half-even-ties.ts",
                         "??", std::nullopt},
                        {"src/cart/totals.test.ts", "UU", std::nullopt}};
    snapshot.ignored = {"stories"};
    history = {
        {"4f3c2a1b9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b", "Ada Lovelace", "2026-01-14T09:30:00+00:00",
         "HEAD -> story/checkout-totals", "9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b", "Round totals once, at the end",
         "Rounding each line drifted by a penny on large carts."},
        {"9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b", "Ada Lovelace", "2026-01-13T16:05:00+00:00", "",
         "1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c", "Add the checkout totals pattern", ""},
        {"1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c", "Grace Hopper", "2026-01-12T11:42:00+00:00", "origin/main, main",
         "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c 5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e8f7a6b",
         "Merge the price list import", ""},
    };
    files = {{"src/cart/totals.ts", std::nullopt, 14, 6},
             {"src/cart/round.ts", "src/cart/rounding.ts", 2, 2},
             {"assets/receipt.png", std::nullopt, std::nullopt, std::nullopt}};
}

WorkspaceGitModel::Operations GitSample::operations(std::function<QCoro::Task<std::string>()> commit) const
{
    WorkspaceGitModel::Operations operations;
    operations.snapshot = [snapshot = snapshot](std::filesystem::path) -> QCoro::Task<WorkspaceGit::Snapshot> {
        co_return WorkspaceGit::Snapshot(snapshot);
    };
    operations.history = [history = history](std::filesystem::path, std::int64_t skip,
                                             std::int64_t) -> QCoro::Task<std::vector<WorkspaceGit::Commit>> {
        co_return skip == 0 ? std::vector<WorkspaceGit::Commit>(history) : std::vector<WorkspaceGit::Commit>();
    };
    operations.prepare = [](std::filesystem::path, std::set<std::string> selected,
                            std::string message) -> QCoro::Task<WorkspaceGit::Review> {
        co_return WorkspaceGit::Review{"sample-review", "/home/ada/shop", {selected.begin(), selected.end()}, message,
                                       std::string(64, 'a')};
    };
    operations.commit = [commit](WorkspaceGit::Review, std::filesystem::path,
                                 std::set<std::string>) -> QCoro::Task<std::string> {
        if (commit)
            co_return co_await commit();
        co_return std::string("0123456789abcdef0123456789abcdef01234567");
    };
    operations.initialize = [](std::filesystem::path) -> QCoro::Task<void> { co_return; };
    operations.files = [files = files](std::filesystem::path,
                                       WorkspaceGit::Commit) -> QCoro::Task<std::vector<WorkspaceGit::CommitFile>> {
        co_return std::vector<WorkspaceGit::CommitFile>(files);
    };
    operations.diff = [](std::filesystem::path, std::string, std::string) -> QCoro::Task<std::string> {
        co_return std::string("@@ -1,3 +1,3 @@\n-const total = lines.map(round).sum();\n+const total = round(lines.sum());\n");
    };
    return operations;
}

std::function<QCoro::Task<std::string>()> GitGate::commitAfter(GitGate &gate)
{
    QPointer<GitGate> watched = &gate;
    return [watched]() -> QCoro::Task<std::string> {
        while (watched && !watched->isOpen())
            co_await qCoro(watched.data(), &GitGate::opened);
        co_return std::string("0123456789abcdef0123456789abcdef01234567");
    };
}

} // namespace quorl::testing
