#include "platform/watching/inotify_file_watching.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class InotifyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    InotifyFileWatching watching;
    std::vector<FileEvents> received;

    FileWatching::Handler record()
    {
        return [this](const FileEvents &events) { received.push_back(events); };
    }
};

TEST_F(InotifyTest, AMissingFileCannotBeWatchedButItsFolderCan)
{
    EXPECT_EQ(watching.watch(root / "absent.json", FileWatching::Target::file, record()), nullptr);
    EXPECT_EQ(watching.watch(root / "absent", FileWatching::Target::folder, record()), nullptr);
    auto source = watching.watch(root, FileWatching::Target::folder, record());
    ASSERT_NE(source, nullptr);
    std::ofstream(root / "absent.json") << "{}";
    ASSERT_TRUE(testing::waitUntil([&] { return !received.empty(); }));
    EXPECT_TRUE(received.front().written);
}

TEST_F(InotifyTest, ReportsWritesAndTheReplacementOfTheFile)
{
    std::ofstream(root / "sign-in.json") << "{}";
    auto source = watching.watch(root / "sign-in.json", FileWatching::Target::file, record());
    ASSERT_NE(source, nullptr);
    std::ofstream(root / "sign-in.json", std::ios::app) << " ";
    ASSERT_TRUE(testing::waitUntil([&] { return !received.empty(); }));
    EXPECT_TRUE(received.back().written);
    EXPECT_FALSE(received.back().deleted || received.back().renamed);

    received.clear();
    std::ofstream(root / "next.json") << "{}";
    fs::rename(root / "next.json", root / "sign-in.json");
    ASSERT_TRUE(testing::waitUntil([&] {
        return std::any_of(received.begin(), received.end(), [](const FileEvents &e) { return e.deleted || e.renamed; });
    }));
}

TEST_F(InotifyTest, ADestroyedSourceReportsNothing)
{
    std::ofstream(root / "sign-in.json") << "{}";
    auto source = watching.watch(root / "sign-in.json", FileWatching::Target::file, record());
    std::ofstream(root / "sign-in.json", std::ios::app) << " ";
    source.reset();
    bool later = false;
    auto folder = watching.watch(root, FileWatching::Target::folder, [&](const FileEvents &) { later = true; });
    std::ofstream(root / "other") << "x";
    ASSERT_TRUE(testing::waitUntil([&] { return later; }));
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace quorl
