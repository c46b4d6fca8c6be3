#include "core/files/capped_read.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct BeginningCase {
    const char *name;
    std::string content;
    std::int64_t limit;
    QByteArray bytes;
    std::int64_t leftOut;
};

TEST(CappedRead, AKeptBeginningEndsAtItsLastWholeLineOrCharacter)
{
    const std::vector<BeginningCase> cases = {
        {"a file within the limit is read whole", "one\ntwo", 8, "one\ntwo", 0},
        {"exactly the limit is read whole", "one\ntwo\n", 8, "one\ntwo\n", 0},
        {"over the limit ends after the last whole line", "one\ntwo\nthree\n", 10, "one\ntwo\n", 6},
        {"a cut without a line end keeps what was read", "abcdef", 4, "abcd", 2},
        {"a character cut in two is left out with the rest", "ab\xc3\xa9z", 3, "ab", 3},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "notes.txt";
    for (const BeginningCase &c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        const CappedRead part = CappedRead::read(file, 0, c.limit, CappedPart::beginning);
        EXPECT_EQ(part.bytes, c.bytes) << c.name;
        EXPECT_EQ(part.start, 0) << c.name;
        EXPECT_EQ(part.leftOut, c.leftOut) << c.name;
    }
}

TEST(CappedRead, AKeptEndCountsTheWholeBeginningAsLeftOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "run.log";
    std::ofstream(file, std::ios::binary) << "one\ntwo\nsix\n";
    const CappedRead cut = CappedRead::read(file, 4, 5, CappedPart::end);
    EXPECT_EQ(cut.bytes, "six\n");
    EXPECT_EQ(cut.leftOut, 8);
    EXPECT_EQ(CappedRead::read(file, 4, 100, CappedPart::end).leftOut, 0);
}

TEST(CappedRead, TheLeftOutSentenceGivesTheSizeOrIsEmpty)
{
    const QString sentence = QStringLiteral("The rest (%1) is left out.");
    EXPECT_EQ(CappedRead::leftOutLine(sentence, 0), QString());
    EXPECT_EQ(CappedRead::leftOutLine(sentence, 1'500'000), QStringLiteral("The rest (1.5 MB) is left out."));
}

} // namespace
} // namespace quorl
