#include "platform/watching/inotify_file_watching.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <fstream>
#include <functional>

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

// A project folder's window learns at once that the folder went, however
// it went, and that it came back; what happens inside it or beside it is
// not the entry's.
TEST_F(InotifyTest, AnEntryIsToldAsItGoesAndComesBackAndNothingElse)
{
    const fs::path project = root / "project";
    fs::create_directories(project / "src");
    EXPECT_EQ(watching.watch(root / "absent" / "project", FileWatching::Target::entry, record()), nullptr);
    auto source = watching.watch(project, FileWatching::Target::entry, record());
    ASSERT_NE(source, nullptr);

    std::ofstream(project / "src" / "main.cpp") << "int main() {}";
    fs::create_directories(project / "build");
    fs::create_directories(root / "project-copy");
    std::ofstream(root / "projects.txt") << "beside it";
    // A source made after them is told of its own entry after them.
    bool marked = false;
    auto marker = watching.watch(root / "marker", FileWatching::Target::entry, [&](const FileEvents &) { marked = true; });
    std::ofstream(root / "marker") << "";
    ASSERT_TRUE(testing::waitUntil([&] { return marked; }));
    testing::runPostedEvents(5);
    EXPECT_TRUE(received.empty());

    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"deleted", [&] { fs::remove_all(project); }},
        {"made again", [&] { fs::create_directories(project); }},
        {"moved away", [&] { fs::rename(project, root / "moved"); }},
        {"moved back", [&] { fs::rename(root / "moved", project); }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        received.clear();
        step();
        EXPECT_TRUE(testing::waitUntil([&] { return !received.empty(); }));
    }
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
