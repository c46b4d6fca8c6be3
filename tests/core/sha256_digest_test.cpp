#include "core/sha256_digest.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct DigestCase {
    std::string bytes;
    std::string digest;
};

// The published test vectors, and texts whose bytes differ only where a
// normalising or trimming digest would hide the difference.
TEST(Sha256Digest, GivesThePublishedDigestsOfTheBytesAsTheyAre)
{
    const std::vector<DigestCase> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const DigestCase &c : cases)
        EXPECT_EQ(sha256Hex(c.bytes), c.digest) << c.bytes;

    EXPECT_NE(sha256Hex("abc"), sha256Hex("abc\n"));
    EXPECT_NE(sha256Hex(" abc"), sha256Hex("abc"));
    // "é" precomposed and as "e" with a combining accent.
    EXPECT_NE(sha256Hex("\xC3\xA9"), sha256Hex("e\xCC\x81"));
}

} // namespace
} // namespace quorl
