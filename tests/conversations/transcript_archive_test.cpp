#include "conversations/transcript_archive.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(TranscriptArchive, ReadsEachMarkForm)
{
    struct Case {
        std::string text;
        std::optional<TranscriptArchive> archive;
    };
    const std::vector<Case> cases{
        {"[Quorl pruned image (12.5 KB, ~3,400 tok) \u2014 Read /tmp/a/i.png to restore] rest",
         TranscriptArchive{"image", "/tmp/a/i.png", 12800, 3400}},
        {"[Quorl pruned thinking trace \u2014 recoverable at /tmp/t.txt (1.5 KB, ~10 tokens)",
         TranscriptArchive{"thinking trace", "/tmp/t.txt", 1536, 10}},
        {"[Quorl pruned tool_result payload (2 pieces, 0.0004 KB, ~5 tok)\n  \u00B7 p1 /tmp/arch/p1.json\n  \u00B7 p2 /x/p2",
         TranscriptArchive{"tool_result", "/tmp/arch", 0, 5}},
        {"[Quorl pruned tool_result payload (1 piece, 1 KB, ~5 tok)", TranscriptArchive{"tool_result", "", 1024, 5}},
        {"[Quorl pruned tool_result payload \u2014 3 archived pieces (4 KB, ~9 tokens saved)\n  \u00B7 a /d/a.json (1 KB)",
         TranscriptArchive{"tool_result", "/d", 4096, 9}},
        {"[Quorl pruned image (1.2.3 KB, ~3 tok) \u2014 Read /a to restore]", std::nullopt},
        {"[Quorl pruned image (1 KB, ~,, tok) \u2014 Read /a to restore]", std::nullopt},
        {"[Quorl pruned image (1 KB, ~99999999999999999999 tok) \u2014 Read /a to restore]", std::nullopt},
        {" [Quorl pruned image (1 KB, ~3 tok) \u2014 Read /a to restore]", std::nullopt},
        {"ordinary text", std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(TranscriptArchive::parse(test.text), test.archive) << test.text;
}

} // namespace
} // namespace quorl
