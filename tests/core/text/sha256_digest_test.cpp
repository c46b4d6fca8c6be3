#include "core/text/sha256_digest.h"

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

// Every character of the trimmed set at either end, and what is kept.
TEST(Sha256Digest, TrimmedDigestIgnoresWhiteSpaceAtTheEndsOnly)
{
    const std::string abc = sha256Hex("abc");
    const std::vector<std::string> trimmedTheSame = {
        "abc", " abc ", "\t\n\v\f\rabc\r\n", "\xC2\xA0" "abc\xE1\x9A\x80", "\xE2\x80\x80" "abc\xE2\x80\x8A",
        "\xE2\x80\xA8\xE2\x80\xA9" "abc\xE2\x80\xAF\xE2\x81\x9F", "\xE3\x80\x80" "abc\xEF\xBB\xBF",
    };
    for (const std::string &text : trimmedTheSame)
        EXPECT_EQ(trimmedSha256Hex(text), abc) << text;
    EXPECT_EQ(trimmedSha256Hex(" \n "), sha256Hex(""));
    EXPECT_EQ(trimmedSha256Hex(" a b "), sha256Hex("a b"));
    // A zero-width space and a next-line character are not in the set.
    EXPECT_NE(trimmedSha256Hex("\xE2\x80\x8B" "abc"), abc);
    EXPECT_NE(trimmedSha256Hex("abc\xC2\x85"), abc);
    // A broken sequence at the end is kept, not read past.
    EXPECT_EQ(trimmedSha256Hex("abc\xE2\x80"), sha256Hex("abc\xE2\x80"));
}

// The streamed digest, whichever way the text is cut into pieces (a cut
// may fall inside a character of the trimmed set), is the digest of the
// whole text.
TEST(Sha256Digest, AStreamedTextSealsAsTheWholeTextDoes)
{
    const std::vector<std::string> texts = {
        "",
        " \t\n ",
        "abc",
        "  head branch diff --git a/x b/x\n+line\n \n",
        "\xE2\x80\xA8" "abc \xE2\x80\xA8\xC2\xA0\xE3\x80\x80\xEF\xBB\xBF",
        "\xEF\xBB\xBF\xE2\x80\x8A" "a \xF0\x9F\x98\x80 b\n\n \xE1\x9A\x80",
        "abc\xE2\x80",
        "\x80\x80\x80\x80 abc\xFF \xC2",
        "a\xE2\x80\x8B \xC2\x85 ",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const std::string whole = trimmedSha256Hex(text);
        for (std::size_t first = 0; first <= text.size(); ++first) {
            for (std::size_t second = first; second <= text.size(); ++second) {
                TrimmedSha256 streamed;
                streamed.append(std::string_view(text).substr(0, first));
                streamed.append(std::string_view(text).substr(first, second - first));
                streamed.append(std::string_view(text).substr(second));
                ASSERT_EQ(streamed.hex(), whole) << "cut at " << first << " and " << second;
            }
        }
        TrimmedSha256 byteByByte;
        for (const char byte : text)
            byteByByte.append(std::string_view(&byte, 1));
        EXPECT_EQ(byteByByte.hex(), whole);
    }
}

} // namespace
} // namespace quorl
