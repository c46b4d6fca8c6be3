#include "core/files/project_file.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Reason = ProjectFileRefusal::Reason;

class ProjectFile : public ::testing::Test {
protected:
    QTemporaryDir directory;
    fs::path base = fs::path(directory.path().toStdString());
    fs::path project = base / "project";
    fs::path outside = base / "outside";

    void SetUp() override
    {
        fs::create_directories(project / ".quorl");
        fs::create_directories(outside);
    }

    static void write(const fs::path &file, const std::string &bytes)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::optional<Reason> refusalOf(const fs::path &file, std::size_t limit = 1024)
    {
        try {
            readProjectFile(project, file, limit);
        } catch (const ProjectFileRefusal &refusal) {
            return refusal.reason();
        }
        return std::nullopt;
    }
};

TEST_F(ProjectFile, ReadsFilesOfTheProjectUpToTheLimit)
{
    write(project / ".quorl" / "project.json", "{}");
    write(project / "docs" / "exact.md", std::string(16, 'x'));
    fs::create_symlink(project / "docs" / "exact.md", project / "inner-link.md");
    EXPECT_EQ(readProjectFile(project, ".quorl/project.json", 1024), "{}");
    EXPECT_EQ(readProjectFile(project, project / ".quorl" / "project.json", 1024), "{}");
    EXPECT_EQ(readProjectFile(project, "docs/exact.md", 16), std::string(16, 'x'));
    // A link that stays inside the project is the project's own file.
    EXPECT_EQ(readProjectFile(project, "inner-link.md", 16), std::string(16, 'x'));
    EXPECT_EQ(readProjectFile(project, ".quorl/missing.json", 1024), std::nullopt);
    EXPECT_EQ(readProjectFile(project, "no-folder/missing.json", 1024), std::nullopt);
}

TEST_F(ProjectFile, RefusesWhatLeadsOutsideOrIsNoRegularFile)
{
    write(outside / "secret.txt", "secret");
    write(project / "big.txt", std::string(17, 'x'));
    fs::create_symlink(outside / "secret.txt", project / "to-outside.txt");
    fs::create_symlink("/dev/zero", project / "to-zero");
    fs::create_symlink(project / "gone.txt", project / "dangling");
    fs::create_symlink(outside, project / "linked-folder");
    write(outside / "project.json", "{}");
    ASSERT_EQ(::mkfifo((project / "pipe").c_str(), 0600), 0);
    fs::create_directories(project / "folder");

    const struct {
        const char *file;
        Reason reason;
    } cases[] = {
        {"to-outside.txt", Reason::outsideProject},
        {"to-zero", Reason::outsideProject},
        {"dangling", Reason::outsideProject},
        {"linked-folder/project.json", Reason::outsideProject},
        {"../outside/secret.txt", Reason::outsideProject},
        {"pipe", Reason::notRegularFile},
        {"folder", Reason::notRegularFile},
        {"big.txt", Reason::tooLarge},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(refusalOf(entry.file, 16), entry.reason) << entry.file;
    EXPECT_EQ(refusalOf("/dev/zero"), Reason::outsideProject);
}

TEST_F(ProjectFile, SaysWhyInOneSentenceNamingTheFile)
{
    fs::remove(project / ".quorl");
    fs::create_symlink(outside, project / ".quorl");
    write(outside / "project.json", "{}");
    write(project / "big.txt", std::string(17, 'x'));
    const auto message = [&](const fs::path &file) {
        try {
            readProjectFile(project, file, 16);
        } catch (const QuorlError &error) {
            return error.message();
        }
        return std::string();
    };
    EXPECT_EQ(message(".quorl/project.json"),
              (project / ".quorl" / "project.json").string() + " leads outside the project, so it was not read.");
    EXPECT_EQ(message("big.txt"), (project / "big.txt").string() + " is larger than 16 bytes, so it was not read.");
}

TEST_F(ProjectFile, WritesOnlyIntoAStateFolderThatIsNoLink)
{
    const fs::path fresh = base / "fresh";
    fs::create_directories(fresh);
    EXPECT_EQ(projectStateFolderForWriting(fresh), fresh / ".quorl");
    EXPECT_TRUE(fs::is_directory(fresh / ".quorl"));

    fs::remove(project / ".quorl");
    fs::create_symlink(outside, project / ".quorl");
    try {
        projectStateFolderForWriting(project);
        FAIL();
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), (project / ".quorl").string() + " is a symbolic link, so nothing is written into it.");
    }
    EXPECT_TRUE(fs::is_empty(outside));
}

} // namespace
} // namespace quorl
