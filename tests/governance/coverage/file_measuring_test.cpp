#include "governance/coverage/file_measuring.h"

#include "support/git_setup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::writeTestFile;

// Another program replaces a listed file after it was inspected and before
// its lines are counted. Whatever now stands there, the count reads nothing
// outside the project, nothing that is no longer a regular file and no
// file grown past the largest counted: the file keeps its place with 0
// lines and counts as unread. A file saved anew in its place is counted as
// it now is.
TEST(FileMeasuringTest, AFileReplacedAfterItWasInspectedIsCountedOnlyAsTheProjectsOwnRegularFile)
{
    const QTemporaryDir temporary;
    const fs::path project = fs::canonical(fs::path(temporary.path().toStdString())) / "project";
    const fs::path outside = project.parent_path() / "outside";
    writeTestFile(outside / "secret.txt", "one\ntwo\nthree\n");
    writeTestFile(outside / "inner/file.txt", "one\ntwo\nthree\n");
    int fifoWriter = -1;
    struct Case {
        std::string path;
        std::function<void(const fs::path &file)> replace;
        std::int64_t lines;
        bool unread;
    };
    const Case cases[] = {
        {"link-out.txt", [&](const fs::path &file) { fs::create_symlink(outside / "secret.txt", file); }, 0, true},
        {"inner/file.txt",
         [&](const fs::path &) {
             fs::remove_all(project / "inner");
             fs::create_directory_symlink(outside / "inner", project / "inner");
         },
         0, true},
        {"fifo.txt",
         [&](const fs::path &file) {
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
             fifoWriter = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
             ASSERT_GE(fifoWriter, 0);
             ASSERT_EQ(::write(fifoWriter, "a\nb\n", 4), 4);
         },
         0, true},
        {"socket.txt",
         [&](const fs::path &file) {
             const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string name = file.string();
             ASSERT_LT(name.size(), sizeof address.sun_path);
             name.copy(address.sun_path, name.size());
             ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
             ::close(listener);
         },
         0, true},
        {"folder.txt", [&](const fs::path &file) { fs::create_directory(file); }, 0, true},
        {"zero.txt", [&](const fs::path &file) { fs::create_symlink("/dev/zero", file); }, 0, true},
        {"self.txt", [&](const fs::path &file) { fs::create_symlink(file.filename(), file); }, 0, true},
        {"gone.txt", [&](const fs::path &) {}, 0, true},
        {"saved.txt", [&](const fs::path &file) { writeTestFile(file, "a\nb\nc\nd\n"); }, 4, false},
        {"grown.txt", [&](const fs::path &file) { writeTestFile(file, std::string(8'388'609, '\n')); }, 0, true},
    };
    std::vector<std::string> paths;
    for (const Case &example : cases) {
        writeTestFile(project / example.path, "x\n");
        paths.push_back(example.path);
    }

    InspectedFiles inspected = inspectFiles(project, paths);
    ASSERT_EQ(inspected.measured.files.size(), std::size(cases));
    for (const Case &example : cases) {
        fs::remove(project / example.path);
        example.replace(project / example.path);
    }
    countLines(inspected);
    if (fifoWriter >= 0)
        ::close(fifoWriter);

    std::int64_t unread = 0;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(inspected.measured.files[index].path, cases[index].path);
        EXPECT_EQ(inspected.measured.files[index].lines, cases[index].lines) << cases[index].path;
        unread += cases[index].unread;
    }
    EXPECT_EQ(inspected.measured.unread, unread);
}

} // namespace
} // namespace quorl
