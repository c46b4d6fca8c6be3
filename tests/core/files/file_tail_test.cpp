#include "core/files/file_tail.h"
#include "core/quorl_error.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct TailCase {
    const char *name;
    std::string content;
    std::int64_t from;
    std::int64_t limit;
    QByteArray bytes;
    std::int64_t start;
    bool shrank;
    bool cut;
};

TEST(FileTail, ReadsWhatFollowsOrTheEndFromItsFirstWholeLine)
{
    const std::vector<TailCase> cases = {
        {"everything after the place", "one\ntwo\nthree\n", 4, 100, "two\nthree\n", 4, false, false},
        {"nothing new", "one\n", 4, 100, "", 4, false, false},
        {"exactly the limit follows", "one\ntwo\n", 0, 8, "one\ntwo\n", 0, false, false},
        {"one byte over the limit starts at the next line", "one\ntwo\nsix\n", 0, 11, "two\nsix\n", 4, false, true},
        {"a cut without a later line end gives nothing", "one\nlongline", 0, 6, "", 12, false, true},
        {"a shorter file is read from its start", "new\n", 40, 100, "new\n", 0, true, false},
        {"a shorter file past the limit is cut too", "aa\nbb\ncc\n", 40, 4, "cc\n", 6, true, true},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "setup.log";
    for (const TailCase &c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        const FileTail tail = FileTail::read(file, c.from, c.limit);
        EXPECT_EQ(tail.bytes, c.bytes) << c.name;
        EXPECT_EQ(tail.start, c.start) << c.name;
        EXPECT_EQ(tail.shrank, c.shrank) << c.name;
        EXPECT_EQ(tail.cut, c.cut) << c.name;
    }
}

TEST(FileTail, AMissingFileIsAnErrorNamingIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    try {
        FileTail::read(std::filesystem::path(folder.path().toStdString()) / "gone.log", 0, 100);
        FAIL() << "a missing file was read";
    } catch (const QuorlError &error) {
        EXPECT_NE(std::string(error.what()).find("\u201Cgone.log\u201D could not be read"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace quorl
