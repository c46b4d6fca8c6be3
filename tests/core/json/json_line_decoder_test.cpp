#include "core/json/json_line_decoder.h"
#include "core/quorl_error.h"

#include <random>

#include <gtest/gtest.h>

namespace quorl {
namespace {

constexpr std::size_t limit = 134217728;

std::string jsonStringOfLength(std::size_t length)
{
    std::string line(length, 'x');
    line.front() = '"';
    line.back() = '"';
    return line;
}

void expectTooLong(JSONLineDecoder &decoder, std::string_view chunk)
{
    try {
        decoder.append(chunk);
        FAIL() << "accepted an over-long line";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Provider message exceeds 128 MB.");
    }
}

TEST(JSONLineDecoder, SplitsChunksIntoLines)
{
    JSONLineDecoder decoder;
    const auto two = decoder.append("{\"a\":1}\n[2]\n");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], JSONValue::decode(R"({"a":1})"));
    EXPECT_EQ(two[1], JSONValue::decode("[2]"));

    EXPECT_TRUE(decoder.append("{\"me").empty());
    EXPECT_TRUE(decoder.append("thod\":").empty());
    const auto one = decoder.append("\"x\"}\n");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["method"].string(), "x");
}

TEST(JSONLineDecoder, SkipsEmptyLinesButNotBlankOnes)
{
    JSONLineDecoder decoder;
    EXPECT_TRUE(decoder.append("\n").empty());
    EXPECT_EQ(decoder.append("1\n\n\n2\n").size(), 2u);
    const auto crlf = decoder.append("{\"a\":true}\r\n");
    ASSERT_EQ(crlf.size(), 1u);
    EXPECT_TRUE(crlf[0]["a"].boolean());
    EXPECT_THROW(JSONLineDecoder().append(" \n"), JSONError);
}

TEST(JSONLineDecoder, KeepsTheTailForTheNextLine)
{
    JSONLineDecoder decoder;
    const auto values = decoder.append("7\n{\"x\":");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].integer(), 7);
    EXPECT_EQ(decoder.bufferedBytes(), 5u);
    const auto rest = decoder.append("3}\n");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]["x"].integer(), 3);
    EXPECT_EQ(decoder.bufferedBytes(), 0u);
}

TEST(JSONLineDecoder, AFailingLineReturnsNoneOfTheChunksValues)
{
    JSONLineDecoder decoder;
    EXPECT_THROW(decoder.append("1\n{oops\n2\n"), JSONError);
}

TEST(JSONLineDecoder, AcceptsALineOfExactlyTheLimit)
{
    JSONLineDecoder decoder;
    std::string line = jsonStringOfLength(limit);
    line.push_back('\n');
    const auto values = decoder.append(line);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].string()->size(), limit - 2);
}

TEST(JSONLineDecoder, RefusesALineOneByteOverTheLimit)
{
    JSONLineDecoder decoder;
    std::string line = jsonStringOfLength(limit + 1);
    line.push_back('\n');
    expectTooLong(decoder, line);
}

TEST(JSONLineDecoder, RefusesAnUnterminatedTailOverTheLimitAtOnce)
{
    JSONLineDecoder exact;
    EXPECT_TRUE(exact.append(std::string(limit, 'x')).empty());

    JSONLineDecoder over;
    EXPECT_TRUE(over.append(std::string(limit, 'x')).empty());
    expectTooLong(over, "x");
}

TEST(JSONLineDecoder, RefusesALongLineArrivingInManyChunks)
{
    JSONLineDecoder decoder;
    const std::string chunk(64 * 1024, 'x');
    std::size_t sent = 0;
    try {
        while (sent <= limit) {
            decoder.append(chunk);
            sent += chunk.size();
        }
        FAIL() << "accepted an over-long tail";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Provider message exceeds 128 MB.");
        EXPECT_GT(sent + chunk.size(), limit);
    }
}

