#include "core/files/capped_read.h"
#include "core/quorl_error.h"

#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A pipe would keep the open (and then the read) waiting for a writer, and
// a device may never end: each is refused at once, in a sentence naming it.
TEST(CappedRead, AnythingButARegularFileIsRefusedNamingIt)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> make;
    };
    const std::vector<Case> cases = {
        {"a pipe without a writer", [](const fs::path &at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path &at) { fs::create_symlink("/dev/zero", at); }},
        {"a link to /dev/urandom", [](const fs::path &at) { fs::create_symlink("/dev/urandom", at); }},
        {"a folder", [](const fs::path &at) { fs::create_directory(at); }},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        const fs::path file = fs::path(folder.path().toStdString()) / "setup-1-harbour.log";
        fs::remove_all(file);
        c.make(file);
        for (const CappedPart kept : {CappedPart::beginning, CappedPart::end}) {
            try {
                CappedRead::read(file, 0, 1024, kept);
                ADD_FAILURE() << c.name << " was read";
            } catch (const QuorlError &error) {
                EXPECT_EQ(std::string(error.what()), "\u201Csetup-1-harbour.log\u201D is not a regular file (a "
                                                     "folder, a pipe or a device), so it was not read.")
                    << c.name;
            }
        }
    }
}

TEST(CappedRead, TheLeftOutSentenceGivesTheSizeOrIsEmpty)
{
    const QString sentence = QStringLiteral("The rest (%1) is left out.");
    EXPECT_EQ(CappedRead::leftOutLine(sentence, 0), QString());
    EXPECT_EQ(CappedRead::leftOutLine(sentence, 1'500'000), QStringLiteral("The rest (1.5 MB) is left out."));
}

} // namespace
} // namespace quorl
