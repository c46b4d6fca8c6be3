#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

// Cases run by the leak check's test as a real test binary: the one named
// by QUORL_LOSE_A_BLOCK_IN loses a block of memory, the others keep theirs.
namespace {

// Out of line, so that no copy of the block's address is left in the frame
// of the case that lost it.
[[gnu::noinline]] void loseABlockIf(const char *caseName)
{
    const char *named = std::getenv("QUORL_LOSE_A_BLOCK_IN");
    if (!named || std::string_view(named) != caseName)
        return;
    void *block = std::malloc(4096);
    std::fprintf(stdout, "Lost a block at %p.\n", block);
    block = nullptr;
}

TEST(LeakingCases, First)
{
    loseABlockIf("First");
    SUCCEED();
}

TEST(LeakingCases, Second)
{
    loseABlockIf("Second");
    SUCCEED();
}

TEST(LeakingCases, Third)
{
    loseABlockIf("Third");
    SUCCEED();
}

} // namespace