TEST(JSONLineDecoder, CountsEveryValueOfALineAgainstTheValueLimit)
{
    // Each line is one value too many for a limit of six; the same line is
    // taken under a limit of seven.
    const struct {
        const char *line;
        const char *shape;
    } cases[] = {
        {"[0,0,0,0,0,0]\n", "scalars in an array"},
        {"[[],[],[],[],[],[]]\n", "empty arrays"},
        {"[{},{},{},{},{},{}]\n", "empty objects"},
        {"{\"a\":1,\"b\":2,\"c\":{\"d\":[null,true]}}\n", "members at any depth"},
        {"{\"k\":0,\"k\":0,\"k\":0,\"k\":0,\"k\":0,\"k\":0}\n", "members that replace each other"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.shape);
        EXPECT_EQ(JSONLineDecoder(7).append(each.line).size(), 1u);
        try {
            JSONLineDecoder(6).append(each.line);
            ADD_FAILURE() << "accepted a line of too many values";
        } catch (const JSONError &error) {
            EXPECT_STREQ(error.what(), "JSON text holds more than 6 values.");
        }
    }
    JSONLineDecoder decoder(2);
    EXPECT_EQ(decoder.append("[1]\n[2]\n[3]\n").size(), 3u) << "the limit is per line";
}

TEST(JSONLineDecoder, AnyChunkingGivesTheSameValues)
{
    std::string stream;
    std::mt19937 random(20261216);
    for (int i = 0; i < 300; ++i) {
        const int shape = int(random() % 4);
        if (shape == 0)
            stream += "{\"id\":" + std::to_string(i) + ",\"method\":\"m\"}\n";
        else if (shape == 1)
            stream += "[" + std::to_string(i) + ",\"" + std::string(random() % 5000, 'y') + "\"]\r\n";
        else if (shape == 2)
            stream += "\"caf\u00e9 " + std::to_string(i) + "\"\n\n";
        else
            stream += std::to_string(i) + ".5\n";
    }
    const std::vector<JSONValue> whole = JSONLineDecoder().append(stream);
    ASSERT_EQ(whole.size(), 300u);

    for (int round = 0; round < 50; ++round) {
        JSONLineDecoder decoder;
        std::vector<JSONValue> pieces;
        std::size_t at = 0;
        while (at < stream.size()) {
            const std::size_t size = std::min<std::size_t>(stream.size() - at, 1 + random() % (round % 2 ? 7 : 9000));
            for (JSONValue &value : decoder.append(std::string_view(stream).substr(at, size)))
                pieces.push_back(std::move(value));
            at += size;
        }
        ASSERT_EQ(pieces, whole) << "round " << round;
        EXPECT_EQ(decoder.bufferedBytes(), 0u);
    }
}

TEST(LineFramer, SearchesEachByteOnce)
{
    // A 100 MiB line in 64 KiB chunks: rescanning from the start each time
    // would take minutes; a linear framer finishes at once.
    LineFramer framer;
    const std::string chunk(64 * 1024, 'z');
    for (int i = 0; i < 1600; ++i)
        ASSERT_TRUE(framer.append(chunk).empty());
    const auto &lines = framer.append("\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 1600u * 64 * 1024);
    // A framer that rescanned the unfinished line would have searched it
    // about 800 times over.
    EXPECT_EQ(framer.searchedBytes(), 1600u * 64 * 1024 + 1);

    LineFramer mixed;
    std::size_t received = 0;
    for (std::string_view chunk : {"ab", "c\nde", "\n\nf", "g", "h\n", "tail"}) {
        mixed.append(chunk);
        received += chunk.size();
        EXPECT_EQ(mixed.searchedBytes(), received) << chunk;
    }
}

// The room a 50 MB message took goes back once the next chunk comes: the
// framer of an agent's connection lives as long as the agent, and would
// hold the largest message it ever read.
TEST(LineFramer, GivesBackTheRoomOfALongLineOnceHandedOut)
{
    LineFramer framer;
    const std::string chunk(64 * 1024, 'z');
    for (int i = 0; i < 800; ++i)
        framer.append(chunk);
    ASSERT_EQ(framer.append("\n").size(), 1u);
    EXPECT_GE(framer.heldBytes(), 800u * 64 * 1024);
    const auto &lines = framer.append("{}\nnext");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "{}");
    EXPECT_LT(framer.heldBytes(), LineFramer::keptRoom);
    EXPECT_EQ(framer.append("\n").front(), "next");
}

} // namespace
} // namespace quorl
